/*
 * Holds the signed-in user's cloud history sessions in memory and moves them to and from the
 * SQLite store. Reads of the store take the user id from the shared settings, so that id must be
 * set before sessions are loaded. A lookup by conversation goes to the store and not to the held
 * list, so a new link is found there only after updateTopicId or saveData has written it.
 */
#include "Data/Chat/MISSyncSessionManager.h"

#include "Core/MISSetting.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/SessionInfo.h"
#include "Platform/Singletons.h"
#include "Store/MISSQLiteHandler.h"

std::shared_ptr<MISSyncSessionManager> MISSyncSessionManager::instance() {
    return platform::Singletons::get<MISSyncSessionManager>([] { return std::make_shared<MISSyncSessionManager>(); });
}

void MISSyncSessionManager::loadSessions() {
    // Sessions held from this run's first sync carry the server's receiver ids, which
    // the store does not keep: they are not replaced by the stored copies.
    if (!sessions.empty()) return;
    sessions = MISSQLiteHandler::handler()->querySessions(MISSetting::sharedSetting()->userId);
}

void MISSyncSessionManager::saveData() { MISSQLiteHandler::handler()->insertMessageSyncSessionWithSessions(sessions); }

void MISSyncSessionManager::updateTopicId(const std::shared_ptr<SessionInfo>& session) {
    MISSQLiteHandler::handler()->updateMessageSyncSessionWithSessionInfo(session);
}

void MISSyncSessionManager::logout() {
    // An empty list is what lets the next loadSessions read the store for whoever signs in next;
    // the stored rows stay.
    sessions.clear();
    syncIndex = 0;
}

void MISSyncSessionManager::unlinkTopic(int64_t topicId) {
    // -1 (not linked yet) and 0 (linked to none) are no conversation's.
    if (topicId < 1) return;
    for (const auto& session : sessions)
        if (session && session->topicId == topicId) session->topicId = 0;
    // The rows are searched as well, because the held list may be empty while a row still carries
    // the link.
    auto store = MISSQLiteHandler::handler();
    for (const auto& session : store->querySessions(MISSetting::sharedSetting()->userId)) {
        if (!session || session->topicId != topicId) continue;
        session->topicId = 0;
        store->updateMessageSyncSessionWithSessionInfo(session);
    }
}

std::shared_ptr<SessionInfo> MISSyncSessionManager::getSessionByTopic(const std::shared_ptr<MISTopic>& topic) {
    if (!topic || topic->mTopicId < 1) return nullptr;
    auto session =
        MISSQLiteHandler::handler()->querySessionWithTopicId(topic->mTopicId, MISSetting::sharedSetting()->userId);
    // The store keeps no receiver ids, so the conversation supplies them; for a class or group
    // these are its members' ids.
    if (session) session->receiverIds = topic->getContactIds();
    return session;
}

void MISSyncSessionManager::addSession(const std::shared_ptr<SessionInfo>& session) {
    if (session) sessions.push_back(session);
}

void MISSyncSessionManager::updateSession(const std::shared_ptr<SessionInfo>&) {}
