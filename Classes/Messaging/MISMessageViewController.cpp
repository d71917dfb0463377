#include "Messaging/MISMessageViewController.h"

#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/WeakAction.h"
#include "Shell/Settings/MISMeViewController.h"

using namespace platform::ui;

std::shared_ptr<MISMessageViewController> MISMessageViewController::create() {
    return platform::ui::create<MISMessageViewController>();
}

void MISMessageViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    setTitle("互动");
}

std::shared_ptr<UIBarButtonItem> MISMessageViewController::leftBarButtonItem() { return nullptr; }

bool MISMessageViewController::canDragBack() { return false; }

std::shared_ptr<UIBarButtonItem> MISMessageViewController::rightBarButtonItem() {
    return Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonSetting",
                                          "NavigationAndTabBar.bundle/NavigationButtonSettingHL",
                                          weakAction(this, &MISMessageViewController::goMeViewPage));
}

void MISMessageViewController::goMeViewPage() {
    platform::sdk::Analytics::event(std::string(MISUMEventSetting));
    auto page = MISMeViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// Filled in with the conversation list.
void MISMessageViewController::didSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) {}
