// The cloud history of MISMessageHandler: the first download after a sign-in on a
// device that holds no session list (the list 0x2110, then the newest 10 messages of
// each session in turn, 0x2112, with the first-sync page showing how far it got), the
// older pages the chat screen asks for, and the filing of every returned message into
// the conversation its session stands for.
#include "Protocol/MISMessageHandler.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISSyncSessionManager.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Chat/SessionInfo.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactUser.h"
#include "Protocol/Chat/MISSyncCloudMessageProtocol.h"
#include "Protocol/Chat/MISSyncMessageSessionProtocol.h"
#include "Protocol/MISMessagePacket.h"

namespace {

// Messages asked for per session.
constexpr int8_t kCloudPageLength = 10;

// The session the first sync (or the last history request) is at; nullptr when the
// index points at none.
std::shared_ptr<SessionInfo> currentSession() {
    auto manager = MISSyncSessionManager::instance();
    if (manager->syncIndex < 0 || static_cast<uint64_t>(manager->syncIndex) >= manager->sessions.size()) return nullptr;
    return manager->sessions[static_cast<size_t>(manager->syncIndex)];
}

// A new conversation for a restored message: titled, dated by the message (so the
// session list places it by its history, not by the day of the download) and stored.
std::shared_ptr<MISTopic> savedTopic(std::shared_ptr<MISTopic> made, const std::string& title,
                                     const MISMessage& message) {
    made->mTopicTilte = title;
    if (message.mRecvTime) {
        made->mCreateTime = *message.mRecvTime;
        made->mLatestRecTime = *message.mRecvTime;
    }
    MISMessageDataHandler::handler()->saveTopic(made);
    return made;
}

// The one-contact conversation of a known contact, made when missing. Titled by the
// name the contact is shown with: one stored without a title would be left out of
// the next rebuild.
std::shared_ptr<MISTopic> topicOfContact(const MISContactUser& contact, const MISMessage& message) {
    if (auto held = MISMessageDataHandler::handler()->getTopicWithContactId(
            contact.contactID, static_cast<int16_t>(MISTopicReceiverType::Contact)))
        return held;
    return savedTopic(MISTopic::initWithReceiverId(contact.contactID, MISTopicReceiverType::Contact),
                      contact.displayName().value_or(""), message);
}

// Gives a message without receivers one per id, accepted by the server: restored
// messages carry no finer delivery state.
void giveReceivers(MISMessage& message, const std::vector<int64_t>& ids) {
    if (!message.mReceivers.empty()) return;
    for (int64_t id : ids) {
        auto receiver = MISMessageRecevier::create();
        receiver->receiverId = id;
        receiver->msgState = MISReceiverState::Accepted;
        message.mReceivers.push_back(receiver);
    }
}

void appendSessions(MISSyncSessionManager& manager, const std::optional<std::vector<std::vector<int64_t>>>& listed,
                    MISSyncSessionType type, int64_t userId) {
    if (!listed) return;
    for (size_t i = 0; i < listed->size(); ++i) {
        auto session = SessionInfo::create();
        session->sessionIndex = static_cast<int64_t>(i);
        session->sessionType = static_cast<int8_t>(type);
        session->topicId = -1;
        session->userId = userId;
        session->receiverIds = (*listed)[i];
        manager.sessions.push_back(session);
    }
}

// The first-sync page; nothing when the application's delegate is not the app's own.
void showSyncProgress(float progress) {
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadSycContactPage(progress);
}

} // namespace

// ---- The first sync -------------------------------------------------------------------------

void MISMessageHandler::syncMessageSession() { sendRequest("syncMessageSession"); }

void MISMessageHandler::processSyncMessageSession(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        // The list stays as it was; with none the sync ends at once.
        readErrorText(*packet);
        syncCloudMessage();
        return;
    }
    auto body = MISSyncMessageSessionProtocol::create();
    body->unpackFrom(*packet);
    auto manager = MISSyncSessionManager::instance();
    const int64_t userId = MISSetting::sharedSetting()->userId;
    appendSessions(*manager, body->personSessions, MISSyncSessionType::Person, userId);
    appendSessions(*manager, body->classSessions, MISSyncSessionType::Class, userId);
    appendSessions(*manager, body->groupSessions, MISSyncSessionType::Group, userId);
    manager->syncIndex = 0;
    manager->saveData();
    syncCloudMessage();
}

void MISMessageHandler::syncCloudMessage() {
    auto manager = MISSyncSessionManager::instance();
    if (auto session = currentSession()) {
        auto body = MISSyncCloudMessageProtocol::create();
        body->sessionIndex = session->sessionIndex;
        body->sessionType = session->sessionType;
        body->isAscending = 0;
        body->length = kCloudPageLength;
        sendRequest("syncCloudMessage", body.get());
        const auto done = static_cast<float>(manager->syncIndex + 1);
        showSyncProgress(done / static_cast<float>(manager->sessions.size()));
        return;
    }
    // Past the last session: the sign-in is complete.
    MISSetting::sharedSetting()->loginSucess();
    startLoadMainPage();
}

// ---- Older pages for the chat screen ----------------------------------------------------------

void MISMessageHandler::syncHistoryCloudMessage(const std::shared_ptr<MISSyncCloudMessageProtocol>& body) {
    if (!body) return;
    isSyncHistoryMessage = true;
    sendRequest("syncHistoryCloudMessage", body.get());
}

// ---- Replies -----------------------------------------------------------------------------------

void MISMessageHandler::processSyncCloudMessage(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
    } else {
        auto body = MISSyncCloudMessageProtocol::create();
        body->unpackFrom(*packet);
        const int64_t userId = MISSetting::sharedSetting()->userId;
        for (const auto& message : body->messages) {
            if (!message) continue;
            if (message->mSenderId == userId)
                operateSendMessage(message);
            else
                operateReceivedMsg(message);
        }
    }
    if (isSyncHistoryMessage) {
        // A refused page ends the request too, so the chat screen ends its load-more
        // with the store's page. It is no step of the first sync: that ended before the
        // chat screen could ask, and running on would show the main page again.
        isSyncHistoryMessage = false;
        post(MISNotifySynHistoryMessage);
        return;
    }
    // A first-sync reply, taken or refused: on to the next session. A reply while no
    // session is being fetched starts nothing.
    auto manager = MISSyncSessionManager::instance();
    if (!currentSession()) return;
    manager->syncIndex += 1;
    syncCloudMessage();
}

void MISMessageHandler::processPreviewCloudMessage(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    // Read and left: a preview changes nothing here.
    MISSyncCloudMessageProtocol::create()->unpackFrom(*packet);
}

// ---- Filing ----------------------------------------------------------------------------------

namespace {

// Files a restored message: as an older one for a history page; in the first sync
// at the newest end, the session linked to the conversation first.
void fileCloudMessage(const std::shared_ptr<MISMessage>& message, const std::shared_ptr<MISTopic>& topic,
                      bool isHistory) {
    auto chat = MISMessageDataHandler::handler();
    message->mTopicId = topic->mTopicId;
    if (isHistory) {
        chat->insertMessage(message, topic, false);
        return;
    }
    if (auto session = currentSession()) {
        session->topicId = topic->mTopicId;
        MISSyncSessionManager::instance()->updateTopicId(session);
    }
    chat->addMessage(message, topic, false);
}

} // namespace

void MISMessageHandler::operateReceivedMsg(const std::shared_ptr<MISMessage>& message) {
    if (!message || isStoredMessage(*message)) return;
    auto sender = MISContactDataHandler::handler()->getContact(message->mSenderId);
    if (!sender) return;
    fileCloudMessage(message, topicOfContact(*sender, *message), isSyncHistoryMessage);
}

void MISMessageHandler::operateSendMessage(const std::shared_ptr<MISMessage>& message) {
    if (!message || isStoredMessage(*message)) return;
    auto session = currentSession();
    auto contacts = MISContactDataHandler::handler();
    auto chat = MISMessageDataHandler::handler();
    std::shared_ptr<MISTopic> topic;
    std::vector<int64_t> receivers;
    const auto type = session ? static_cast<MISSyncSessionType>(session->sessionType) : MISSyncSessionType{-1};
    const std::vector<int64_t> ids = session ? session->receiverIds : std::vector<int64_t>{};
    if (type == MISSyncSessionType::Person && ids.size() == 1) {
        auto contact = contacts->getContact(ids.front());
        if (!contact) return;
        topic = topicOfContact(*contact, *message);
        receivers = {topic->mReceiverId};
    } else if (type == MISSyncSessionType::Person && ids.size() >= 2) {
        topic = chat->getTopicWithTopicId(session->topicId);
        if (!topic) {
            auto first = contacts->getContact(ids.front());
            if (!first) return;
            topic = savedTopic(MISTopicMulti::initWithReceiverId(-1, ids), MISTopicMulti::titleWithFirstReceiver(*first),
                               *message);
        }
        receivers = ids;
    } else if ((type == MISSyncSessionType::Class || type == MISSyncSessionType::Group) && !ids.empty()) {
        std::shared_ptr<MISContactGroup> group;
        if (type == MISSyncSessionType::Class)
            group = contacts->getClass(ids.front());
        else
            group = contacts->getGroup(ids.front());
        if (!group) return;
        topic = chat->getTopicWithContactId(group->groupId, static_cast<int16_t>(group->groupType));
        if (!topic)
            topic = savedTopic(MISTopicGroup::initWithReceiverId(group->groupId,
                                                                 static_cast<MISTopicReceiverType>(group->groupType)),
                               group->groupName, *message);
        for (const auto& member : group->users)
            if (member) receivers.push_back(member->contactID);
    } else {
        // The session names nothing to file into: the message is not kept, and in the
        // first sync the session is marked as linked to none.
        if (session && !isSyncHistoryMessage) {
            session->topicId = 0;
            MISSyncSessionManager::instance()->updateTopicId(session);
        }
        return;
    }
    giveReceivers(*message, receivers);
    fileCloudMessage(message, topic, isSyncHistoryMessage);
}
