/*
 * Shows how the page departs from its web tab base: the request is built and loaded once in
 * viewDidLoad, and tapped links go to a pushed browser while the page itself stays where it is.
 */
#include "Campus/MISGrowViewController.h"

#include "Campus/MISWebPageBridge.h"
#include "Campus/MISWebViewController.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<MISGrowViewController> MISGrowViewController::create() {
    auto page = platform::ui::create<MISGrowViewController>();
    page->setTitle("发现");
    return page;
}

void MISGrowViewController::viewDidLoad() {
    // Calls MISViewController directly, passing over MISWebTabViewController, so any set-up that
    // class has of its own does not run here.
    MISViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::rgb(247, 247, 247, 1));
    webView()->loadRequest(startPageRequest());
}

// Passes over the web tab class in the same way; going through it could bring back loading at each
// appearance.
void MISGrowViewController::viewDidAppear(bool animated) { MISViewController::viewDidAppear(animated); }

platform::net::URLRequest MISGrowViewController::startPageRequest() {
    auto setting = MISSetting::sharedSetting();
    std::string url = setting->appURL;
    // The suffix needs both conditions: added to an empty appURL, it would leave a bare path as
    // the address.
    if (setting->userId > 0 && !url.empty()) url += "/sid/" + MISWebPageBridge::basicToken();
    return MISWebPageBridge::plainRequest(url);
}

std::shared_ptr<UIBarButtonItem> MISGrowViewController::leftBarButtonItem() {
    if (!isVisitorLogin) return nullptr;
    return Utils::backItemWith(weakAction(this, &MISGrowViewController::backToLoginView));
}

bool MISGrowViewController::shouldStartLoadWithRequest(UIWebView&, const platform::net::URLRequest& request,
                                                       UIWebViewNavigationType navigationType) {
    if (navigationType != UIWebViewNavigationType::LinkClicked) return true;
    auto browser = MISWebViewController::initWithURLRequest(request);
    browser->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(browser, true);
    return false;
}
