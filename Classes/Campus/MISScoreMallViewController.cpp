/*
 * Runs the mall's web page and carries a payment from the page to WeChat and back. Navigations
 * pass through shouldStartLoadWithRequest, where tapped links are taken out first and the rest go
 * to payHandOff_. That member also holds the order's state until the notification registered in
 * create arrives and wxPayStateNotify asks it for a result page. Each finished load renews the
 * back button and reads the share fields that showBottomShareView depends on.
 */
#include "Campus/MISScoreMallViewController.h"

#include "Campus/MISWebActionSheet.h"
#include "Campus/MISWebPageBridge.h"
#include "Campus/MISWebViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Core/WXApiManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/sdk/WXApiObject.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

// Registration waits until the object is held by a shared pointer, which weakAction is given here;
// a constructor has none yet. A mall made in another way would not hear of pay results.
std::shared_ptr<MISScoreMallViewController> MISScoreMallViewController::create() {
    auto mall = platform::ui::create<MISScoreMallViewController>();
    platform::NotificationCenter::defaultCenter().addObserver(
        mall.get(), MISWXPayStateNotify, weakAction(mall, &MISScoreMallViewController::wxPayStateNotify));
    return mall;
}

// The centre knows the observer by its raw address, so the entry must go before that address
// becomes invalid.
MISScoreMallViewController::~MISScoreMallViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

platform::net::URLRequest MISScoreMallViewController::startPageRequest() {
    return MISWebPageBridge::tabURLForm(MISConfig::httpServerURL(MISConfig::HttpServer::EduCloudWeb) +
                                        "/productShow/getPudcts");
}

std::string_view MISScoreMallViewController::appearanceEvent() const { return MISUMEventResource; }

std::shared_ptr<UIBarButtonItem> MISScoreMallViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonDetail",
                                               "NavigationAndTabBar.bundle/NavigationButtonDetailHL",
                                               weakAction(this, &MISScoreMallViewController::showBottomShareView));
    item->setAccessibilityLabel("分享");
    return item;
}

void MISScoreMallViewController::refreshButtonsState() {
    auto button = MISWebViewController::webBackButton();
    std::weak_ptr<MISScoreMallViewController> weak = std::static_pointer_cast<MISScoreMallViewController>(shared_from_this());
    // Whether the page can go back is asked at the tap, not when the button is made, so moves
    // within the page since the last load count too.
    button->addTarget(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (self->webView()->canGoBack())
                self->webView()->goBack();
            else
                self->goBack();
        },
        UIControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(button));
}

void MISScoreMallViewController::showBottomShareView() {
    showShareSheet(shareURLString.empty() ? MISWebActionSheetStylePlain : MISWebActionSheetStyleShare);
}

bool MISScoreMallViewController::shouldStartLoadWithRequest(UIWebView&, const platform::net::URLRequest& request,
                                                            UIWebViewNavigationType navigationType) {
    // True means the link has been opened elsewhere, so this web view must not load it as well,
    // and the pay hand-off does not see it.
    if (opensTappedLink(request, navigationType)) return false;
    return handOffWXPayWithRequest(request);
}

bool MISScoreMallViewController::handOffWXPayWithRequest(const platform::net::URLRequest& request) {
    return payHandOff_.allowsLoad(request.url, *this);
}

// The scene is worked out from the hand-off's state when the result arrives. Without a result URL
// the page on screen stays.
void MISScoreMallViewController::wxPayStateNotify(const platform::Notification& notification) {
    const int64_t scene = payHandOff_.isScoreMall ? MISWXPaySceneTypeMall : MISWXPaySceneTypeGeneral;
    if (auto url = payHandOff_.takeResultURL(scene, notification))
        webView()->loadRequest(MISWebPageBridge::plainRequest(*url));
}

void MISScoreMallViewController::webViewDidFinishLoad(UIWebView& webView) {
    MISWebTabViewController::webViewDidFinishLoad(webView);
    refreshButtonsState();
    getshareInfo();
}
