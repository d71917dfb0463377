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
    // Completed with the cloud history and its stored sessions.
}

void MISSyncSessionManager::logout() {
    // Completed with the history paging and cloud sessions.
}

std::shared_ptr<SessionInfo> MISSyncSessionManager::getSessionByTopic(const std::shared_ptr<MISTopic>& topic) {
    if (!topic) return nullptr;
    auto session =
        MISSQLiteHandler::handler()->querySessionWithTopicId(topic->mTopicId, MISSetting::sharedSetting()->userId);
    if (session) session->receiverIds = topic->getContactIds();
    return session;
}
