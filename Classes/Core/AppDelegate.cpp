#include "Core/AppDelegate.h"

#include "Platform/Bundle.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISSyncUserDataViewController.h"

#include <cstdlib>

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
