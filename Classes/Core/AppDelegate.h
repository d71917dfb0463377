#pragma once
// The application delegate: launch, the window and the root page loaders.
#include "Platform/ui/UIApplication.h"

class AppDelegate : public platform::ui::UIApplicationDelegate {
public:
    // The start-page decision (splash, sign-in or main page).
    virtual void loadPages();
    virtual void loadSplashPage();
    virtual void loadLoginPage();
    virtual void loadVisitorMainPage();
};
