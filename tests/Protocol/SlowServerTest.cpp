// A slow server is not a dead one. A request a live connection leaves unanswered past
// its deadline is lost to its asker and costs only its own kind: the connection stays,
// every other answer in flight still lands (a chat text's acknowledgement among them),
// and the kind asks nothing more there until its late answer came; asked again, the
// connection ends once what else is in flight has landed. A kind whose answer was lost
// waits longer the next time, a login answered late signs in on the next attempt, and
// reconnects back off while connections end before their sign-in completed.
#include "Protocol/ChatWire.h"
#include "Protocol/FlowerCountWire.h"
#include "Protocol/SessionTestSupport.h"

#include "support/ForumWire.h"

#include "support/WaitProbe.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactParent.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/net/Reachability.h"
#include "Protocol/Chat/MISSafflowerCountProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Data/Forum/MISNotice.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace slowservertest {

using namespace sessiontest;
using platform::net::NetworkStatus;
using platform::net::Reachability;

// The kind the server is slow to answer: a parent's flower count.
using flowercountwire::kCount;
using flowercountwire::kCountReply;
constexpr int64_t kParentId = 5;

class SlowServerTest : public SessionFixture {
public:
    using SessionFixture::reply;
    void push(const std::shared_ptr<MISMessagePacket>& packet) { server->push(packet); }

protected:
    std::vector<int64_t> countsAsked() const { return flowercountwire::parentsAsked(*server); }
    std::vector<std::string> countsShown() const { return flowercountwire::countsShown(posted); }
    static std::vector<uint8_t> count(int32_t n) { return flowercountwire::countBody(n); }
    bool asked(int16_t code, size_t n) {
        return runUntil([&] { return server->requestCount(code) == n; });
    }
    // The session connects again after its reconnect delay.
    void reconnect() {
        ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr && session->tryTimer()->isValid(); }));
        advance(session->tryTimer()->interval());
        ASSERT_TRUE(runUntil([&] { return server->openConnections() == 1 && session->isConnected(); }));
    }

public:
    // A chat text to a parent, through the chat data handler.
    std::shared_ptr<MISMessage> sendText(const std::string& text) {
        auto parent = MISContactParent::create();
        parent->contactID = kParentId;
        parent->contactType = 2;
        parent->alias = "王妈妈";
        contacts->contactCache[kParentId] = parent;
        auto chat = MISMessageDataHandler::handler();
        chat->topic = MISTopic::initWithReceiverId(kParentId, MISTopicReceiverType::Contact);
        chat->topic->mTopicTilte = "王妈妈";
        auto message = MISMessage::create();
        message->mSenderId = kTeacherId;
        message->mType = MISMessageContentType::Text;
        message->mContent = text;
        message->mRecvTime = platform::Date::now();
        chat->sendMessage(message);
        return message;
    }
    static std::vector<uint8_t> acknowledgement(int64_t msgId, int64_t serverId) {
        return bytesOf([&](MISMessagePacket& p) {
            p.appendLong(msgId);
            p.appendLong(serverId);
            p.appendByte(0);
            p.appendLong(3);
            p.appendShort(1);
            p.appendLong(kParentId);
            p.appendLong(serverId + 1);
            p.appendLong(1700000100000);
        });
    }
};

// ---- One kind lost, the others go on -----------------------------------------------------------

// What else is in flight when the count's deadline passes: asked twenty seconds after the
// count, answered a few seconds after its deadline.
struct Alongside {
    const char* name;
    int16_t request;
    std::function<void(SlowServerTest&)> ask;
    std::function<void(SlowServerTest&)> answer;
    std::function<bool(SlowServerTest&)> landed;
};
void PrintTo(const Alongside& a, std::ostream* os) { *os << a.name; }

// The page of the alongside search, and the text of the alongside chat.
MISRequestWait gSearch;
int gSearchAnswers = 0;
std::shared_ptr<MISMessage> gText;

const Alongside kAlongside[] = {
    {"AnotherKindsAnswer", 0x1207,
     [](SlowServerTest&) {
         gSearchAnswers = 0;
         platform::NotificationCenter::defaultCenter().addObserver(&gSearch, MISNotifySearchContactResult,
                                                                   [](const platform::Notification&) {
                                                                       ++gSearchAnswers;
                                                                       gSearch.end();
                                                                   });
         MISMessageHandler::handler()->searchContactWithSearchText("13900000009", gSearch, {});
     },
     [](SlowServerTest& t) { t.push(packetOf(0x1208, 1, errorText("该用户不存在"))); },
     [](SlowServerTest&) { return gSearchAnswers == 1 && !gSearch.isWaiting(); }},
    {"AChatTextsAcknowledgement", 0x2101, [](SlowServerTest& t) { gText = t.sendText("明天春游"); },
     [](SlowServerTest& t) { t.push(packetOf(0x2102, 0, SlowServerTest::acknowledgement(gText->msgId, 9001))); },
     [](SlowServerTest&) {
         return gText->mOriginateMessageID() == 9001 && !gText->mReceivers.empty() &&
                gText->mReceivers[0]->msgState == MISReceiverState::Accepted;
     }},
};

class LostKindTest : public SlowServerTest, public ::testing::WithParamInterface<std::tuple<Alongside, bool>> {};

// The count is never answered in time. At its deadline the connection stays and what
// else is in flight lands. Not asked again, the count's late answer is taken by no one
// and the kind asks on the same connection after it; asked again, the count waits unsent,
// the connection ends once the other answer has landed, and the new ask goes on the next.
TEST_P(LostKindTest, ALostAnswerCostsOnlyItsOwnKind) {
    // Named, not bound: the lambdas below capture it.
    const auto& alongside = std::get<0>(GetParam());
    const bool askedAgain = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({kCount, alongside.request}));
    session->safflowerCount(1);
    ASSERT_TRUE(asked(kCount, 1));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, 20));
    alongside.ask(*this);
    ASSERT_TRUE(asked(alongside.request, 1));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 20))
        << "the count's deadline passes and the connection stays";
    if (askedAgain) {
        session->safflowerCount(2);
        settleIO();
        EXPECT_EQ(countsAsked(), std::vector<int64_t>{1}) << "no newer count shares the connection with the late one";
        EXPECT_TRUE(session->isConnected()) << "not while another answer is owed";
    }
    alongside.answer(*this);
    EXPECT_TRUE(runUntil([&] { return alongside.landed(*this); })) << "the other answer lands";
    platform::NotificationCenter::defaultCenter().removeObserver(&gSearch);
    if (askedAgain) {
        ASSERT_TRUE(runUntil([&] { return server->openConnections() == 0; })) << "then the connection ends";
        ASSERT_NO_FATAL_FAILURE(reconnect());
        ASSERT_TRUE(asked(kCount, 2));
        EXPECT_EQ(countsAsked(), (std::vector<int64_t>{1, 2})) << "the ask made meanwhile goes once signed in again";
        EXPECT_EQ(server->requestsWithCode(kCount)[1].connection, 2);
        reply(kCountReply, 0, count(7));
        EXPECT_EQ(countsShown(), std::vector<std::string>{"2:7"});
        return;
    }
    reply(kCountReply, 0, count(4));
    EXPECT_TRUE(countsShown().empty()) << "the late answer reaches no one";
    session->safflowerCount(5);
    ASSERT_TRUE(asked(kCount, 2)) << "the kind asks again once its late answer came";
    reply(kCountReply, 0, count(6));
    EXPECT_EQ(countsShown(), std::vector<std::string>{"5:6"});
    EXPECT_EQ(server->connectionsAccepted(), 1);
}

std::string lostKindCase(const ::testing::TestParamInfo<std::tuple<Alongside, bool>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "AndTheKindAskedAgain" : "");
}

INSTANTIATE_TEST_SUITE_P(InFlight, LostKindTest,
                         ::testing::Combine(::testing::ValuesIn(kAlongside), ::testing::Bool()), lostKindCase);

// A text acknowledged after the road's deadline but within its own minute: the next text
// goes out at once on the same connection (an acknowledgement names its message, and a
// refusal changes nothing), and the late acknowledgement still marks the first delivered.
TEST_F(SlowServerTest, ATextAcknowledgedLateIsStillDeliveredAndTheNextTextIsNotHeldBack) {
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({0x2101}));
    auto first = sendText("一");
    ASSERT_TRUE(asked(0x2101, 1));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout + 5));
    auto second = sendText("二");
    ASSERT_TRUE(asked(0x2101, 2)) << "not held back by the first's late acknowledgement";
    reply(0x2102, 0, acknowledgement(first->msgId, 9001));
    reply(0x2102, 0, acknowledgement(second->msgId, 9003));
    for (const auto& text : {first, second}) {
        ASSERT_FALSE(text->mReceivers.empty());
        EXPECT_EQ(text->mReceivers[0]->msgState, MISReceiverState::Accepted);
    }
    EXPECT_EQ(first->mOriginateMessageID(), 9001);
    EXPECT_EQ(second->mOriginateMessageID(), 9003);
    EXPECT_EQ(server->connectionsAccepted(), 1);
}

// ---- A pull page answered late -------------------------------------------------------------------

// A pull whose page the server answers 35 s after it came, then pushes an item at 70 s:
// the lost page is asked again, so what waited on the server (the late page's item) is
// stored within about a minute, on the next connection when nothing else is owed on this
// one, else on this one once the late answer freed the kind.
struct LatePull {
    const char* name;
    int16_t pull;
    int16_t reply;
    // The page that holds the item waiting on the server.
    std::vector<uint8_t> (*page)();
    // A push of another item.
    std::shared_ptr<MISMessagePacket> (*push)();
    // Whether the waiting item, and the pushed one, are stored.
    bool (*waitingStored)();
    bool (*pushedStored)();
};
void PrintTo(const LatePull& p, std::ostream* os) { *os << p.name; }

constexpr int64_t kStranger = 77;
bool chatStored(int64_t id) {
    auto rs = MISSQLiteHandler::handler()->queryMessageWithOriginateId(id, kStranger);
    return rs && rs->next();
}
bool commentNoticeStored(int64_t replyId) {
    for (const auto& n : MISSQLiteHandler::handler()->queryUnReadCommentNotices())
        if (n && n->replyID == replyId) return true;
    return false;
}
forumwire::CommentNotice commentNotice(int64_t replyId) {
    forumwire::CommentNotice n;
    n.replyID = replyId;
    return n;
}

const LatePull kLatePulls[] = {
    {"TheMessagePull", 0x2107, 0x2108,
     [] { return chatwire::pullBody(0, {{.id = 7001, .sender = kStranger, .content = "在吗"}}); },
     [] { return packetOf(0x2103, 0, chatwire::pushBody(kTeacherId, {{.id = 7002, .sender = kStranger}})); },
     [] { return chatStored(7001); }, [] { return chatStored(7002); }},
    {"TheForumNoticePull", 0x412B, 0x412C,
     [] {
         forumwire::PullPage page;
         page.comments.push_back(commentNotice(900));
         return forumwire::bytes(page);
     },
     [] { return packetOf(0x4127, 0, forumwire::bytes(commentNotice(901))); },
     [] { return commentNoticeStored(900); }, [] { return commentNoticeStored(901); }},
};

class LatePullTest : public SlowServerTest, public ::testing::WithParamInterface<std::tuple<LatePull, bool>> {};

TEST_P(LatePullTest, WhatWaitsOnTheServerIsStoredWithinAMinuteOfTheLostPage) {
    const LatePull pull = std::get<0>(GetParam());
    // A parent's flower count asked at 20 s and answered at 40 s keeps the connection.
    const bool anotherOwed = std::get<1>(GetParam());
    signedInTeacher();
    contacts->available = true;
    sessions->stored = true;
    answerAllBut({pull.pull, kCount});
    // The sign-in's page is answered late, by hand; every later one at once.
    auto pulls = std::make_shared<int>(0);
    server->onCommand(pull.pull, [pulls, pull](const testsupport::FakeMessageServer::Request&) {
        std::vector<std::shared_ptr<MISMessagePacket>> answers;
        if ((*pulls)++ > 0) answers.push_back(packetOf(pull.reply, 0, pull.page()));
        return answers;
    });
    const double start = platform::Clock::now();
    connect();
    ASSERT_TRUE(asked(pull.pull, 1));
    if (anotherOwed) {
        ASSERT_TRUE(testsupport::passTimeConnected(*server, 20));
        session->safflowerCount(kParentId);
        ASSERT_TRUE(asked(kCount, 1));
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 20 + 5))
            << "the page's deadline passes; the count is owed";
        EXPECT_EQ(server->requestCount(pull.pull), 1u) << "not asked again beside its late answer";
        server->pushTo(1, packetOf(pull.reply, 0, pull.page()));
        ASSERT_TRUE(asked(pull.pull, 2)) << "the late answer frees the kind: asked again on this connection";
        ASSERT_TRUE(runUntil([&] { return pull.waitingStored(); }));
        ASSERT_TRUE(testsupport::passTimeConnected(*server, 5));
        reply(kCountReply, 0, count(3));
        EXPECT_EQ(server->connectionsAccepted(), 1);
        EXPECT_EQ(server->requestCount(pull.pull), 2u) << "the lost page asked again once";
    } else {
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        advance(1);
        ASSERT_TRUE(runUntil([&] { return server->openConnections() == 0; }))
            << "nothing else owed: the connection ends to ask the page again";
        ASSERT_NO_FATAL_FAILURE(reconnect());
        ASSERT_TRUE(runUntil([&] { return pull.waitingStored(); })) << "the next sign-in's page brings it";
        EXPECT_EQ(server->connectionsAccepted(), 2);
        settleIO();
        // The page asked again waited unsent on the connection that ended for it; the next
        // sign-in pulls anew, so it is not carried there as well.
        const auto codes = requestCodes(2);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), pull.pull), 1) << "asked once on the next connection";
        EXPECT_EQ(server->requestCount(pull.pull), 2u);
    }
    EXPECT_LE(platform::Clock::now() - start, 60.0) << "within about a minute of the loss";
    ASSERT_TRUE(testsupport::passTimeConnected(*server, 70 - (platform::Clock::now() - start)));
    server->push(pull.push());
    EXPECT_TRUE(runUntil([&] { return pull.pushedStored(); }));
    EXPECT_TRUE(pull.waitingStored());
    EXPECT_LE(platform::Clock::now() - start, 150.0);
}

std::string latePullCase(const ::testing::TestParamInfo<std::tuple<LatePull, bool>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "WithAnotherAnswerOwed" : "Alone");
}

INSTANTIATE_TEST_SUITE_P(AnsweredLate, LatePullTest, ::testing::Combine(::testing::ValuesIn(kLatePulls), ::testing::Bool()),
                         latePullCase);

// Texts asked together, none acknowledged: each is logged lost with the deadline it had,
// not its kind's deadline once the ones before it were lost.
TEST_F(SlowServerTest, EachLostAnswerIsLoggedWithTheDeadlineItHad) {
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({0x2101}));
    sendText("一");
    sendText("二");
    sendText("三");
    ASSERT_TRUE(asked(0x2101, 3));
    platform::log::Capture log;
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout + 1));
    std::vector<std::string> lines;
    for (const auto& entry : log.entries())
        if (entry.message.find("unanswered for") != std::string::npos) lines.push_back(entry.message);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) EXPECT_EQ(line.rfind("0x2101 unanswered for 30 s", 0), 0u) << line;
    EXPECT_EQ(session->answerTimeout(0x2101), MISRequestWait::kMaxAnswerTimeout);
}

// ---- Deadlines that adapt ------------------------------------------------------------------------

// A follow asked again and again: each answer lost doubles the next one's time, up to two
// minutes; an answer in time brings it back. Each lost one is lost at its time, not a
// second before.
TEST_F(SlowServerTest, AKindWhoseAnswerWasLostWaitsLongerNextTimeAndAnAnswerInTimeResetsIt) {
    constexpr int16_t kFollow = 0x1279;
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({kFollow}));
    struct Step {
        bool answeredInTime;
        double deadline;
    };
    const Step steps[] = {{false, 30}, {false, 60}, {false, 120}, {false, 120}, {true, 120}, {false, 30}, {false, 60}};
    size_t asks = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(asks) + ": " + std::to_string(step.deadline));
        EXPECT_EQ(session->answerTimeout(kFollow), step.deadline);
        MISRequestWait wait;
        int lost = 0;
        session->payAttentionToPubAccountWithPubAccountID(40000 + static_cast<int64_t>(asks), wait, [&] { ++lost; });
        ASSERT_TRUE(asked(kFollow, ++asks));
        if (step.answeredInTime) {
            reply(0x127A, 1, errorText("关注失败"));
            continue;
        }
        ASSERT_TRUE(testsupport::passTimeConnected(*server, step.deadline - 1));
        platform::RunLoop::main().drain();
        EXPECT_EQ(lost, 0) << "not before its time";
        ASSERT_TRUE(testsupport::passTimeConnected(*server, 1));
        ASSERT_TRUE(runUntil([&] { return lost == 1; }));
        // The late answer frees the kind on this connection.
        reply(0x127A, 1, errorText("关注失败"));
    }
    EXPECT_EQ(session->answerTimeout(kFollow), MISRequestWait::kMaxAnswerTimeout);
    EXPECT_EQ(server->connectionsAccepted(), 1);
}

// A login the server answers 35 s after it came: the first attempt's connection ends at
// its deadline (nothing can be done signed out), the second waits longer and signs in.
TEST_F(SlowServerTest, ALoginAnsweredAfterThirtyFiveSecondsSignsInOnTheSecondAttempt) {
    signedInTeacher();
    contacts->available = true;
    sessions->stored = true;
    answerAllBut({0x1101}, std::nullopt);
    const double start = platform::Clock::now();
    connect();
    ASSERT_TRUE(asked(0x1101, 1));
    EXPECT_FALSE(testsupport::passTimeConnected(*server, 35)) << "the first attempt ends at the login's deadline";
    // Its answer, 35 s late, finds its connection gone.
    server->pushTo(1, packetOf(0x1102, 0, LoginReply{}.body()));
    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(asked(0x1101, 2));
    EXPECT_EQ(session->answerTimeout(0x1101), 2 * MISRequestWait::kAnswerTimeout);
    ASSERT_TRUE(testsupport::passTimeConnected(*server, 35));
    reply(0x1102, 0, LoginReply{}.body());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) == 1; }));
    EXPECT_EQ(postedCount(MISNotifyLoginSucess), 1u);
    EXPECT_TRUE(session->isSignedIn());
    EXPECT_LT(platform::Clock::now() - start, 120.0) << "within two minutes";
    EXPECT_EQ(server->connectionsAccepted(), 2);
}

// ---- Reconnects that back off ----------------------------------------------------------------------

// The server refuses every connection: each attempt waits twice as long as the one before,
// from the first second up to two minutes, drawn from the jitter a fifth either way (here
// the least, then the most, by turns). A network that comes back, a return to the app and
// a sign-in the teacher asks for start again from one second; so does a completed sign-in.
class BackoffTest : public SlowServerTest {
protected:
    void SetUp() override {
        SlowServerTest::SetUp();
        signedInTeacher();
        contacts->available = true;
        sessions->stored = true;
        answerAllBut({});
        // The least jitter, then the most, by turns.
        session->setReconnectJitterSource([draws = std::make_shared<int>(0)] { return (*draws)++ % 2 == 0 ? 0.0 : 1.0; });
        server->stopListening();
        session->connectToServer();
    }
    // The delay of the armed attempt, once it is armed.
    double armedDelay() {
        EXPECT_TRUE(runUntil([&] { return session->tryTimer() != nullptr && session->tryTimer()->isValid(); }));
        return session->tryTimer() ? session->tryTimer()->interval() : -1;
    }
    // Lets the attempts fail until `failures` connections in a row have: each attempt,
    // once armed, after its delay; an attempt still being refused is waited for.
    void failUntil(int failures) {
        while (session->unfinishedConnections() < failures) {
            const int before = session->unfinishedConnections();
            ASSERT_TRUE(runUntil([&] {
                return session->unfinishedConnections() > before ||
                       (session->tryTimer() != nullptr && session->tryTimer()->isValid());
            }));
            if (session->unfinishedConnections() > before) continue;
            advance(session->tryTimer()->interval());
            ASSERT_TRUE(runUntil([&] { return session->unfinishedConnections() > before; }));
        }
    }
};

TEST_F(BackoffTest, EachFailedAttemptWaitsTwiceAsLongWithinItsJitterUpToTwoMinutes) {
    const double bases[] = {1, 2, 4, 8, 16, 32, 64, 120, 120};
    for (size_t failure = 0; failure < std::size(bases); ++failure) {
        SCOPED_TRACE("failure " + std::to_string(failure + 1));
        const double delay = armedDelay();
        EXPECT_EQ(session->unfinishedConnections(), static_cast<int>(failure + 1));
        // The first after a drop is not spread: the draws begin with the second.
        const double jitter = failure == 0 ? 0 : (failure % 2 == 1 ? -1 : 1) * MISMessageHandler::kReconnectJitter;
        EXPECT_DOUBLE_EQ(delay, bases[failure] * (1 + jitter));
        if (failure + 1 == std::size(bases)) break;
        const int before = session->unfinishedConnections();
        advance(delay);
        ASSERT_TRUE(runUntil([&] { return session->unfinishedConnections() > before; }));
    }
}

TEST_F(BackoffTest, ANetworkThatComesBackIsTriedAfterTheFirstSecond) {
    ASSERT_NO_FATAL_FAILURE(failUntil(6));
    // No attempt while it is away.
    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() == nullptr; }));
    Reachability::setSimulatedStatus(NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(armedDelay(), MISMessageHandler::kReconnectDelay);
    // That attempt fails in turn: one connection ended since, tried after the first second.
    advance(MISMessageHandler::kReconnectDelay);
    ASSERT_TRUE(runUntil([&] { return session->unfinishedConnections() == 1; }));
    EXPECT_EQ(armedDelay(), MISMessageHandler::kReconnectDelay);
}

TEST_F(BackoffTest, AReturnToTheAppIsTriedAfterTheFirstSecondNotTheBackedOffWait) {
    ASSERT_NO_FATAL_FAILURE(failUntil(8));
    EXPECT_GT(armedDelay(), 60.0);
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::UIApplicationDidBecomeActiveNotification);
    EXPECT_EQ(armedDelay(), MISMessageHandler::kReconnectDelay);
    advance(MISMessageHandler::kReconnectDelay);
    ASSERT_TRUE(runUntil([&] { return session->unfinishedConnections() == 1; })) << "tried, and failed once";
    EXPECT_EQ(armedDelay(), MISMessageHandler::kReconnectDelay);
}

TEST_F(BackoffTest, ASignInTheTeacherAsksForStartsTheBackoffAgainWhenItFails) {
    ASSERT_NO_FATAL_FAILURE(failUntil(7));
    MISRequestWait wait;
    int lost = 0;
    session->awaitSignIn(wait, [&] { ++lost; });
    ASSERT_TRUE(runUntil([&] { return lost == 1; })) << "refused";
    EXPECT_EQ(session->unfinishedConnections(), 1);
    EXPECT_EQ(armedDelay(), MISMessageHandler::kReconnectDelay);
}

TEST_F(BackoffTest, ACompletedSignInStartsAgainFromTheFirstSecond) {
    ASSERT_NO_FATAL_FAILURE(failUntil(5));
    ASSERT_TRUE(server->startListening());
    const double delay = armedDelay();
    ASSERT_GT(delay, 0) << "an attempt is armed";
    advance(delay);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) == 1; }));
    EXPECT_EQ(session->unfinishedConnections(), 0);
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); })) << "the close is heard";
    EXPECT_EQ(armedDelay(), MISMessageHandler::kReconnectDelay);
}

} // namespace slowservertest
