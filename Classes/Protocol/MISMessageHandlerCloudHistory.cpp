// The cloud history of MISMessageHandler: the first download after a sign-in on a
// device that holds no session list (the list 0x2110, then the newest 10 messages of
// each session in turn, 0x2112, with the first-sync page showing how far it got), the
// older pages the chat screen asks for, and the filing of every returned message into
// the conversation its session stands for.
//
// A session's topicId tells the download how far it got: -1 until the session's first
// page has been stored whole, then the conversation it was filed into (0 for none).
// A page and its link are written in one transaction, so a download cut short anywhere
// (a dropped connection, an unreadable reply, the app ended) leaves the sessions it did
// not finish at -1, with nothing of them stored, and the next sign-in fetches them.
// So does a page with messages that could not be filed for want of their contact,
// class or group (a contact list that did not come): the sign-in that brings the
// contacts files them, and the ones filed already are found stored.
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
#include "Protocol/MISRequestWait.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>

namespace {

// Messages asked for per session.
constexpr int8_t kCloudPageLength = 10;
// topicId of a session whose first page is not stored yet, and of one stored without
// a conversation to link.
constexpr int64_t kPageMissing = -1;
constexpr int64_t kNoTopic = 0;

// Whether the page being filed left a message out because its sender, partner, class
// or group is not in the contacts. Main thread only, reset for every page.
bool gCloudPageLeftOut = false;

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

// The listed sessions of one kind, appended to `taken` in the server's order: a held
// session of the same kind and position is kept (with its conversation) and gets the
// server's ids, any other is new, its page missing.
void takeListedSessions(std::vector<std::shared_ptr<SessionInfo>>& held,
                        std::vector<std::shared_ptr<SessionInfo>>& taken,
                        const std::optional<std::vector<std::vector<int64_t>>>& listed, MISSyncSessionType type,
                        int64_t userId) {
    if (!listed) return;
    for (size_t i = 0; i < listed->size(); ++i) {
        const auto index = static_cast<int64_t>(i);
        auto found = std::find_if(held.begin(), held.end(), [&](const std::shared_ptr<SessionInfo>& s) {
            return s && s->sessionType == static_cast<int8_t>(type) && s->sessionIndex == index;
        });
        std::shared_ptr<SessionInfo> session;
        if (found != held.end()) {
            session = *found;
            held.erase(found);
        } else {
            session = SessionInfo::create();
            session->sessionIndex = index;
            session->sessionType = static_cast<int8_t>(type);
            session->topicId = kPageMissing;
            session->userId = userId;
        }
        session->receiverIds = (*listed)[i];
        taken.push_back(session);
    }
}

// Whether a first-sync reply names a session other than `session`: a late reply to a
// request whose wait ran out. Compared as the wire carries the index (32 bits).
bool namesAnotherSession(const MISSyncCloudMessageProtocol& body, const SessionInfo& session) {
    return body.sessionType != session.sessionType ||
           static_cast<int32_t>(body.sessionIndex) != static_cast<int32_t>(session.sessionIndex);
}

// The first-sync page; nothing when the application's delegate is not the app's own.
void showSyncProgress(float progress) {
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadSycContactPage(progress);
}

} // namespace

// ---- The first sync -------------------------------------------------------------------------

void MISMessageHandler::syncMessageSession() {
    sendBackgroundRequest("syncMessageSession", nullptr, loadingStepLoss("syncMessageSession"));
    awaitLoadingStep(LoadingStep::SessionList);
}

void MISMessageHandler::processSyncMessageSession(const Packet& packet) {
    // Only the list the chain waits for.
    if (!endLoadingStep(LoadingStep::SessionList)) return;
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        sessionListFailed();
        return;
    }
    auto body = MISSyncMessageSessionProtocol::create();
    // A list cut short is not taken for the whole one: nothing of it is stored.
    if (!body->unpackFrom(*packet)) return sessionListFailed();
    auto manager = MISSyncSessionManager::instance();
    const int64_t userId = MISSetting::sharedSetting()->userId;
    std::vector<std::shared_ptr<SessionInfo>> held = manager->sessions;
    std::vector<std::shared_ptr<SessionInfo>> taken;
    takeListedSessions(held, taken, body->personSessions, MISSyncSessionType::Person, userId);
    takeListedSessions(held, taken, body->classSessions, MISSyncSessionType::Class, userId);
    takeListedSessions(held, taken, body->groupSessions, MISSyncSessionType::Group, userId);
    // Sessions the server lists no more keep what they link (the chat screen pages
    // through them); one still missing its page has none left to fetch.
    for (const auto& session : held) {
        if (!session) continue;
        if (session->topicId == kPageMissing) session->topicId = kNoTopic;
        taken.push_back(session);
    }
    manager->sessions = std::move(taken);
    manager->syncIndex = 0;
    manager->saveData();
    syncCloudMessage();
}

void MISMessageHandler::sessionListFailed() {
    // A held list has no ids from this sign-in to file by: it waits for the next one.
    auto manager = MISSyncSessionManager::instance();
    manager->syncIndex = static_cast<int64_t>(manager->sessions.size());
    syncCloudMessage();
}

void MISMessageHandler::syncCloudMessage() {
    auto manager = MISSyncSessionManager::instance();
    // On to the next session whose first page is missing.
    if (manager->syncIndex < 0) manager->syncIndex = 0;
    while (static_cast<uint64_t>(manager->syncIndex) < manager->sessions.size()) {
        const auto& next = manager->sessions[static_cast<size_t>(manager->syncIndex)];
        if (next && next->topicId == kPageMissing) break;
        manager->syncIndex += 1;
    }
    if (auto session = currentSession()) {
        auto body = MISSyncCloudMessageProtocol::create();
        body->sessionIndex = session->sessionIndex;
        body->sessionType = session->sessionType;
        body->isAscending = 0;
        body->length = kCloudPageLength;
        sendBackgroundRequest("syncCloudMessage", body, loadingStepLoss("syncCloudMessage"));
        awaitLoadingStep(LoadingStep::SessionPage);
        const auto done = static_cast<float>(manager->syncIndex + 1);
        showSyncProgress(done / static_cast<float>(manager->sessions.size()));
        return;
    }
    // Past the last session: the sign-in is complete. The settings are not read from
    // the store again: the notification window and the smart-silent switch the server
    // sent since the login are the ones to keep.
    MISSetting::sharedSetting()->recordLoginSucess();
    startLoadMainPage();
}

void MISMessageHandler::sessionPageFailed() {
    MISSyncSessionManager::instance()->syncIndex += 1;
    syncCloudMessage();
}

// ---- Older pages for the chat screen ----------------------------------------------------------

void MISMessageHandler::syncHistoryCloudMessage(const std::shared_ptr<MISSyncCloudMessageProtocol>& body,
                                                MISRequestWait& wait, std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    isSyncHistoryMessage = true;
    sendWaitedRequest("syncHistoryCloudMessage", body, wait, std::move(lost));
}

// ---- Replies -----------------------------------------------------------------------------------

void MISMessageHandler::processSyncCloudMessage(const Packet& packet) {
    std::shared_ptr<MISSyncCloudMessageProtocol> body;
    bool readable = false;
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
    } else {
        body = MISSyncCloudMessageProtocol::create();
        readable = body->unpackFrom(*packet);
    }
    if (answeredRequest().method == "syncHistoryCloudMessage") {
        // A refused page ends the request too, so the chat screen ends its load-more
        // with the store's page. It is no step of the first sync.
        isSyncHistoryMessage = false;
        if (body) {
            filingHistoryPage_ = true;
            MISSQLiteHandler::handler()->runInOneTransaction([&] { fileCloudPage(*body); });
            filingHistoryPage_ = false;
        }
        // The store keeps the page; a chat that gave up on it hears nothing.
        if (answeredRequest().asked) post(MISNotifySynHistoryMessage);
        return;
    }
    // A first-sync page, answering the step the chain waits for: one that names another
    // session than the one asked for starts nothing.
    auto session = currentSession();
    if (!session || loadingStep_ != LoadingStep::SessionPage) return;
    if (readable && namesAnotherSession(*body, *session)) return;
    endLoadingStep(LoadingStep::SessionPage);
    // A refused or unreadable page (a list cut short holds no message) leaves the
    // session without its page.
    if (!readable) return sessionPageFailed();
    // The page and the session's link in one transaction: whole or not at all.
    MISSQLiteHandler::handler()->runInOneTransaction([&] {
        fileCloudPage(*body);
        // The page is stored: the session counts as downloaded, linked to the
        // conversation it was filed into, or to none. One that had to leave messages
        // out waits to be asked for again.
        if (gCloudPageLeftOut)
            session->topicId = kPageMissing;
        else if (session->topicId == kPageMissing)
            session->topicId = kNoTopic;
        MISSyncSessionManager::instance()->updateTopicId(session);
    });
    MISSyncSessionManager::instance()->syncIndex += 1;
    syncCloudMessage();
}

void MISMessageHandler::fileCloudPage(const MISSyncCloudMessageProtocol& body) {
    gCloudPageLeftOut = false;
    const int64_t userId = MISSetting::sharedSetting()->userId;
    for (const auto& message : body.messages) {
        if (!message) continue;
        if (message->mSenderId == userId)
            operateSendMessage(message);
        else
            operateReceivedMsg(message);
    }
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

platform::Date timeOf(const std::shared_ptr<MISMessage>& message) {
    return message && message->mRecvTime ? *message->mRecvTime : platform::Date{};
}

// Files a restored message. A history page's messages are older than every one held,
// so they go to the old end. A first-sync page comes newest first and may meet
// messages held already (an earlier session's, or pulled ones when a cut download goes
// on): each goes where its time puts it, so the conversation stays newest first as
// the store pages it, and the next older page is asked for from its oldest message.
// In the first sync the session is linked to the conversation; the link is stored
// once the whole page is.
void fileCloudMessage(const std::shared_ptr<MISMessage>& message, const std::shared_ptr<MISTopic>& topic,
                      bool isHistory) {
    auto chat = MISMessageDataHandler::handler();
    message->mTopicId = topic->mTopicId;
    if (isHistory) {
        chat->insertMessage(message, topic, false);
        return;
    }
    if (auto session = currentSession()) session->topicId = topic->mTopicId;
    const platform::Date time = timeOf(message);
    auto& held = topic->mMsgs;
    if (held.empty() || time >= timeOf(held.front())) {
        chat->addMessage(message, topic, false);
        return;
    }
    chat->insertMessage(message, topic, false);
    // Stored and appended at the old end; moved up past the older ones it is newer than.
    auto filed = std::find(held.begin(), held.end(), message);
    if (filed == held.end()) return;
    auto place = std::find_if(held.begin(), filed, [&](const auto& other) { return timeOf(other) < time; });
    std::rotate(place, filed, filed + 1);
}

} // namespace

// In the first sync a message stored already still tells which conversation its
// session is filed into.
void MISMessageHandler::linkSessionToStoredMessage(const MISMessage& message) {
    if (filingHistoryPage_) return;
    auto session = currentSession();
    if (!session) return;
    auto rs = MISSQLiteHandler::handler()->queryMessageWithOriginateId(message.mOriginateMessageID(), message.mSenderId);
    if (!rs) return;
    if (rs->next()) {
        const int64_t topicId = rs->longLongIntForColumn("message_topic_id");
        if (topicId >= 1) session->topicId = topicId;
    }
    rs->close();
}

void MISMessageHandler::operateReceivedMsg(const std::shared_ptr<MISMessage>& message) {
    if (!message) return;
    if (isStoredMessage(*message)) return linkSessionToStoredMessage(*message);
    auto sender = MISContactDataHandler::handler()->getContact(message->mSenderId);
    if (!sender) {
        gCloudPageLeftOut = true;
        return;
    }
    fileCloudMessage(message, topicOfContact(*sender, *message), filingHistoryPage_);
}

void MISMessageHandler::operateSendMessage(const std::shared_ptr<MISMessage>& message) {
    if (!message) return;
    if (isStoredMessage(*message)) return linkSessionToStoredMessage(*message);
    auto session = currentSession();
    auto contacts = MISContactDataHandler::handler();
    auto chat = MISMessageDataHandler::handler();
    std::shared_ptr<MISTopic> topic;
    std::vector<int64_t> receivers;
    const auto type = session ? static_cast<MISSyncSessionType>(session->sessionType) : MISSyncSessionType{-1};
    const std::vector<int64_t> ids = session ? session->receiverIds : std::vector<int64_t>{};
    if (type == MISSyncSessionType::Person && ids.size() == 1) {
        auto contact = contacts->getContact(ids.front());
        if (!contact) {
            gCloudPageLeftOut = true;
            return;
        }
        topic = topicOfContact(*contact, *message);
        receivers = {topic->mReceiverId};
    } else if (type == MISSyncSessionType::Person && ids.size() >= 2) {
        topic = chat->getTopicWithTopicId(session->topicId);
        if (!topic) {
            auto first = contacts->getContact(ids.front());
            if (!first) {
                gCloudPageLeftOut = true;
                return;
            }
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
        if (!group) {
            gCloudPageLeftOut = true;
            return;
        }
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
        if (session && !filingHistoryPage_) session->topicId = kNoTopic;
        return;
    }
    giveReceivers(*message, receivers);
    fileCloudMessage(message, topic, filingHistoryPage_);
}
