// The chat commands of MISMessageHandler: the pull request and the setting queries
// sent after login.
#include "Protocol/MISMessageHandler.h"

#include "Core/MISSetting.h"
#include "Platform/RunLoop.h"
#include "Protocol/Chat/MISPullMessageProtocol.h"
#include "Protocol/MISMessagePacket.h"

#include <algorithm>

namespace {
// Messages asked for by one pull.
constexpr int8_t kPullCount = 10;
} // namespace

void MISMessageHandler::pullMsg() {
    stopMsgPullRetry();
    pullNextMsgPage();
}

void MISMessageHandler::pullNextMsgPage() {
    auto body = MISPullMessageProtocol::create();
    body->count = kPullCount;
    // The server id after which messages are wanted.
    body->receiverID = MISSetting::sharedSetting()->lastReceivedMsgID;
    // Not sent, no reply comes: the run waits for the next push or sign-in. Lost, the run
    // stalls and is asked again (msgPullLost); what waits unsent when the connection ends
    // is not carried, since the next sign-in pulls anew.
    std::weak_ptr<MISMessageHandler> weak = weak_from_this();
    auto lost = [weak] {
        if (auto self = weak.lock()) self->msgPullLost();
    };
    if (!sendBackgroundRequest("pullMsg", body, lost, Carry::No)) return endMsgPull(MsgPullState::Stalled);
    msgPullState_ = MsgPullState::Running;
    // The server answers this page with what it holds by now, any pushed message the
    // store refused before included.
    msgPullPushRefused_ = false;
}

void MISMessageHandler::resumeMsgPull() {
    // Only a run begun on this connection (after its sign-in) stalls or is refused.
    if (msgPullState_ == MsgPullState::Running || msgPullState_ == MsgPullState::NotYet) return;
    pullMsg();
}

void MISMessageHandler::msgPullRefused() {
    msgPullState_ = MsgPullState::Refused;
    stopMsgPullRetry();
    std::weak_ptr<MISMessageHandler> weak = weak_from_this();
    msgPullRetryTimer_ = platform::RunLoop::main().scheduleTimer(
        msgPullRetryDelay_, false,
        [weak](platform::Timer&) {
            auto self = weak.lock();
            if (!self) return;
            self->msgPullRetryTimer_.reset();
            if (self->msgPullState_ == MsgPullState::Refused) self->resumeMsgPull();
        },
        platform::RunLoopMode::Common);
    // A store that keeps refusing (a full disk) is asked less and less often.
    msgPullRetryDelay_ = std::min(msgPullRetryDelay_ * 2, kMsgPullRetryMaxDelay);
}

void MISMessageHandler::endMsgPull(MsgPullState how) {
    // A pushed message the store refused while this page was out may be missing from
    // it (the server computed the page before the message came): the run is owed as
    // after a refused batch, so that it goes again and fetches it.
    if (msgPullPushRefused_) return msgPullRefused();
    msgPullState_ = how;
}

void MISMessageHandler::stopMsgPullRetry() {
    if (msgPullRetryTimer_) msgPullRetryTimer_->invalidate();
    msgPullRetryTimer_.reset();
}

void MISMessageHandler::resetMsgPull() {
    stopMsgPullRetry();
    msgPullState_ = MsgPullState::NotYet;
    msgPullRetryDelay_ = kMsgPullRetryDelay;
    msgPullPushRefused_ = false;
}

void MISMessageHandler::msgPullLost() {
    // Only a page of this connection's run: a closed connection reset the run, and the
    // next sign-in pulls anew.
    if (msgPullState_ != MsgPullState::Running) return;
    endMsgPull(MsgPullState::Stalled);
    // Asked again while its kind is overdue, the pull waits unsent and the connection
    // ends once what else is in flight has landed; the next sign-in pulls. Should the late
    // answer come first, the kind is free and the pull goes on this connection.
    resumeMsgPull();
}

// Lost, either: the settings held stay; the next sign-in asks again.
void MISMessageHandler::getNoticeTimeSetting() { sendBackgroundRequest("getNoticeTimeSetting", nullptr, nullptr); }

void MISMessageHandler::getSmartSilent() { sendBackgroundRequest("getSmartSilent", nullptr, nullptr); }
