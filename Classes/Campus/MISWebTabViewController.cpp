/*
 * Runs one lazily made web view as a page of its own: each appearance logs an event, empties the
 * shared URL cache and loads the start page the subclass names. The delegate callbacks put the
 * wait overlay on the web view and take it off again. getshareInfo() copies the page's title and
 * share fields into the screen, and the share sheet's block uses those fields as they stand when
 * an item is tapped, so they should be refreshed once a page has loaded.
 */
#include "Campus/MISWebTabViewController.h"

#include "Campus/MISWXWebViewController.h"
#include "Campus/MISWebActionSheet.h"
#include "Campus/MISWebPageBridge.h"
#include "Core/AppDelegate.h"
#include "Core/Utils.h"
#include "Platform/net/URLCache.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<UIWebView> MISWebTabViewController::webView() {
    if (!webView_) {
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        // On a 375 × 667 screen with the default bottom bar the height is 667 − 20 − 44 − 49 =
        // 554. bottomBarHeight() is virtual and the size is fixed at first use, so this must not
        // run before the subclass is fully constructed.
        webView_ = UIWebView::initWithFrame(CGRect{{0, 0}, {screen.width, screen.height - 20 - 44 - bottomBarHeight()}});
        webView_->setDelegate(sharedAs<UIWebViewDelegate>(this));
    }
    return webView_;
}

void MISWebTabViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::rgb(247, 247, 247, 1));
    view()->addSubview(webView());
}

void MISWebTabViewController::viewDidAppear(bool animated) {
    platform::sdk::Analytics::event(std::string(appearanceEvent()));
    MISViewController::viewDidAppear(animated);
    // Emptied before the request goes out, so that the start page is not answered from an earlier
    // response.
    platform::net::URLCache::sharedURLCache()->removeAllCachedResponses();
    // Also runs on the return from a pushed screen, so the page always starts over and does not
    // keep the place the user had reached.
    webView()->loadRequest(startPageRequest());
}

std::shared_ptr<UIBarButtonItem> MISWebTabViewController::leftBarButtonItem() {
    if (MISWebPageBridge::isSignedIn()) return nullptr;
    return Utils::backItemWith(weakAction(this, &MISWebTabViewController::backToLoginView));
}

void MISWebTabViewController::backToLoginView() {
    // The cast gives null for any other kind of application delegate, and the tap then does
    // nothing.
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadLoginPage();
}

std::shared_ptr<UIBarButtonItem> MISWebTabViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonRefresh",
                                               "NavigationAndTabBar.bundle/NavigationButtonRefreshHL",
                                               weakAction(this, &MISWebTabViewController::reloadWebView));
    item->setAccessibilityLabel("刷新");
    return item;
}

void MISWebTabViewController::reloadWebView() {
    if (webView()->isLoading())
        webView()->stopLoading();
    else
        webView()->reload();
}

void MISWebTabViewController::showBottomShareView() { showShareSheet(MISWebActionSheetStyleShare); }

void MISWebTabViewController::showShareSheet(int64_t style) {
    auto sheet = MISWebActionSheet::initWithStyle(style);
    std::weak_ptr<MISWebTabViewController> weak = std::static_pointer_cast<MISWebTabViewController>(shared_from_this());
    // The sheet lives in the key window and holds this block, so the screen is captured weakly: it
    // can go while the sheet is open, and a tap then has no effect.
    sheet->setActionBlock([weak](int64_t type) {
        auto self = weak.lock();
        if (!self) return;
        switch (type) {
        case MISWebActionSheetItemTypeWXSession:
            self->shareToWXSessionTitle(self->shareTitle, self->shareURLString, self->shareDesp);
            break;
        case MISWebActionSheetItemTypeWXTimeLine:
            self->shareToWXTimeLineTitle(self->shareTitle, self->shareURLString, self->shareDesp);
            break;
        case MISWebActionSheetItemTypeRefresh: self->webView()->reload(); break;
        case MISWebActionSheetItemTypeBack:
            if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
            break;
        // A class circle item has no action here; its tap only closes the sheet.
        default: break;
        }
    });
    sheet->show();
}

// Both scripts run in the page and are answered at once, so call this when the page has loaded.
void MISWebTabViewController::getshareInfo() {
    setTitle(webView()->stringByEvaluatingJavaScriptFromString(std::string(MISWebPageBridge::kTitleScript)));
    const auto info = MISWebPageBridge::shareInfoFromShareInfoAnswer(
        webView()->stringByEvaluatingJavaScriptFromString(std::string(MISWebPageBridge::kShareInfoScript)));
    // The three fields are replaced together, so a page that offers nothing clears what the page
    // before it offered.
    shareTitle = info.title.value_or("");
    shareURLString = info.url.value_or("");
    shareDesp = info.desp.value_or("");
    // Asked for last, so that an override of rightBarButtonItem() can go by the new title and
    // share fields.
    navigationItem()->setRightBarButtonItem(rightBarButtonItem());
}

bool MISWebTabViewController::opensTappedLink(const platform::net::URLRequest& request, UIWebViewNavigationType type) {
    if (type != UIWebViewNavigationType::LinkClicked) return false;
    auto browser = MISWXWebViewController::initWithShareURLRequest(request);
    // Must be set before the push, because the navigation controller reads it while pushing.
    browser->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(browser, true);
    // True even without a navigation controller: the answer says that this was a tapped link, not
    // that a browser opened.
    return true;
}

void MISWebTabViewController::webViewDidStartLoad(UIWebView&) { Utils::showWaitInView(webView()); }

void MISWebTabViewController::webViewDidFinishLoad(UIWebView&) { Utils::hideWaitInView(webView()); }

void MISWebTabViewController::didFailLoadWithError(UIWebView&, const platform::NSError&) {
    // Needed here as well, since a failed load brings no finish callback and the overlay would
    // stay on the page.
    Utils::hideWaitInView(webView());
}
