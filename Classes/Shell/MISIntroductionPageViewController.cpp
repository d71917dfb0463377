#include "Shell/MISIntroductionPageViewController.h"

#include "Core/AppDelegate.h"
#include "Core/Utils.h"

#include <nlohmann/json.hpp>

std::shared_ptr<MISIntroductionPageViewController> MISIntroductionPageViewController::create() {
    return platform::ui::create<MISIntroductionPageViewController>();
}

void MISIntroductionPageViewController::gotoMain() {
    auto keep = shared_from_this(); // the page loader replaces this page
    Utils::writeStateWithState(1, "GuidePageHasShowed");
    auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate());
    if (!app) return;
    if (Utils::isShowSplashView())
        app->loadSplashPage();
    else
        app->loadLoginPage();
}
