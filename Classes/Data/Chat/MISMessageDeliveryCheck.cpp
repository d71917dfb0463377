// The delivery check of a sent message: a 60-second wait for the server's
// acknowledgement, ended by the acknowledgement's server id.
#include "Data/Chat/MISMessage.h"

#include "Data/Chat/MISMessageRecevier.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Protocol/MISNetworkMonitor.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

namespace {
// Seconds the server has to acknowledge a send request.
constexpr double kCheckInterval = 60.0;
} // namespace

void MISMessage::setMOriginateMessageID(int64_t originateMessageID) {
    if (originateMessageID == mOriginateMessageID_) return;
    mOriginateMessageID_ = originateMessageID;
    const bool running = checkTimer && checkTimer->isValid();
    if (running) {
        checkTimer->invalidate();
        checkTimer.reset();
    }
    if (running || checkRanOut_) {
        checkRanOut_ = false;
        platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifySendMessageStatusChanged,
                                                                          shared_from_this());
    }
}

void MISMessage::startWaitForCheckStatus() {
    if (MISNetworkMonitor::currentNetworkStatus() != 0) {
        if (checkTimer && checkTimer->isValid()) checkTimer->invalidate();
        // The timer holds the message until it fires or is stopped.
        auto self = shared_from_this();
        checkTimer = platform::RunLoop::main().scheduleTimer(kCheckInterval, false,
                                                             [self](platform::Timer&) { self->doCheckMsgRecevierState(); });
    } else {
        setReceiversState(MISReceiverState::Failed);
        updateSQLMsgStateWithMessageState(MISReceiverState::Failed);
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifySendMessageStatusChanged,
                                                                      shared_from_this());
}

namespace {
// Whether the server has answered the send already, as the stored receiver rows tell. A
// rebuild of the conversations replaces cached messages by fresh copies, and the
// acknowledgement then reaches the copy, not the message whose check is running: its
// rows have moved on to accepted (or a later report), and running out must not write
// over them. Rows still sending, failed or unacknowledged (a message sent again keeps
// its old rows until answered) leave the check to run out as usual.
bool answeredInStore(int64_t msgId) {
    auto rows = MISSQLiteHandler::handler()->queryMessageStateWithMsgId(msgId);
    if (!rows) return false;
    bool answered = false;
    while (rows->next()) {
        const auto state = static_cast<MISReceiverState>(rows->longLongIntForColumn("message_state"));
        if (state == MISReceiverState::Accepted || state == MISReceiverState::Sent ||
            state == MISReceiverState::Received)
            answered = true;
    }
    rows->close();
    return answered;
}
} // namespace

void MISMessage::doCheckMsgRecevierState() {
    // The one-shot timer is spent; dropping it lets the message go.
    checkTimer.reset();
    if (answeredInStore(msgId)) return;
    checkRanOut_ = true;
    setReceiversState(MISReceiverState::NoAck);
    updateSQLMsgStateWithMessageState(MISReceiverState::NoAck);
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifySendMessageStatusChanged,
                                                                      shared_from_this());
}

void MISMessage::updateSQLMsgStateWithMessageState(MISReceiverState state) {
    MISSQLiteHandler::handler()->updateMessageWithMsgState(static_cast<int32_t>(state), mOriginateMessageID_, msgId);
}

void MISMessage::setReceiversState(MISReceiverState state) {
    for (const auto& receiver : mReceivers)
        if (receiver) receiver->msgState = state;
}
