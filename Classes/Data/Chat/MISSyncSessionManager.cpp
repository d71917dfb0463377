#include "Data/Chat/MISSyncSessionManager.h"

#include "Platform/Singletons.h"

std::shared_ptr<MISSyncSessionManager> MISSyncSessionManager::instance() {
    return platform::Singletons::get<MISSyncSessionManager>([] { return std::make_shared<MISSyncSessionManager>(); });
}

void MISSyncSessionManager::logout() {
    // Completed with the history paging and cloud sessions.
}
