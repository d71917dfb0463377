// The receiving side of the chat commands of MISMessageHandler: pushed and pulled
// chat messages, the message-tab and system pushes, quick replies and the
// replied-to push.
#include "Protocol/MISMessageHandler.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Protocol/Chat/MISPullMessageProtocol.h"
#include "Protocol/Chat/MISPushChatMessageProtocol.h"
#include "Protocol/Chat/MISPushMessageProtocol.h"
#include "Protocol/Chat/MISPushSystemMessageProtocol.h"
#include "Protocol/Chat/MISReplyMessageProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

bool MISMessageHandler::isStoredMessage(const MISMessage& message) {
    if (message.mOriginateMessageID() == 0) return false;
    auto rs = MISSQLiteHandler::handler()->queryMessageWithOriginateId(message.mOriginateMessageID(), message.mSenderId);
    return rs && rs->next();
}

// ---- Requests ---------------------------------------------------------------------------

void MISMessageHandler::quickReplyMessage(const std::shared_ptr<MISMessage>& message) {
    if (!message) return;
    auto body = MISReplyMessageProtocol::create();
    body->messageID = message->mOriginateMessageID();
    body->content = message->replyContent;
    sendRequest("quickReplyMessage", body.get());
}

// ---- Pushed and pulled messages -----------------------------------------------------------

void MISMessageHandler::processPullMsg(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        // What waits is not known: the next push resumes the run.
        return endMsgPull(MsgPullState::Stalled);
    }
    auto body = MISPullMessageProtocol::create();
    body->unpackFrom(*packet);
    auto setting = MISSetting::sharedSetting();
    const int64_t cursor = setting->lastReceivedMsgID;
    // A batch the store could not take whole ends the run: asked again at once, it
    // would fail again. It resumes from the cursor as it stands once the store takes a
    // write again, or on the retry timer.
    if (!processReceiveMsg(body->messages, true, body->remain)) return msgPullRefused();
    msgPullRetryDelay_ = kMsgPullRetryDelay;
    if (body->remain <= 0) return endMsgPull(MsgPullState::Done);
    // Pulls again while more wait, but only after a batch that raised the cursor: a
    // server that reports a remainder with an empty, cut or repeated batch, or with
    // pages that go back and forth between two ranges, would be asked for ever, as
    // fast as it answers. The run stalls there until the next push.
    if (setting->lastReceivedMsgID > cursor)
        pullNextMsgPage();
    else
        endMsgPull(MsgPullState::Stalled);
}

void MISMessageHandler::processPushMsg(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISPushMessageProtocol::create();
    body->unpackFrom(*packet);
    const MsgPullState before = msgPullState_;
    size_t stored = 0;
    const bool taken = processReceiveMsg(body->messages, false, 0, &stored);
    // A pushed message the store refused waits on the server behind the cursor: from
    // now on a later push must not move the cursor past it, and a pull fetches it. A
    // run not yet begun asks for it anyway; one whose pull is out owes it when it ends.
    if (!taken) {
        if (before == MsgPullState::Running)
            msgPullPushRefused_ = true;
        else if (before != MsgPullState::NotYet)
            msgPullRefused();
        return;
    }
    // A run owed goes on: at once after a stall, and after a refusal once the store
    // has shown that it takes writes again.
    if (before == MsgPullState::Stalled || (before == MsgPullState::Refused && stored > 0)) resumeMsgPull();
}

bool MISMessageHandler::processReceiveMsg(const std::vector<std::shared_ptr<MISMessage>>& messages, bool isPull,
                                          int64_t remain, size_t* stored) {
    auto setting = MISSetting::sharedSetting();
    auto contacts = MISContactDataHandler::handler();
    auto chat = MISMessageDataHandler::handler();
    size_t handedOn = 0;
    size_t silent = 0;
    size_t written = 0;
    // Whether the message is kept, or rightly passed over.
    auto take = [&](const std::shared_ptr<MISMessage>& message) {
        // Sent again (a pull and a push crossing, or a pull repeated after a restart).
        if (isStoredMessage(*message)) return true;
        // The user's own messages are not received ones.
        if (message->mSenderId == setting->userId) return true;
        // From someone the contact list does not hold yet: kept without a
        // conversation, to be filed once the sender is known.
        if (!contacts->getContact(message->mSenderId)) {
            if (!chat->parkMessage(message)) return false;
            ++written;
            return true;
        }
        if (!chat->processReceiverMessage(message)) return false;
        ++written;
        ++handedOn;
        if (message->silent) ++silent;
        return true;
    };
    // A pushed message is the newest; older ones may still wait on the server while a
    // run of pulls is owed (not begun on this connection, out, or ended early), and the
    // run would ask from past them. It is stored and shown, and the run's own batches
    // move the cursor over it when they reach it.
    const bool movesCursor = isPull || msgPullState_ == MsgPullState::Done;
    bool taken = true;
    for (const auto& message : messages) {
        if (!message) continue;
        // The server never sends again what lies behind the cursor: it moves past a
        // message only once that is kept. At the first the store cannot keep, it stays
        // before it, and the rest of the batch is left for the next pull, so that
        // nothing is filed after a hole.
        if (!take(message)) {
            taken = false;
            break;
        }
        if (movesCursor) setting->lastReceivedMsgID = message->mOriginateMessageID();
    }
    // One sound per batch, and for a pull only once the last batch is in.
    if (handedOn > silent && (!isPull || remain <= 0)) Utils::playSoundeffect();
    if (stored) *stored = written;
    return taken;
}

// ---- The smaller pushes and replies ---------------------------------------------------------

void MISMessageHandler::processPushChatMessage(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        post(MISPushChatMessageErrorNotify, readErrorText(*packet));
        return;
    }
    auto body = MISPushChatMessageProtocol::create();
    body->unpackFrom(*packet);
    post(MISPushChatMessageSuccessNotify, body);
}

void MISMessageHandler::processPushSystemMessage(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISPushSystemMessageProtocol::create();
    body->unpackFrom(*packet);
    post(MISPushSystemMessageNotify, body);
    MISSetting::sharedSetting()->hasSafeNotice = true;
}

void MISMessageHandler::processQuickReplyMessage(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    // Decoded for completeness; nothing follows from it.
    MISReplyMessageProtocol::create()->unpackFrom(*packet);
}

void MISMessageHandler::processMessageReplyed(const Packet& packet) {
    // The body is not read: the status screen asks for the whole status again.
    if (readResultCode(*packet) == 0) post(MISNotifyMessageReplied);
}
