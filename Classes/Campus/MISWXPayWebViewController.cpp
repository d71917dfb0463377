/*
 * Runs an in-app browser whose load decision and pay result both go through one MISWXPayHandOff. A
 * hand-off URL is refused and recorded there; the later notification takes the result address from
 * the same object and loads it in the web view.
 */
#include "Campus/MISWXPayWebViewController.h"

#include "Campus/MISWebPageBridge.h"
#include "Core/WXApiManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/sdk/WXApiObject.h"
#include "Platform/ui/WeakAction.h"

using platform::net::URLRequest;

std::shared_ptr<MISWXPayWebViewController> MISWXPayWebViewController::initWithWXPayURLString(
    const std::string& urlString) {
    return withRequest<MISWXPayWebViewController>(URLRequest::requestWithURL(urlString));
}

std::shared_ptr<MISWXPayWebViewController> MISWXPayWebViewController::initWithWXPayURLRequest(
    const URLRequest& request) {
    auto browser = withRequest<MISWXPayWebViewController>(request);
    // Registration follows construction because the weak action is made from the finished shared
    // pointer. The raw pointer is the observer identity that the destructor removes.
    platform::NotificationCenter::defaultCenter().addObserver(
        browser.get(), MISWXPayStateNotify,
        platform::ui::weakAction(browser, &MISWXPayWebViewController::wxPayStateNotify));
    return browser;
}

MISWXPayWebViewController::~MISWXPayWebViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

bool MISWXPayWebViewController::shouldStartLoadWithRequest(platform::ui::UIWebView&, const URLRequest& request,
                                                           platform::ui::UIWebViewNavigationType) {
    return handOffWXPayWithRequest(request);
}

bool MISWXPayWebViewController::handOffWXPayWithRequest(const URLRequest& request) {
    return payHandOff_.allowsLoad(request.url, *this);
}

void MISWXPayWebViewController::wxPayStateNotify(const platform::Notification& notification) {
    // Only the mall flag counts here, so a meal payment gets the general result page.
    const int64_t scene = payHandOff_.isScoreMall ? MISWXPaySceneTypeMall : MISWXPaySceneTypeGeneral;
    // Checked before takeResultURL, which ends the wait: without a web view the result is not used
    // up.
    if (!webView()) return;
    if (auto url = payHandOff_.takeResultURL(scene, notification))
        webView()->loadRequest(MISWebPageBridge::plainRequest(*url));
}
