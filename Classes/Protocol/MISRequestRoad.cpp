#include "Protocol/MISRequestRoad.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISProtocol.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

namespace {

constexpr std::string_view kRoadLogTag = "MISRequestRoad";

// The ask of that serial among those in flight, or nullptr.
template <class Requests>
auto* inFlightAsk(Requests& inFlight, uint64_t serial) {
    auto found = std::find_if(inFlight.begin(), inFlight.end(), [&](const auto& r) { return r.serial == serial; });
    return found == inFlight.end() ? nullptr : &*found;
}

} // namespace

std::string MISRequestRoad::hexCode(int16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(static_cast<uint16_t>(code)));
    return text;
}

MISRequestRoad::~MISRequestRoad() {
    for (auto& [code, kind] : requestKinds_)
        for (auto& request : kind.inFlight)
            if (request.deadline) request.deadline->invalidate();
}

void MISRequestRoad::Loser::loseLater() const {
    loseOwnLater();
    if (asker) asker->loseLater();
}

void MISRequestRoad::Loser::loseOwnLater() const {
    if (lost) platform::RunLoop::main().post(lost);
}

bool MISRequestRoad::RequestKind::hasOverdue() const {
    return std::any_of(inFlight.begin(), inFlight.end(), [](const AwaitedRequest& r) { return r.overdue; });
}

// ---- Asking ------------------------------------------------------------------------------------

bool MISRequestRoad::ask(Request request, Loser loser, Asking asking) {
    AwaitedRequest awaited{std::move(request), std::move(loser), 0, std::nullopt, nullptr, 0, false};
    return ask(std::move(awaited), asking);
}

bool MISRequestRoad::ask(AwaitedRequest awaited, Asking asking) {
    // No connection (nor one being made): nothing goes out, and nothing queued would.
    if (!transport_.isConnected()) return false;
    awaited.serial = nextRequestSerial_++;
    const Request& request = awaited.request;
    if (request.naming && request.body) awaited.name = request.naming->request(*request.body);
    const int16_t code = request.code;
    if (mayGoOut(code, awaited)) return sendInFlight(std::move(awaited));
    RequestKind& kind = requestKinds_[code];
    if (asking == Asking::LatestOnly) {
        // Only the latest ask matters: those still unsent are given up.
        for (const auto& replaced : kind.queued) replaced.loser.loseLater();
        kind.queued.clear();
    }
    kind.queued.push_back(std::move(awaited));
    // A kind whose ask was lost on this connection is asked again: the connection ends.
    settleConnection();
    return true;
}

bool MISRequestRoad::mayGoOut(int16_t code, const AwaitedRequest& request) const {
    if (draining_) return false;
    auto found = requestKinds_.find(code);
    if (found == requestKinds_.end()) return true;
    const RequestKind& kind = found->second;
    const Naming* naming = request.request.naming;
    if (naming && naming->answersInterchangeable) return true;
    // The late answer of a lost ask would be taken for a newer one's.
    if (kind.hasOverdue()) return false;
    // Asks in flight together must be told apart by what their replies name.
    return std::none_of(kind.inFlight.begin(), kind.inFlight.end(), [&](const AwaitedRequest& other) {
        return !request.name || !other.name || *request.name == *other.name;
    });
}

bool MISRequestRoad::sendInFlight(AwaitedRequest request) {
    const int16_t code = request.request.code;
    const std::string method = request.request.method;
    const auto body = request.request.body;
    std::weak_ptr<MISRequestRoad> weak = weak_from_this();
    const uint64_t serial = request.serial;
    RequestKind& kind = requestKinds_[code];
    // In flight before the hand-off, so that a write reported at once finds it.
    kind.inFlight.push_back(std::move(request));
    const bool sent = transport_.writeRequest(method, body, [weak, code, serial] {
        if (auto self = weak.lock()) self->requestWritten(code, serial);
    });
    if (!sent) {
        // The kind is still there: nothing in the hand-off changes the road.
        auto& inFlight = requestKinds_[code].inFlight;
        inFlight.erase(std::remove_if(inFlight.begin(), inFlight.end(),
                                      [&](const AwaitedRequest& r) { return r.serial == serial; }),
                       inFlight.end());
    }
    return sent;
}

void MISRequestRoad::sendNextQueued(int16_t code) {
    auto found = requestKinds_.find(code);
    if (found == requestKinds_.end()) return;
    for (size_t i = 0; i < found->second.queued.size();) {
        auto& queued = found->second.queued;
        if (!mayGoOut(code, queued[i])) {
            ++i;
            continue;
        }
        AwaitedRequest next = std::move(queued[i]);
        queued.erase(queued.begin() + static_cast<std::ptrdiff_t>(i));
        auto loser = next.loser;
        // What went out (or was lost) leaves the ones behind it where they stood.
        if (!sendInFlight(std::move(next))) loser.loseLater();
        // The map may have grown; the kind is still there.
        found = requestKinds_.find(code);
        if (found == requestKinds_.end()) return;
    }
}

// ---- Deadlines -------------------------------------------------------------------------------------

double MISRequestRoad::answerTimeout(int16_t requestCode) const {
    auto found = lostAnswers_.find(requestCode);
    double timeout = MISRequestWait::kAnswerTimeout;
    for (int lost = found == lostAnswers_.end() ? 0 : found->second; lost > 0; --lost) {
        timeout *= 2;
        if (timeout >= MISRequestWait::kMaxAnswerTimeout) return MISRequestWait::kMaxAnswerTimeout;
    }
    return timeout;
}

bool MISRequestRoad::isSigningIn() const {
    for (const auto& [code, kind] : requestKinds_)
        for (const auto& request : kind.inFlight)
            if (!request.overdue && request.request.signIn) return true;
    return false;
}

bool MISRequestRoad::mayAskNow(int16_t requestCode) const {
    if (!transport_.isConnected() || draining_ || signInLost_) return false;
    auto found = requestKinds_.find(requestCode);
    return found == requestKinds_.end() || !found->second.hasOverdue();
}

void MISRequestRoad::requestWritten(int16_t code, uint64_t serial) {
    auto found = requestKinds_.find(code);
    if (found == requestKinds_.end()) return;
    auto* request = inFlightAsk(found->second.inFlight, serial);
    if (!request) return;
    std::weak_ptr<MISRequestRoad> weak = weak_from_this();
    // Heartbeats keep a connection alive that may still never answer this request.
    request->timeout = answerTimeout(code);
    request->deadline = platform::RunLoop::main().scheduleTimer(
        request->timeout, false,
        [weak, code, serial](platform::Timer&) {
            if (auto self = weak.lock()) self->requestUnanswered(code, serial);
        },
        platform::RunLoopMode::Common);
}

void MISRequestRoad::requestUnanswered(int16_t code, uint64_t serial) {
    auto found = requestKinds_.find(code);
    if (found == requestKinds_.end()) return;
    auto* request = inFlightAsk(found->second.inFlight, serial);
    if (!request || request->overdue) return;
    platform::log::error(kRoadLogTag, hexCode(code) + " unanswered for " +
                                          std::to_string(static_cast<int>(request->timeout)) +
                                          " s: no more of its kind on this connection");
    // The server may only be slow: the kind waits longer next time. Its late answer may
    // still come, so the request stays in flight, lost to its asker, and its kind asks
    // nothing more on this connection; every other kind goes on.
    request->overdue = true;
    request->deadline.reset();
    request->loser.loseLater();
    lostAnswers_[code] += 1;
    if (request->request.signIn) signInLost_ = true;
    settleConnection();
}

// ---- Replies ---------------------------------------------------------------------------------------

MISRequestRoad::Answer MISRequestRoad::takeAnswered(int16_t code, const Naming* naming, MISMessagePacket& reply) {
    auto found = requestKinds_.find(code);
    if (found == requestKinds_.end() || found->second.inFlight.empty()) return Answer::None;
    auto& inFlight = found->second.inFlight;
    auto taken = inFlight.begin();
    bool named = false;
    if (naming) {
        // Read where the reply lies, not on a copy of it (a reply may be megabytes).
        const int32_t replyStart = reply.currentPostion();
        const auto names = naming->reply(reply);
        reply.rewindTo(replyStart);
        if (!names.empty()) {
            // A reply that names a request answers that one, and none if none in flight.
            // Of the names a reply gives, the first that an ask in flight bears decides
            // (the oldest such ask): the reply names first what only its own ask asked.
            taken = inFlight.end();
            for (const auto& name : names) {
                taken = std::find_if(inFlight.begin(), inFlight.end(),
                                     [&](const AwaitedRequest& r) { return r.name && *r.name == name; });
                if (taken != inFlight.end()) break;
            }
            if (taken == inFlight.end()) return Answer::None;
            named = true;
        }
    }
    // A reply that names nothing answers the oldest: the server answers one connection's
    // requests in turn unless its replies say which they answer.
    AwaitedRequest request = std::move(*taken);
    inFlight.erase(taken);
    if (request.deadline) request.deadline->invalidate();
    if (request.overdue && !named) {
        platform::log::debug(kRoadLogTag, "the late answer " + hexCode(code) + " of a lost request is dropped");
        return Answer::Dropped;
    }
    answering_.method = std::move(request.request.method);
    answering_.request = std::move(request.request.body);
    if (request.overdue) {
        // Its asker heard it is lost: the store may take what the answer says.
        answering_.asked = false;
        return Answer::Overdue;
    }
    lostAnswers_.erase(code); // answered in time
    answering_.asked = !request.loser.asker || request.loser.asker->isCurrent();
    answeringAsker_ = std::move(request.loser.asker);
    return Answer::Asked;
}

void MISRequestRoad::takeReply(int16_t code, const Naming* naming, MISMessagePacket& reply,
                               const std::function<void()>& handle) {
    // A reply on the road answers the request it names, or, naming nothing, the oldest of
    // its kind in flight. With none in flight it answers no request (answeredRequest() is
    // empty, asked false): a reply that names nothing takes nothing from it, and no page
    // waits for it. The late answer of a lost request that names nothing is dropped.
    const Answer answer = takeAnswered(code, naming, reply);
    if (answer == Answer::None)
        platform::log::debug(kRoadLogTag, "no request in flight for the reply to " + hexCode(code));
    // The kind is free: the next ask of it waiting goes out, ahead of any the reply's
    // handling makes (after a dropped late answer, the kind may ask again on this
    // connection).
    sendNextQueued(code);
    if (answer != Answer::Dropped) {
        handle();
        // The answer has come and was handled: a wait that is still on (its page took no
        // part of the reply, as for a refusal or an unreadable reply) would wait forever,
        // since the request's deadline ended with the reply. It ends as lost, on the next
        // turn as any loss.
        if (answeringAsker_ && answeringAsker_->isCurrent()) answeringAsker_->loseLater();
        answeringAsker_.reset();
        answering_ = {};
    }
    // What was in flight was answered: a connection that is to end may end now, or need
    // not end any more.
    if (answer != Answer::None) settleConnection();
    // The late answer of a lost ask came: its kind, and every kind of a connection that
    // need not end any more, may be asked on this connection again.
    if ((answer == Answer::Overdue || answer == Answer::Dropped) && mayAskNow(code)) transport_.kindReopened(code);
}

void MISRequestRoad::endAnsweredWait() {
    if (answeringAsker_) answeringAsker_->end();
}

bool MISRequestRoad::isAnswerTo(const MISRequestWait& wait) const {
    return answeringAsker_ && answeringAsker_->wait.lock() == wait.alive_ && answeringAsker_->isCurrent();
}

bool MISRequestRoad::isAnswerTo(const std::shared_ptr<const MISProtocol>& request) const {
    return request && answering_.request == request;
}

// ---- Connections -------------------------------------------------------------------------------------

bool MISRequestRoad::connectionMustEnd() const {
    if (signInLost_) return true;
    return std::any_of(requestKinds_.begin(), requestKinds_.end(), [](const auto& entry) {
        return !entry.second.queued.empty() && entry.second.hasOverdue();
    });
}

void MISRequestRoad::settleConnection() {
    if (!connectionMustEnd()) {
        if (!draining_) return;
        // A late answer freed the kind that was to be asked again: what waited goes out.
        draining_ = false;
        std::vector<int16_t> codes;
        for (const auto& [code, kind] : requestKinds_)
            if (!kind.queued.empty()) codes.push_back(code);
        for (int16_t code : codes) sendNextQueued(code);
        return;
    }
    draining_ = true;
    // As a server drains a connection before it closes it: the answers still owed on it
    // land first (or reach their own deadlines).
    for (const auto& [code, kind] : requestKinds_)
        for (const auto& request : kind.inFlight)
            if (!request.overdue) return;
    // The connection is being ended already.
    if (carryingOver_) return;
    // What a connection before carried here was never asked either (this one did not sign
    // in): it is lost now. What waited unsent was never asked on this connection: it goes
    // on the next one, but for a background ask that the next sign-in asks anew, which
    // stays to be lost with this connection.
    for (const auto& request : carried_) request.loser.loseLater();
    carried_.clear();
    for (auto& [code, kind] : requestKinds_) {
        std::deque<AwaitedRequest> staying;
        for (auto& request : kind.queued) {
            if (request.loser.carry == Carry::No) {
                staying.push_back(std::move(request));
                continue;
            }
            if (request.loser.asker) request.loser.asker->spare();
            carried_.push_back(std::move(request));
        }
        kind.queued = std::move(staying);
    }
    carryingOver_ = true;
    transport_.endConnection(signInLost_ ? "its sign-in went unanswered" : "a kind whose answer was lost is asked again");
}

void MISRequestRoad::signedIn() { sendCarried(); }

void MISRequestRoad::sendCarried() {
    auto carried = std::move(carried_);
    carried_.clear();
    for (auto& request : carried) {
        // A page that gave up, or asked again, waits for it no more: it is not asked (what
        // its loss owes is settled as for any loss).
        if (request.loser.asker && !request.loser.asker->isCurrent()) {
            request.loser.loseOwnLater();
            continue;
        }
        auto loser = request.loser;
        if (!ask(std::move(request), Asking::InTurn)) loser.loseLater();
    }
}

bool MISRequestRoad::carries(const std::shared_ptr<const MISProtocol>& request) const {
    return request && std::any_of(carried_.begin(), carried_.end(), [&](const AwaitedRequest& carried) {
               return carried.request.body == request;
           });
}

void MISRequestRoad::loseCarried() {
    carryingOver_ = false;
    auto carried = std::move(carried_);
    carried_.clear();
    for (const auto& request : carried) request.loser.loseLater();
}

void MISRequestRoad::connectionEnded() {
    // A connection (or an attempt) that ended before its sign-in completed the loading
    // chain makes the next attempt wait longer.
    if (!chainCompleted_) ++unfinishedConnections_;
    chainCompleted_ = false;
    if (!carryingOver_) loseCarried();
    carryingOver_ = false;
    forgetAwaitedRequests();
}

void MISRequestRoad::disconnected() {
    // Idle until a sign-in or a launch connects again, which tries at once.
    unfinishedConnections_ = 0;
    chainCompleted_ = false;
    loseCarried();
    forgetAwaitedRequests();
}

void MISRequestRoad::forgetAwaitedRequests() {
    // A page's wait hears of it from MISNotifyRequestsLost; a background asker here (but
    // of an ask whose deadline passed: its asker heard already).
    for (auto& [code, kind] : requestKinds_) {
        for (auto& request : kind.inFlight) {
            if (request.deadline) request.deadline->invalidate();
            if (!request.overdue) request.loser.loseOwnLater();
        }
        for (auto& request : kind.queued) request.loser.loseOwnLater();
    }
    requestKinds_.clear();
    draining_ = false;
    signInLost_ = false;
}

// ---- Reconnect backoff -------------------------------------------------------------------------------

void MISRequestRoad::chainCompleted() {
    chainCompleted_ = true;
    unfinishedConnections_ = 0;
}

double MISRequestRoad::reconnectDelay() {
    // The first attempt after a drop, and the first after one unfinished connection.
    if (unfinishedConnections_ <= 1) return kReconnectDelay;
    double delay = kReconnectDelay;
    for (int i = 1; i < unfinishedConnections_ && delay < kMaxReconnectDelay; ++i) delay *= 2;
    delay = std::min(delay, kMaxReconnectDelay);
    // Spread out, so that the clients a slow server dropped do not all come back at once.
    double draw = 0.5;
    if (jitterSource_) {
        draw = std::clamp(jitterSource_(), 0.0, 1.0);
    } else {
        static std::minstd_rand spread{std::random_device{}()};
        draw = std::uniform_real_distribution<double>(0, 1)(spread);
    }
    return delay * (1 - kReconnectJitter + 2 * kReconnectJitter * draw);
}
