#pragma once
// The application delegate: launch, the window and the root page loaders.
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
    virtual void loadLoginPage();
    virtual void loadVisitorMainPage();

    // Parses a reply of the sent-notice list ({"status", "message", "result"}): for
    // status 0, one notice of session type 4 per dictionary of "result" in reply
    // order, stored together and returned (empty when there are none). A body that
    // is no JSON dictionary, or any other status, gives nullopt and stores nothing.
    std::optional<std::vector<std::shared_ptr<MISTipsMessage>>> handlerNoticeMessageWithData(const std::string& data);
};
