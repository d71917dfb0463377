/*
 * Decides for each request whether the browser loads it, opens an app's detail page or hands a
 * payment to WeChat. The open-app marker is tested first, and what remains goes to the pay
 * hand-off, whose stored state later supplies the result page. Load callbacks drive the navigation
 * bar: the right item is removed at the start and chosen at the end from the page's answer to a
 * script. Work that finishes later holds the browser weakly, so a closed browser is left alone.
 */
#include "Campus/MISWXWebViewController.h"

#include "Campus/MISAppDetailViewController.h"
#include "Campus/MISWebActionSheet.h"
#include "Campus/MISWebPageBridge.h"
#include "Core/AppDelegate.h"
#include "Core/MISAppDetailModel.h"
#include "Core/MISConfig.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISJSON.h"
#include "Core/MISSetting.h"
#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Core/WXApiManager.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Platform/NotificationCenter.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/sdk/WXApiObject.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/WeakAction.h"
#include "Shell/MISHUD.h"
#include "Shell/MISNavigationViewController.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

using namespace platform::ui;
using platform::net::URLRequest;

namespace {

// Returns the marker's offset in the original text, ignoring case, so callers can cut the payload
// out of the URL unchanged.
size_t findOpenAppMarker(std::string_view text) {
    const std::string_view marker = MISWXWebViewController::kOpenAppMarker;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    auto it = std::search(text.begin(), text.end(), marker.begin(), marker.end(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

} // namespace

std::shared_ptr<MISWXWebViewController> MISWXWebViewController::initWithShareURLRequest(const URLRequest& request) {
    auto browser = withRequest<MISWXWebViewController>(request);
    registerForPayResults(browser);
    return browser;
}

std::shared_ptr<MISWXWebViewController> MISWXWebViewController::initWithURL(const std::string& url, bool hasUserInfo) {
    auto browser = withRequest<MISWXWebViewController>(requestWithURL(url, hasUserInfo));
    registerForPayResults(browser);
    return browser;
}

// Both initialisers come through here after the browser exists, since the weak action needs its
// shared pointer. The destructor removes the observer by the same raw address.
void MISWXWebViewController::registerForPayResults(const std::shared_ptr<MISWXWebViewController>& browser) {
    platform::NotificationCenter::defaultCenter().addObserver(browser.get(), MISWXPayStateNotify,
                                                              weakAction(browser, &MISWXWebViewController::wxPayStateNotify));
}

MISWXWebViewController::~MISWXWebViewController() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// ---- Screen ---------------------------------------------------------------------------------------

void MISWXWebViewController::goBack() {
    if (!isSplash_) {
        MISWebViewController::goBack();
        return;
    }
    // Holding a reference until this method returns keeps the object alive while the dismissal is
    // still being started.
    auto keep = shared_from_this(); // the dismissal lets go of the browser
    // The block is copied so that the completion does not touch the browser, which may be gone by
    // then.
    auto block = callBackBlock_;
    // The callback runs before loadPages, so whatever it changes is in place for the start-page
    // decision. Without a callback neither step happens.
    dismissViewControllerAnimated(false, [block] {
        if (!block) return;
        block();
        if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadPages();
    });
}

std::shared_ptr<UIBarButtonItem> MISWXWebViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonDetail",
                                               "NavigationAndTabBar.bundle/NavigationButtonDetailHL",
                                               weakAction(this, &MISWXWebViewController::showBottomShareView));
    item->setAccessibilityLabel("分享");
    return item;
}

// Works by running scripts in the page, so it is called once loading has finished. The raw answer
// is kept beside the parsed info because the button depends on whether the page answered at all,
// not on which fields were filled.
void MISWXWebViewController::getshareInfo() {
    setTitle(evaluate(MISWebPageBridge::kTitleScript));
    const std::string answer = evaluate(MISWebPageBridge::kShareInfoScript);
    const auto info = MISWebPageBridge::shareInfoFromShareInfoAnswer(answer);
    setShareInfo(info.title, info.url, info.desp);
    // The base version is named explicitly; an unqualified call would reach the override and give
    // the share button in both cases.
    navigationItem()->setRightBarButtonItem(answer.empty() ? MISWebViewController::rightBarButtonItem()
                                                           : rightBarButtonItem());
}

void MISWXWebViewController::showBottomShareView() { showPageSheet(MISWebActionSheetStyleShare); }

// ---- Load decision --------------------------------------------------------------------------------

std::optional<std::string> MISWXWebViewController::openAppIdFromURL(const std::string& url) {
    // Everything after the marker up to the end of the URL is taken as cipher text. Each later
    // step can fail on its own, and every failure gives nullopt, so a caller has one case to
    // handle.
    const size_t at = findOpenAppMarker(url);
    if (at == std::string_view::npos) return std::nullopt;
    const auto plain = Utils::webSafeAES256DecryptWithCipherText(url.substr(at + kOpenAppMarker.size()),
                                                                 MISConfig::kWebPageAESKey, MISConfig::kWebPageAESKey);
    if (!plain) return std::nullopt;
    const auto payload = MISJSON::JSONValue(*plain);
    // Valid JSON may also be an array or a number, so the type is checked before a key is looked
    // up.
    if (!payload.is_object()) return std::nullopt;
    std::string appId = Utils::stringValueFromObj(payload, "appId");
    if (appId.empty()) return std::nullopt;
    return appId;
}

bool MISWXWebViewController::shouldStartLoadWithRequest(UIWebView&, const URLRequest& request, UIWebViewNavigationType) {
    // The marker alone decides that the link is refused; decryption only decides whether a detail
    // page is requested. A URL holding both markers is therefore never treated as a payment.
    if (findOpenAppMarker(request.url) != std::string_view::npos) {
        // A link that does not carry an app is refused too: it is no page to show.
        if (auto appId = openAppIdFromURL(request.url)) openAppDetail(*appId);
        return false;
    }
    return handOffWXPayWithRequest(request);
}

// Fetches the record asynchronously and returns at once, so the current page stays visible until
// the reply arrives. Both callbacks lock the weak pointer first and do nothing if the browser has
// gone.
void MISWXWebViewController::openAppDetail(const std::string& appId) {
    // Without a selected identity the request is still made, with an empty user id.
    auto identity = MISSetting::sharedSetting()->mutiIdentifyModel;
    const std::string zuqId = identity ? TolerantValue::stringValue(identity->zuq_userId.get()) : std::string();
    std::weak_ptr<MISWXWebViewController> weak = std::static_pointer_cast<MISWXWebViewController>(shared_from_this());
    MISHttpEngine::getAppDetailWithAppId(
        appId, zuqId,
        [weak, appId](const std::string& data) {
            auto self = weak.lock();
            if (!self) return;
            const auto reply = MISJSON::JSONValue(data);
            // No record of the app (the server's error object, an error page): there is
            // no page to present, and an empty one would only ask for no app.
            if (!MISAppDetailModel::holdsRecordOfApp(reply, appId)) {
                MISHUD::showErrorMessage(*self, kAppDetailFailedText);
                return;
            }
            // Built only after the reply was found to hold a record of the requested id, so the
            // model never starts from an error object.
            auto detail = MISAppDetailViewController::initWithAppDetailModel(MISAppDetailModel::initWithObj(reply));
            detail->setHidesBottomBarWhenPushed(true);
            // A fresh weak reference for the completion, so that the presentation does not keep
            // the browser alive.
            std::weak_ptr<MISWXWebViewController> browser = self;
            // The stack is popped in the completion, once the detail page covers it. Closing the
            // detail page then shows the stack's root instead of the page with the link.
            self->presentViewController(MISNavigationViewController::initWithRootViewController(detail), true, [browser] {
                auto b = browser.lock();
                if (!b) return;
                if (auto stack = b->navigationController()) stack->popToRootViewControllerAnimated(true);
            });
        },
        [weak](const platform::net::HTTPError&) {
            // The link is not followed; the page stays and says so.
            if (auto self = weak.lock()) MISHUD::showErrorMessage(*self, kAppDetailFailedText);
        });
}

bool MISWXWebViewController::handOffWXPayWithRequest(const URLRequest& request) {
    return payHandOff_.allowsLoad(request.url, *this);
}

void MISWXWebViewController::wxPayStateNotify(const platform::Notification& notification) {
    // Tested before the result is taken, because taking it ends the wait and the address would be
    // lost without a web view to load it.
    if (!webView()) return;
    // The scene was stored by the same allowsLoad call that stored the ids, so address and order
    // belong together.
    if (auto url = payHandOff_.takeResultURL(payHandOff_.wxPaySceneType, notification))
        webView()->loadRequest(MISWebPageBridge::plainRequest(*url));
}

void MISWXWebViewController::webViewDidStartLoad(UIWebView&) {
    // Clears the failure display of an earlier load, so it does not remain over the new page.
    hideLoadFailure();
    navigationItem()->setRightBarButtonItem(nullptr);
}

void MISWXWebViewController::webViewDidFinishLoad(UIWebView&) {
    // The buttons are refreshed before the share script is asked, and getshareInfo then sets the
    // right item that webViewDidStartLoad removed.
    refreshButtonsState();
    getshareInfo();
}
