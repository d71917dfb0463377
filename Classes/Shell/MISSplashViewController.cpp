#include "Shell/MISSplashViewController.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/ui/UIView.h"

using namespace platform::ui;

std::shared_ptr<MISSplashViewController> MISSplashViewController::create() {
    return platform::ui::create<MISSplashViewController>();
}

void MISSplashViewController::showAdAndStartTimer() {
    MISSetting::sharedSetting()->hasShowedSplashView = true;
    showAd();
}

// The advertisement and its countdown are completed with the splash page feature.
void MISSplashViewController::showAd() {}

void MISSplashViewController::hidenAd() {
    MISSetting::sharedSetting()->hasShowedSplashView = true;
    std::weak_ptr<MISSplashViewController> weak =
        std::static_pointer_cast<MISSplashViewController>(shared_from_this());
    UIView::animateWithDuration(0.3, [] {}, [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->view()->setHidden(true);
        self->goMainView();
    });
}

void MISSplashViewController::goMainView() {
    auto keep = shared_from_this(); // the start-page decision replaces this page
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadPages();
}
