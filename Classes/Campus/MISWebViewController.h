#pragma once
// The in-app browser: one web page in a web view, a thin loading bar that emulates the
// load's progress, a "返回" item that walks back through the page history or closes the
// screen, a "more" item that opens the page sheet (refresh, back to home, WeChat shares
// when signed in and the page offers a link), the page's title as the screen title.
//
// Progress emulation: an allowed top-level http(s) load (not back/forward, not a jump
// within the page) resets the bar; the first started load shows 10 %; each ended load
// moves it towards 50 % (90 % once the document is interactive) by the share of loads
// still running; the injected load listener's request of kMISCompleteRPCURL, or the end
// of a load that leaves the recorded top-level page "complete", takes it to 100 % and
// fades it out. The bar never goes back except to zero. A load that ends after a reset
// (it started before) moves nothing: the count of running loads never drops below zero
// and, with no load counted since the reset, there is no share to move by.
//
// A page that cannot load (its load fails before its document comes, not cancelled) says
// so: the bar ends, the status bar's spinner stops, the title reads kLoadFailedTitle (or
// the fixed title) and kLoadFailedText shows in the middle of the page until a load starts.
//
// Also here, for a toolbar nothing shows: back, forward, reload or stop, done, and the
// action sheet of the page's link (copy it, open it in Safari).
#include "Shell/MISViewController.h"

#include "Platform/net/URLRequest.h"
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIWebView.h"

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class MISWebLoadingView;

namespace platform::ui {
class UIButton;
class UIImage;
class UILabel;
class UINavigationBar;
} // namespace platform::ui

// The completion marker the injected load listener requests when the page's window
// load event fires.
inline constexpr std::string_view kMISCompleteRPCURL = "webviewprogress:///complete";

class MISWebViewController : public MISViewController,
                             public platform::ui::UIWebViewDelegate,
                             public platform::ui::UIActionSheetDelegate {
public:
    struct LoadingProgressState {
        int64_t loadingCount = 0; // loads started minus loads ended (never below 0)
        int64_t maxLoadCount = 0; // the highest loadingCount since the last reset
        bool interactive = false; // the document reached "interactive"
        double loadingProgress = 0;
    };
    // Declared for the toolbar's zooming; nothing uses it.
    struct WebViewState {
        platform::ui::CGSize frameSize, contentSize;
        platform::ui::CGPoint contentOffset;
        double zoomScale = 0, minimumZoomScale = 0, maximumZoomScale = 0, topEdgeInset = 0, bottomEdgeInset = 0;
    };

    static constexpr const char* kLoadFailedTitle = "加载失败";
    static constexpr const char* kLoadFailedText = "加载失败，请稍后再试";

    // ---- Initialisers: none loads before the view does ----
    // No request; setup runs.
    static std::shared_ptr<MISWebViewController> create();
    // The plain request of the URL.
    static std::shared_ptr<MISWebViewController> initWithURL(const std::string& url);
    static std::shared_ptr<MISWebViewController> initWithURLString(const std::string& urlString);
    // With hasUserInfo, the page is requested in the sid URL form.
    static std::shared_ptr<MISWebViewController> initWithURLString(const std::string& urlString, bool hasUserInfo);
    static std::shared_ptr<MISWebViewController> initWithURL(const std::string& url, bool hasUserInfo);
    static std::shared_ptr<MISWebViewController> initWithURLRequest(const platform::net::URLRequest& request);
    // The check-in URL form; no request when the token cannot be written.
    static std::shared_ptr<MISWebViewController> initWithCheckInURLString(const std::string& urlString);

    // The plain request, or the sid URL form with hasUserInfo.
    static platform::net::URLRequest requestWithURL(const std::string& url, bool hasUserInfo);

    // ---- Properties ----
    // The enclosing navigation controller's bar; nil outside one.
    std::shared_ptr<platform::ui::UINavigationBar> navigationBar() const;
    const std::shared_ptr<MISWebLoadingView>& loadingBarView() const { return loadingBarView_; }
    const std::shared_ptr<platform::ui::UIWebView>& webView() const { return webView_; }
    const std::optional<platform::net::URLRequest>& request() const { return request_; }
    // A changed request also becomes the recorded top-level URL.
    void setRequest(const platform::net::URLRequest& request);
    const std::optional<std::string>& url() const { return url_; }
    void setUrl(const std::string& url) { url_ = url; }
    const LoadingProgressState& loadingProgressState() const { return loadingProgressState_; }
    const std::optional<std::string>& shareTitle() const { return shareTitle_; }
    const std::optional<std::string>& shareURLString() const { return shareURLString_; }
    const std::optional<std::string>& shareDescription() const { return shareDescription_; }

    double buttonWidth = 0, buttonSpacing = 0;
    std::shared_ptr<platform::ui::UIImage> reloadIcon, stopIcon;
    std::map<std::string, std::any> buttonThemeAttributes;
    bool showUrlWhileLoading = false;
    // Set by openers; nothing reads it.
    bool showActionButton = false;
    // Every completed load turns the page's long-press callout off.
    bool disableContextualPopupMenu = false;
    // A fixed title that wins over the page's.
    std::optional<std::string> specifiedTitle;
    bool scalesPageToFit = false;
    WebViewState webViewState;

    // ---- Screen ----
    // The base's set-up, the fixed title, the web view over the whole screen, the
    // loading bar (not yet shown), the request's load, the "返回" item.
    void viewDidLoad() override;
    // The "more" item: opens the page sheet.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Hides the network activity indicator; a running load goes on.
    void viewDidDisappear(bool animated) override;
    // A new "返回" item: the web view goes back a page while it can, else goBack closes.
    void refreshButtonsState();
    // The 60 × 30 button of that item: the back arrow and "返回" in white, no action yet.
    static std::shared_ptr<platform::ui::UIButton> webBackButton();

    // ---- Page bridge ----
    void tapMore();
    void parseShareInfo();
    void shareToWXSession();
    void shareToWXTimeLine();

    // ---- Load progress ----
    void resetLoadProgress();
    void startLoadProgress();
    void incrementLoadProgress();
    void finishLoadProgress();
    void setLoadingProgress(double progress);
    void handleLoadRequestCompletion();
    // The page's failure: shown over the page, and hidden again.
    void showLoadFailure();
    void hideLoadFailure();
    // The failure's words while they show; nullptr before the first failure.
    const std::shared_ptr<platform::ui::UILabel>& loadFailureLabel() const { return loadFailureLabel_; }

    // ---- UIWebViewDelegate ----
    bool shouldStartLoadWithRequest(platform::ui::UIWebView& webView, const platform::net::URLRequest& request,
                                    platform::ui::UIWebViewNavigationType navigationType) override;
    void webViewDidStartLoad(platform::ui::UIWebView& webView) override;
    void webViewDidFinishLoad(platform::ui::UIWebView& webView) override;
    void didFailLoadWithError(platform::ui::UIWebView& webView, const platform::NSError& error) override;

    // ---- Toolbar actions and page helpers nothing calls (MISWebViewControllerActions.cpp) ----
    void backButtonTapped();
    void forwardButtonTapped();
    void reloadStopButtonTapped();
    void doneButtonTapped();
    // The sheet of the page's link: "复制链接", "用 Safari 打开", "取消" (no activity
    // sheet, mail or message composer here).
    void actionButtonTapped();
    void clickedButtonAtIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;
    // The document's view inside the web view's scroll view; nil when there is none.
    std::shared_ptr<platform::ui::UIView> webViewContentView() const;
    // The page's viewport fits the device (a fixed scale or the device's width).
    bool webViewPageWidthIsDynamic();
    // The page body's background colour; white when it cannot be read.
    platform::ui::UIColor webViewPageBackgroundColor();

protected:
    // The page sheet in the style: shares of the share fields (0, 1), reload (3), back (4).
    void showPageSheet(int64_t style);
    // The share fields, as a subclass reads them from its page.
    void setShareInfo(std::optional<std::string> title, std::optional<std::string> url,
                      std::optional<std::string> description);
    // The page's answer to the script; "" without a web view.
    std::string evaluate(std::string_view script);

    // A browser of the class with the request (when any); setup does not run.
    template <class T>
    static std::shared_ptr<T> withRequest(const std::optional<platform::net::URLRequest>& request) {
        auto page = platform::ui::create<T>();
        if (request) page->setRequest(*request);
        return page;
    }

private:
    void setup();

    std::shared_ptr<MISWebLoadingView> loadingBarView_;
    std::shared_ptr<platform::ui::UILabel> loadFailureLabel_;
    std::shared_ptr<platform::ui::UIWebView> webView_;
    std::optional<platform::net::URLRequest> request_;
    std::optional<std::string> url_;
    LoadingProgressState loadingProgressState_;
    std::optional<std::string> shareTitle_, shareURLString_, shareDescription_;
};
