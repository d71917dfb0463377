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
    if (checkTimer && checkTimer->isValid()) {
        checkTimer->invalidate();
        checkTimer.reset();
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
// Whether the store still holds a receiver row of the message waiting for the server. A
// rebuild of the conversations replaces cached messages by fresh copies, and the
// acknowledgement then reaches the copy, not the message whose check is running: its
// stored rows have moved on, and running out must not write over them.
bool stillWaitsInStore(int64_t msgId) {
    auto rows = MISSQLiteHandler::handler()->queryMessageStateWithMsgId(msgId);
    if (!rows) return true;
    bool waiting = false, any = false;
    while (rows->next()) {
        any = true;
        if (rows->longLongIntForColumn("message_state") == static_cast<int64_t>(MISReceiverState::Sending))
            waiting = true;
    }
    rows->close();
    return waiting || !any;
}
} // namespace

void MISMessage::doCheckMsgRecevierState() {
    // The one-shot timer is spent; dropping it lets the message go.
    checkTimer.reset();
    if (!stillWaitsInStore(msgId)) return;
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
