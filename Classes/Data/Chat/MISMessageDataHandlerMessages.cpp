// The message side of the chat data handler: sending and sending again, the
// server's acknowledgements, received messages and delivery reports, quick replies,
// deleting messages, and filing messages into conversations and the store.
#include "Data/Chat/MISMessageDataHandler.h"

#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Chat/MISTopicMultiGroup.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactUser.h"
#include "Platform/NotificationCenter.h"
#include "Protocol/Chat/MISSendMessageProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <tuple>

namespace {

std::shared_ptr<MISMessageRecevier> receiverOf(const MISMessage& message, int64_t receiverId,
                                               MISReceiverState state = MISReceiverState::Sending) {
    auto receiver = MISMessageRecevier::create();
    receiver->msgId = message.msgId;
    receiver->receiverId = receiverId;
    receiver->msgState = state;
    return receiver;
}

} // namespace

// ---- Sending ----------------------------------------------------------------------------------

void MISMessageDataHandler::sendMessage(const std::shared_ptr<MISMessage>& message) { sendMessage(message, false); }

void MISMessageDataHandler::reSendMessage(const std::shared_ptr<MISMessage>& message) { sendMessage(message, true); }

void MISMessageDataHandler::sendMessage(const std::shared_ptr<MISMessage>& message, bool isReSend) {
    if (!message || !topic) return;
    if (topic->mTopicId == -1) saveTopic(topic);
    message->mReceivers.clear();
    std::vector<int64_t> ids;
    switch (topic->mReceiverType) {
    case MISTopicReceiverType::Class:
    case MISTopicReceiverType::Group: {
        message->mTopicId = topic->mTopicId;
        // Every active member receives it; the server is told the group alone.
        if (auto group = MISContactDataHandler::handler()->getGroup(topic->mReceiverId,
                                                                   static_cast<int32_t>(topic->mReceiverType)))
            for (const auto& user : group->users)
                if (user) message->mReceivers.push_back(receiverOf(*message, user->contactID));
        ids.push_back(topic->mReceiverId);
        break;
    }
    case MISTopicReceiverType::Contact:
        message->mTopicId = topic->mTopicId;
        message->mReceivers.push_back(receiverOf(*message, topic->mReceiverId));
        ids.push_back(topic->mReceiverId);
        break;
    case MISTopicReceiverType::Contacts:
    case MISTopicReceiverType::Groups:
        message->mTopicId = topic->mTopicId;
        ids = topic->getContactIds();
        for (int64_t id : ids) message->mReceivers.push_back(receiverOf(*message, id));
        break;
    default:
        break;
    }
    if (!isReSend) {
        addMessage(message, topic, false);
        setMessageArray(topic->mMsgs);
    }
    int8_t receiverType = 0;
    if (topic->mReceiverType == MISTopicReceiverType::Class) receiverType = 1;
    if (topic->mReceiverType == MISTopicReceiverType::Group) receiverType = 2;
    MISMessageHandler::handler()->sendMessage(message, ids, receiverType);
    message->startWaitForCheckStatus();
}

void MISMessageDataHandler::processSendMessageProtocol(const std::shared_ptr<MISSendMessageProtocol>& body) {
    if (!body) return;
    auto store = MISSQLiteHandler::handler();
    auto message = getMessageWithMessageId(body->clientMessageID);
    if (message) {
        for (const auto& receiver : message->mReceivers) {
            if (!receiver) continue;
            auto copy = body->terminateMessageIDs.find(receiver->receiverId);
            receiver->sessionID = copy == body->terminateMessageIDs.end() ? 0 : copy->second;
            receiver->msgState = MISReceiverState::Accepted;
            store->updateMessageWithMsgState(static_cast<int32_t>(MISReceiverState::Accepted), receiver->sessionID,
                                             body->clientMessageID, receiver->receiverId);
        }
    }
    // A reply cut before its time keeps the time the message has.
    const platform::Date time =
        body->recvTime ? *body->recvTime
                       : (message && message->mRecvTime ? *message->mRecvTime : platform::Date::now());
    store->updateMessageWithMsgId(body->clientMessageID, body->originateMessageID, time);
    if (message) {
        message->setMOriginateMessageID(body->originateMessageID);
        message->mRecvTime = time;
    }
    // The pull cursor stays where the received messages left it: the copies' ids
    // belong to other users' message streams, so taking one would pull again what
    // was received or skip what is still waiting.
}

void MISMessageDataHandler::setMessageState(int64_t terminateId, int32_t state) {
    // 0 is no copy id: it is what every row holds until its acknowledgement (and
    // what a report cut short carries), so it would move the rows of all messages
    // still waiting.
    if (terminateId == 0) return;
    MISSQLiteHandler::handler()->updateMessageWithMsgState(state, terminateId);
}

// ---- Receiving -----------------------------------------------------------------------------------

std::shared_ptr<MISTopic> MISMessageDataHandler::topicOfSender(const MISContactUser& sender,
                                                               const MISMessage& message) {
    if (auto held = getTopicWithContactId(sender.contactID, static_cast<int16_t>(MISTopicReceiverType::Contact)))
        return held;
    auto made = MISTopic::initWithReceiverId(sender.contactID, MISTopicReceiverType::Contact);
    // The name the contact is shown with: a conversation stored without a title would
    // be left out of the next rebuild.
    made->mTopicTilte = sender.displayName().value_or("");
    if (message.mRecvTime) made->mLatestRecTime = *message.mRecvTime;
    saveTopic(made);
    return made;
}

bool MISMessageDataHandler::processReceiverMessage(const std::shared_ptr<MISMessage>& message) {
    if (!message) return true;
    auto sender = MISContactDataHandler::handler()->getContact(message->mSenderId);
    if (!sender) return true;
    auto t = topicOfSender(*sender, *message);
    message->mTopicId = t->mTopicId;
    // Stored first and shown only then: a message the store could not keep comes
    // again with the next pull, and would otherwise be in its conversation twice.
    if (!storeMessage(message)) return false;
    fileMessage(message, t, true, true, true);
    return true;
}

bool MISMessageDataHandler::parkMessage(const std::shared_ptr<MISMessage>& message) {
    if (!message) return true;
    auto store = MISSQLiteHandler::handler();
    message->mTopicId = 0;
    message->msgId = store->insertMessageWithMessage(message);
    if (message->msgId == 0) return false;
    store->deleteMessageWithTopicId(0, kMaxParkedMessages);
    return true;
}

void MISMessageDataHandler::fileParkedMessages() {
    auto store = MISSQLiteHandler::handler();
    // A pile kept before there was a limit is cut to it first.
    store->deleteMessageWithTopicId(0, kMaxParkedMessages);
    const int64_t userId = MISSetting::sharedSetting()->userId;
    auto contacts = MISContactDataHandler::handler();
    std::vector<std::shared_ptr<MISMessage>> parked;
    auto rs = store->queryMessageWithTopicId(0);
    while (rs && rs->next()) {
        // Only the messages of senders now known are made: the rest wait as they are.
        const int64_t sender = rs->longLongIntForColumn("message_sender_id");
        if (sender != userId && contacts->getContact(sender)) parked.push_back(messageWithRow(*rs));
    }
    if (rs) rs->close();
    // Oldest first, so the newest ends up at the newest end of its conversation.
    std::stable_sort(parked.begin(), parked.end(), [](const auto& a, const auto& b) {
        return std::tuple(a->mRecvTime.value_or(platform::Date{}).timeIntervalSince1970(), a->msgId) <
               std::tuple(b->mRecvTime.value_or(platform::Date{}).timeIntervalSince1970(), b->msgId);
    });
    for (const auto& message : parked) {
        auto sender = contacts->getContact(message->mSenderId);
        if (!sender) continue;
        auto t = topicOfSender(*sender, *message);
        message->mTopicId = t->mTopicId;
        store->updateMessageWithTopicId(t->mTopicId, message->msgId);
        fileMessage(message, t, true, true, true);
    }
}

// ---- Filing and storing -----------------------------------------------------------------------------

void MISMessageDataHandler::insertMessage(const std::shared_ptr<MISMessage>& message) {
    if (!message) return;
    storeMessage(message);
    messageCahe[message->msgId] = message;
}

bool MISMessageDataHandler::storeMessage(const std::shared_ptr<MISMessage>& message) {
    if (!message->mRecvTime) message->mRecvTime = platform::Date::now();
    auto store = MISSQLiteHandler::handler();
    // The message and its receivers in one transaction: a message found stored is
    // never filed again, so one kept without some of its receivers would stay so.
    const bool committed = store->runInOneTransaction([&] {
        // A received message stored before keeps the row that holds it.
        message->msgId = store->insertMessageWithMessage(message);
        for (const auto& receiver : message->mReceivers) {
            if (!receiver) continue;
            receiver->msgId = message->msgId;
            store->insertMessageStateWithMsgId(message->msgId, 0, receiver->receiverId,
                                               static_cast<int32_t>(receiver->msgState));
        }
    });
    return message->msgId != 0 && committed;
}

void MISMessageDataHandler::fileMessage(const std::shared_ptr<MISMessage>& message,
                                        const std::shared_ptr<MISTopic>& t, bool isUnRead, bool isLater,
                                        bool isStored) {
    if (!message || !t) return;
    if (std::find(topics_.begin(), topics_.end(), t) == topics_.end()) {
        topics_.push_back(t);
        topicCache[t->mTopicId] = t;
    }
    if (isUnRead) unReadMessageCount = unReadMessageCount.get() + 1;
    if (isStored)
        messageCahe[message->msgId] = message;
    else
        insertMessage(message);
    t->addMsg(message, isUnRead, isLater);
    Notifications::post(MISNotifyMessageUpdate, t);
}

void MISMessageDataHandler::addMessage(const std::shared_ptr<MISMessage>& message, const std::shared_ptr<MISTopic>& t,
                                       bool isUnRead) {
    fileMessage(message, t, isUnRead, true, false);
}

void MISMessageDataHandler::insertMessage(const std::shared_ptr<MISMessage>& message,
                                          const std::shared_ptr<MISTopic>& t, bool isUnRead) {
    fileMessage(message, t, isUnRead, false, false);
}

std::shared_ptr<MISMessage> MISMessageDataHandler::getMessageWithMessageId(int64_t msgId) const {
    auto found = messageCahe.find(msgId);
    return found == messageCahe.end() ? nullptr : found->second;
}

bool MISMessageDataHandler::containsMessage(const std::shared_ptr<MISMessage>& message) const {
    if (!message) return false;
    return std::any_of(messageCahe.begin(), messageCahe.end(),
                       [&](const auto& cached) { return cached.second && cached.second->isEqual(*message); });
}

// ---- The open conversation ------------------------------------------------------------------------

void MISMessageDataHandler::fetchRefreshMessages() {
    if (!topic) return;
    setMessageArray(topic->mMsgs);
    clearTopicUnreadMsg(topic);
    Notifications::post(MISChatMessageRefreshNotify);
}

void MISMessageDataHandler::processSendMessageInvalidReciver(int64_t msgId) {
    auto cached = getMessageWithMessageId(msgId);
    if (!cached) return;
    auto t = getTopicWithTopicId(cached->mTopicId);
    if (!t) return;
    auto note = MISMessage::create();
    note->mType = MISMessageContentType::Note;
    note->mRecvTime = platform::Date::now();
    note->mSenderId = cached->mSenderId;
    for (const auto& receiver : cached->mReceivers)
        if (receiver) note->mReceivers.push_back(receiverOf(*note, receiver->receiverId, receiver->msgState));
    addMessage(note, t, false);
}

// ---- Replies and deletion ---------------------------------------------------------------------------

void MISMessageDataHandler::quickReply(const std::shared_ptr<MISMessage>& message, const std::string& text) {
    if (!message) return;
    message->reply = MISReplyState::Positive;
    message->replyContent = text;
    MISMessageHandler::handler()->quickReplyMessage(message);
    MISSQLiteHandler::handler()->updateMessageWithReplyState(static_cast<int32_t>(MISReplyState::Positive), text,
                                                             message->msgId);
}

void MISMessageDataHandler::deleteMessage(std::shared_ptr<MISMessage> message, const std::shared_ptr<MISTopic>& t) {
    if (!message || !t) return;
    auto same = [&](const std::shared_ptr<MISMessage>& listed) { return listed && listed->isEqual(*message); };
    if (std::none_of(t->mMsgs.begin(), t->mMsgs.end(), same)) return;
    auto store = MISSQLiteHandler::handler();
    store->deleteMessageWithMsgId(message->msgId);
    store->deleteMessageStateWithMsgId(message->msgId);
    deleteMessageContent(message);
    std::erase_if(t->mMsgs, same);
    messageCahe.erase(message->msgId);
    // One never acknowledged is on this device only: the server holds no copy.
    if (message->mOriginateMessageID() != 0) MISMessageHandler::handler()->deleteMessage(message);
    Notifications::post(MISNotifyMessageUpdate, t);
}

void MISMessageDataHandler::deleteNoteMessages() {
    auto store = MISSQLiteHandler::handler();
    for (const auto& message : messageArray_) {
        if (!message || message->mType != MISMessageContentType::Note) continue;
        if (topic) std::erase(topic->mMsgs, message);
        messageCahe.erase(message->msgId);
        store->deleteMessageWithMsgId(message->msgId);
        store->deleteMessageStateWithMsgId(message->msgId);
    }
    if (topic) setMessageArray(topic->mMsgs);
    Notifications::post(MISNotifyMessageUpdate);
}
