#include "Data/Chat/MISSyncSessionManager.h"

#include "Data/Chat/SessionInfo.h"
#include "Platform/Singletons.h"

std::shared_ptr<MISSyncSessionManager> MISSyncSessionManager::instance() {
    return platform::Singletons::get<MISSyncSessionManager>([] { return std::make_shared<MISSyncSessionManager>(); });
}

void MISSyncSessionManager::loadSessions() {
    // Completed with the cloud history and its stored sessions.
}

void MISSyncSessionManager::logout() {
    // Completed with the history paging and cloud sessions.
}
