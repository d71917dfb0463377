#pragma once
// The application delegate: launch, the window and the root page loaders. The
// loaders are the only way other parts of the system switch the window's root page;
// each replaces the root only when it is not already that kind of page.
#include "Platform/ui/UIApplication.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISTipsMessage;

class AppDelegate : public platform::ui::UIApplicationDelegate {
public:
    // The start-page decision (splash, sign-in or main page).
    virtual void loadPages();
    virtual void loadSplashPage();
    // The sign-in page, unless it is the root already.
    virtual void loadLoginPage();
    virtual void loadVisitorMainPage();
    // The main tab page, unless it is the root already.
    virtual void loadMainPage();
    // The first-sync page with `progress` (0.0 to 1.0), installed unless it or the main
    // page is the root; while the main page is the root nothing changes.
    virtual void loadSycContactPage(double progress);
    // Asks the system for push notifications (badge, sound and alert).
    virtual void registerForRemoteNotification();

    // Parses a reply of the sent-notice list ({"status", "message", "result"}): for
    // status 0, one notice of session type 4 per dictionary of "result" in reply
    // order, stored together and returned (empty when there are none). A body that
    // is no JSON dictionary, or any other status, gives nullopt and stores nothing.
    std::optional<std::vector<std::shared_ptr<MISTipsMessage>>> handlerNoticeMessageWithData(const std::string& data);
};
