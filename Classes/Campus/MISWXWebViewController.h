#pragma once
// The web-app browser: the in-app browser for the pages of web apps and campus
// services. Besides the browser's own behaviour it
// - intercepts the open-app link ("zuq_open_app?" and a sealed {"appId": …}): the app's
//   record is fetched and its detail page presented over the browser, whose own stack
//   then goes back to its root; without the app's record nothing is presented and the
//   browser says it failed;
// - intercepts the pay hand-off (MISWXPayHandOff) and loads the web app's pay result
//   page when WeChat reports the outcome;
// - reads the page's share information after each load ("getShareInfo();"): a page
//   that answers gets the share button, any other the browser's "more" button; no
//   right item shows while a page loads;
// - closes itself back into the app's start-up when the splash page opened it.
// It shows no loading bar: its load callbacks replace the browser's.
#include "Campus/MISWXPayHandOff.h"
#include "Campus/MISWebViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
struct Notification;
}

class MISWXWebViewController : public MISWebViewController {
public:
    // The base's initialisers of the same kind, then the pay result registration.
    static std::shared_ptr<MISWXWebViewController> initWithShareURLRequest(const platform::net::URLRequest& request);
    static std::shared_ptr<MISWXWebViewController> initWithURL(const std::string& url, bool hasUserInfo);
    ~MISWXWebViewController() override;

    // The marker of the open-app link.
    static constexpr std::string_view kOpenAppMarker = "zuq_open_app?";
    // The app id sealed in an open-app link's URL text; nullopt when the URL is no
    // open-app link or its payload does not decrypt, parse as a JSON object or hold a
    // non-empty "appId".
    static std::optional<std::string> openAppIdFromURL(const std::string& url);
    // Said when an open-app link's app record cannot be had: the request failed, or the
    // reply holds no record of the app the link names.
    static constexpr const char* kAppDetailFailedText = "获取应用详情失败";

    // ---- Properties ----
    // Set at each pay hand-off from "app_type=1"; nothing reads it here.
    bool isScoreMall() const { return payHandOff_.isScoreMall; }
    // Kept; nothing sets or reads it.
    bool isNutritiousFood = false;
    bool isSplash() const { return isSplash_; }
    void setIsSplash(bool isSplash) { isSplash_ = isSplash; }
    const std::string& wxPrepayid() const { return payHandOff_.wxPrepayid; }
    const std::string& wxOutTradeNO() const { return payHandOff_.wxOutTradeNO; }
    int64_t wxPaySceneType() const { return payHandOff_.wxPaySceneType; }
    // Run when a page opened from the splash page closes.
    void setCallBackBlock(std::function<void()> block) { callBackBlock_ = std::move(block); }
    void setShowActionButton(bool show) { showActionButton = show; }

    // ---- Screen ----
    // From the splash page: dismissed without animation; then, with a block, the block
    // and the start-page decision. Otherwise the base's way back.
    void goBack() override;
    // The share button (showBottomShareView).
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // The page title as the screen title; the share fields from "getShareInfo();"
    // (missing values ""); the share button when the page answered, else "more".
    void getshareInfo();
    // The share sheet: chat and moments shares, reload, back.
    void showBottomShareView();

    // ---- Load decision and pay ----
    // The open-app link (refused; the detail fetched), else handOffWXPayWithRequest.
    bool shouldStartLoadWithRequest(platform::ui::UIWebView& webView, const platform::net::URLRequest& request,
                                    platform::ui::UIWebViewNavigationType navigationType) override;
    // False for a pay hand-off (handled here), true for any other request.
    bool handOffWXPayWithRequest(const platform::net::URLRequest& request);
    // Loads the pay result page of the scene of this browser's waiting hand-off.
    void wxPayStateNotify(const platform::Notification& notification);

    // No right item while the page loads.
    void webViewDidStartLoad(platform::ui::UIWebView& webView) override;
    // The "返回" item, then getshareInfo.
    void webViewDidFinishLoad(platform::ui::UIWebView& webView) override;

private:
    static void registerForPayResults(const std::shared_ptr<MISWXWebViewController>& browser);
    void openAppDetail(const std::string& appId);

    MISWXPayHandOff payHandOff_;
    bool isSplash_ = false;
    std::function<void()> callBackBlock_;
};
