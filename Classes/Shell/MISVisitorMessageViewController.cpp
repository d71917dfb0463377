/*
 * Shows a sign-in panel in place of a tab's content for a visitor. The panel is built once by
 * alertView and brought up to date at every appearance from MISSetting, whose segment index is
 * shared by the pages of this class. Control leaves in two ways: the back item clears the visitor
 * state and loads the login page, and the panel, through its delegate, asks for web pages to be
 * pushed.
 */
#include "Shell/MISVisitorMessageViewController.h"

#include "Campus/MISWebViewController.h"
#include "Core/AppDelegate.h"
#include "Core/MISCountdownManager.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"
#include "Shell/MISSegmentControl.h"

using namespace platform::ui;

namespace {
// Status bar, navigation bar and tab bar.
constexpr double kVisitorBarsHeight = 20 + 44 + 49;
} // namespace

std::shared_ptr<MISVisitorMessageViewController> MISVisitorMessageViewController::initWithTitle(
    const std::string& title, int64_t type) {
    auto page = platform::ui::create<MISVisitorMessageViewController>();
    page->setTitle(title);
    // Must be set before the first alertView call, which hands the type to the panel once and then
    // keeps that panel; a later change would not reach it.
    page->type = type;
    return page;
}

void MISVisitorMessageViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    view()->addSubview(alertView());
}

void MISVisitorMessageViewController::viewWillAppear(bool animated) {
    MISViewController::viewWillAppear(animated);
    // Runs at each appearance, not just at load, since the other visitor page may have changed the
    // shared index meanwhile. The segment control and the panel are given the same index so that
    // they agree.
    auto panel = alertView();
    panel->updateUI();
    const int64_t index = MISSetting::sharedSetting()->tempSegmentSelectIndex;
    panel->segmentControl()->setSelectedSegmentIndex(index);
    panel->updateSegmentControlWithIndex(index);
}

std::shared_ptr<UIBarButtonItem> MISVisitorMessageViewController::leftBarButtonItem() {
    return Utils::backItemWith(weakAction(this, &MISVisitorMessageViewController::backToLoginView));
}

void MISVisitorMessageViewController::backToLoginView() {
    auto keep = shared_from_this(); // the page loader replaces the tab page holding this one
    MISSetting::sharedSetting()->clearVisitorCache();
    MISCountdownManager::manager()->stopTaskWithID(MISSignInFlow::kVerifyCodeTaskID);
    // The cast gives null if the application's delegate is another type, and then no page is
    // loaded.
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadLoginPage();
}

void MISVisitorMessageViewController::popWebViewWithURL(const std::string& urlString) {
    auto page = MISWebViewController::initWithURLString(urlString);
    // Set before the push, when the navigation controller looks at it.
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

std::shared_ptr<MISAlertLoginView> MISVisitorMessageViewController::alertView() {
    if (!alertView_) {
        alertView_ = MISAlertLoginView::initWithType(type);
        const CGRect screen = UIScreen::mainScreen()->bounds();
        // The bars take 20 + 44 + 49 = 113, so a screen 568 high leaves the panel 455.
        alertView_->setFrame(CGRect{{0, 0}, {screen.width(), screen.height() - kVisitorBarsHeight}});
        alertView_->setDelegate(std::static_pointer_cast<MISVisitorMessageViewController>(shared_from_this()));
    }
    return alertView_;
}
