#include "Protocol/MISMessageHandler.h"

#include "Platform/Singletons.h"
#include "Protocol/Account/MISUserInfoGetProtocol.h"

std::shared_ptr<MISMessageHandler> MISMessageHandler::handler() {
    return platform::Singletons::get<MISMessageHandler>(
        [] { return std::shared_ptr<MISMessageHandler>(new MISMessageHandler()); });
}

bool MISMessageHandler::isCurrentUser(const void* object) const {
    auto current = currentUser.lock();
    return object && current.get() == object;
}

void MISMessageHandler::clearDeviceToken() {
    // Completed with the session controller and its sign-in commands.
}

void MISMessageHandler::logout() {
    // Completed with the session controller and its sign-in commands.
}

void MISMessageHandler::disconnect() {
    // Completed with the session controller.
}

void MISMessageHandler::getUserInfo(const std::shared_ptr<MISUserInfoGetProtocol>&) {
    // Completed with the account commands.
}

void MISMessageHandler::getUserTopicCountWithUserId(int64_t) {
    // Completed with the account commands.
}
