#include "Core/AppDelegate.h"

#include "Core/MISJSON.h"
#include "Core/Utils.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Platform/Bundle.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISSyncUserDataViewController.h"
#include "Store/MISSQLiteHandler.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

using namespace platform::ui;

namespace {
// Badge, sound and alert.
constexpr unsigned kRemoteNotificationTypes =
    UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert;
} // namespace

// The launch sequence and the start-page decision come with the launch; until then
// these loaders leave the root as it is.
void AppDelegate::loadPages() {}
void AppDelegate::loadSplashPage() {}
void AppDelegate::loadVisitorMainPage() {}

void AppDelegate::loadLoginPage() {
    if (!window || std::dynamic_pointer_cast<MISLoginViewController>(window->rootViewController())) return;
    window->setRootViewController(MISLoginViewController::create());
}

void AppDelegate::loadMainPage() {
    if (!window || std::dynamic_pointer_cast<MISMainViewController>(window->rootViewController())) return;
    window->setRootViewController(MISMainViewController::create());
}

void AppDelegate::loadSycContactPage(double progress) {
    if (!window) return;
    auto root = window->rootViewController();
    // A late report never pulls the user back from the main page.
    if (std::dynamic_pointer_cast<MISMainViewController>(root)) return;
    auto page = std::dynamic_pointer_cast<MISSyncUserDataViewController>(root);
    if (!page) {
        page = MISSyncUserDataViewController::create();
        window->setRootViewController(page);
    }
    page->updateProgress(static_cast<float>(progress));
}

void AppDelegate::registerForRemoteNotification() {
    auto app = UIApplication::sharedApplication();
    if (std::atof(platform::Device::systemVersion().c_str()) >= 8.0) {
        app->registerUserNotificationSettings(kRemoteNotificationTypes);
        app->registerForRemoteNotifications();
    } else {
        app->registerForRemoteNotificationTypes(kRemoteNotificationTypes);
    }
}

std::optional<std::vector<std::shared_ptr<MISTipsMessage>>>
AppDelegate::handlerNoticeMessageWithData(const std::string& data) {
    // A body that is not a JSON dictionary (an error page, a cut-off reply) is a
    // failure: reading it tolerantly would give status 0 and an empty list, which
    // would look like a server with no notices.
    const auto reply = MISJSON::JSONObject(data);
    if (!reply || !reply->is_object()) return std::nullopt;
    if (Utils::intValueFromObj(*reply, "status") != 0) return std::nullopt;

    std::vector<std::shared_ptr<MISTipsMessage>> messages;
    if (auto result = Utils::arrayFromObj(*reply, "result")) {
        for (const auto& element : *result)
            if (auto message = MISTipsMessage::initWithDictionary(element, 4)) messages.push_back(std::move(message));
    }
    MISSQLiteHandler::handler()->insertTipsWithNoticeMessages(messages);
    return messages;
}
