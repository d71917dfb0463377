/*
 * Runs a browser screen around one web view, with a loading bar whose progress is estimated from
 * the loads begun and ended and from the document's readyState. viewDidLoad() builds the views and
 * starts the request; from then on the delegate callbacks drive the screen. The load decision
 * resets the bar for a new top-level page, and start and end callbacks move it. It finishes on a
 * complete top-level page, on a marker URL requested by an injected script, or on a shown failure.
 * A finished load also refreshes the title and the share fields that the page sheet uses.
 */
#include "Campus/MISWebViewController.h"

#include "Campus/MISWebActionSheet.h"
#include "Campus/MISWebLoadingView.h"
#include "Campus/MISWebPageBridge.h"
#include "Core/Utils.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/WeakAction.h"
#include "Shell/UIView+AutoLayout.h"

#include <algorithm>
#include <cctype>

using namespace platform::ui;
using platform::net::URLRequest;

namespace {

// The load listener: once the page's window has loaded, a hidden frame requests the
// completion marker, which the load decision turns into the bar's end.
constexpr const char* kLoadListenerFormat =
    "window.addEventListener('load',function() { var iframe = document.createElement('iframe');"
    "iframe.style.display = 'none';iframe.src = '%@';document.body.appendChild(iframe);}, false);";

// Puts the marker URL into the format's single placeholder. shouldStartLoadWithRequest() compares
// requests with the same constant, so both must go on using it. The format must keep its "%@":
// without it find() gives npos and replace() throws.
std::string loadListenerScript() {
    std::string script = kLoadListenerFormat;
    script.replace(script.find("%@"), 2, kMISCompleteRPCURL);
    return script;
}

constexpr double kBarAnimationDuration = 0.2;
constexpr double kBarHeight = 2.0;

// Ignores case, so "HTTPS:" counts as well; "about:blank" and text without a colon do not.
bool isWebScheme(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    // The lambda takes an unsigned char because tolower() is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

void showNetworkActivity(bool on) { UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(on); }

} // namespace

// ---- Initialisers -----------------------------------------------------------------------------

std::shared_ptr<MISWebViewController> MISWebViewController::create() {
    auto page = platform::ui::create<MISWebViewController>();
    page->setup();
    return page;
}

void MISWebViewController::setup() {
    showActionButton = false;
    setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
}

std::shared_ptr<MISWebViewController> MISWebViewController::initWithURL(const std::string& url) {
    return initWithURL(url, false);
}

std::shared_ptr<MISWebViewController> MISWebViewController::initWithURLString(const std::string& urlString) {
    return initWithURL(urlString);
}

std::shared_ptr<MISWebViewController> MISWebViewController::initWithURLString(const std::string& urlString,
                                                                              bool hasUserInfo) {
    return initWithURL(urlString, hasUserInfo);
}

// The other initialisers that take a URL or its text lead here; those without a hasUserInfo
// argument pass false and so send no session id.
std::shared_ptr<MISWebViewController> MISWebViewController::initWithURL(const std::string& url, bool hasUserInfo) {
    return withRequest<MISWebViewController>(requestWithURL(url, hasUserInfo));
}

std::shared_ptr<MISWebViewController> MISWebViewController::initWithURLRequest(const URLRequest& request) {
    return withRequest<MISWebViewController>(request);
}

// The form may come back without a request, when the token could not be made; viewDidLoad() then
// has nothing to load.
std::shared_ptr<MISWebViewController> MISWebViewController::initWithCheckInURLString(const std::string& urlString) {
    return withRequest<MISWebViewController>(MISWebPageBridge::checkInURLForm(urlString));
}

URLRequest MISWebViewController::requestWithURL(const std::string& url, bool hasUserInfo) {
    return hasUserInfo ? MISWebPageBridge::sidURLForm(url) : MISWebPageBridge::plainRequest(url);
}

// ---- Properties ---------------------------------------------------------------------------------

std::shared_ptr<UINavigationBar> MISWebViewController::navigationBar() const {
    auto nav = navigationController();
    return nav ? nav->navigationBar() : nullptr;
}

// Only records the request: viewDidLoad() is what loads it, so set it before the view is made. An
// equal request is ignored, which leaves url_ where later navigation has moved it.
void MISWebViewController::setRequest(const URLRequest& request) {
    if (request_ && *request_ == request) return;
    request_ = request;
    url_ = request.url;
}

// Gives empty text until viewDidLoad() has made the web view, so callers can compare the answer
// without checking for the view first.
std::string MISWebViewController::evaluate(std::string_view script) {
    return webView_ ? webView_->stringByEvaluatingJavaScriptFromString(std::string(script)) : std::string();
}

// ---- Screen -------------------------------------------------------------------------------------

void MISWebViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    if (specifiedTitle) setTitle(*specifiedTitle);

    webView_ = AutoLayout::autoLayoutWebView();
    webView_->setDelegate(sharedAs<UIWebViewDelegate>(this));
    webView_->setBackgroundColor(UIColor::clearColor());
    webView_->setScalesPageToFit(true);
    webView_->setContentMode(UIViewContentMode::Redraw);
    webView_->setOpaque(true);
    view()->addSubview(webView_);
    // The key must match the name in brackets in both format strings below, which pin the web view
    // to all four edges.
    const std::map<std::string, std::shared_ptr<UIView>> views{{"webView", webView_}};
    NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|[webView]|", 0, {}, views));
    NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:|[webView]|", 0, {}, views));

    // Not added to the view yet; startLoadProgress() inserts it when a load begins. Its top
    // follows the scroll view's inset, so that it sits where the visible page starts.
    loadingBarView_ = MISWebLoadingView::initWithFrame(
        CGRect{{0, webView_->scrollView()->contentInset().top}, {view()->bounds().width(), kBarHeight}});
    loadingBarView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    loadingBarView_->setBackgroundColor(UIColor::rgb(0, 110, 255, 1.0));

    // Comes after the delegate and the bar are in place, because the callbacks of this load use
    // both. A screen without a request stays blank.
    if (request_) webView_->loadRequest(*request_);
    refreshButtonsState();
}

std::shared_ptr<UIBarButtonItem> MISWebViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonDetail",
                                               "NavigationAndTabBar.bundle/NavigationButtonDetailHL",
                                               weakAction(this, &MISWebViewController::tapMore));
    item->setAccessibilityLabel("更多");
    return item;
}

void MISWebViewController::viewDidDisappear(bool animated) {
    MISViewController::viewDidDisappear(animated);
    // The indicator belongs to the whole application, so it would go on spinning if the screen
    // went away in the middle of a load.
    showNetworkActivity(false);
}

std::shared_ptr<UIButton> MISWebViewController::webBackButton() {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRect{{0, 0}, {60, 30}});
    button->setImage(UIImage::imageNamed("NavigationAndTabBar.bundle/NavigationButtonWebBack"), UIControlStateNormal);
    button->setTitle("返回", UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    return button;
}

// Back steps through the page's history while there is any, and otherwise calls the screen's own
// goBack(). The choice is fixed when the button is made, so this runs again whenever a load starts
// or ends.
void MISWebViewController::refreshButtonsState() {
    // A fresh button each time carries exactly one action; adding a target to the old one would
    // leave its earlier action in force too.
    auto button = webBackButton();
    if (webView_ && webView_->canGoBack()) {
        std::weak_ptr<UIWebView> web = webView_;
        button->addTarget(
            [web] {
                if (auto w = web.lock()) w->goBack();
            },
            UIControlEventTouchUpInside);
    } else {
        button->addTarget(weakAction(this, &MISWebViewController::goBack), UIControlEventTouchUpInside);
    }
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(button));
}

// ---- Page bridge --------------------------------------------------------------------------------

void MISWebViewController::tapMore() {
    // The share row needs a signed-in user and a non-empty share URL. Until parseShareInfo() or
    // setShareInfo() has supplied one, the sheet shows the actions alone.
    const bool share = MISWebPageBridge::isSignedIn() && shareURLString_ && !shareURLString_->empty();
    showPageSheet(share ? MISWebActionSheetStyleShare : MISWebActionSheetStylePlain);
}

// These values last until the next finished load, when parseShareInfo() overwrites all three.
void MISWebViewController::setShareInfo(std::optional<std::string> title, std::optional<std::string> url,
                                        std::optional<std::string> description) {
    shareTitle_ = std::move(title);
    shareURLString_ = std::move(url);
    shareDescription_ = std::move(description);
}

void MISWebViewController::showPageSheet(int64_t style) {
    auto sheet = MISWebActionSheet::initWithStyle(style);
    std::weak_ptr<MISWebViewController> weak = std::static_pointer_cast<MISWebViewController>(shared_from_this());
    sheet->setActionBlock([weak](int64_t type) {
        auto self = weak.lock();
        if (!self) return;
        switch (type) {
        case MISWebActionSheetItemTypeWXSession: self->shareToWXSession(); break;
        case MISWebActionSheetItemTypeWXTimeLine: self->shareToWXTimeLine(); break;
        case MISWebActionSheetItemTypeRefresh:
            if (self->webView_) self->webView_->reload();
            break;
        case MISWebActionSheetItemTypeBack:
            if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
            break;
        default: break; // the class circle is offered by no sheet of the browser
        }
    });
    sheet->show();
}

// An answer that is no JSON object clears all three fields, so the next sheet has no share row.
void MISWebViewController::parseShareInfo() {
    const auto info = MISWebPageBridge::shareInfoFromShareToWeChatAnswer(evaluate(MISWebPageBridge::kShareToWeChatScript));
    shareTitle_ = info.title;
    shareURLString_ = info.url;
    shareDescription_ = info.desp;
}

void MISWebViewController::shareToWXSession() {
    shareToWXSessionTitle(shareTitle_.value_or(""), shareURLString_.value_or(""), shareDescription_.value_or(""));
}

void MISWebViewController::shareToWXTimeLine() {
    shareToWXTimeLineTitle(shareTitle_.value_or(""), shareURLString_.value_or(""), shareDescription_.value_or(""));
}

// ---- Load decision and progress ------------------------------------------------------------------

bool MISWebViewController::shouldStartLoadWithRequest(UIWebView& webView, const URLRequest& request,
                                                      UIWebViewNavigationType navigationType) {
    // The marker is a signal and not a page: it ends the bar, and the false answer keeps the
    // hidden frame from loading it.
    if (request.url == kMISCompleteRPCURL) {
        finishLoadProgress();
        return false;
    }
    // A jump inside the page on show, such as from "page" to "page#part": the text before the "#"
    // equals the current URL. The document stays, so the bar must not start over.
    bool isFragmentJump = false;
    if (const size_t hash = request.url.find('#'); hash != std::string::npos) {
        const std::string withoutFragment = request.url.substr(0, hash);
        isFragmentJump = webView.request() && withoutFragment == webView.request()->url;
    }
    // A frame's request names the surrounding page as its main document, so the two URLs differ
    // and the frame does not restart the bar.
    const bool isTopLevelNavigation = request.mainDocumentURL == request.url;
    if (navigationType != UIWebViewNavigationType::BackForward && isTopLevelNavigation && isWebScheme(request.url) &&
        !isFragmentJump) {
        // Noted for handleLoadRequestCompletion(), which finishes the bar only if the web view's
        // page has this URL. Back and forward moves, frames, fragment jumps and other schemes
        // leave it, and the progress, untouched.
        url_ = request.url;
        resetLoadProgress();
    }
    return true;
}

void MISWebViewController::webViewDidStartLoad(UIWebView&) {
    hideLoadFailure();
    auto& state = loadingProgressState_;
    // loadingCount is the number of loads now running and maxLoadCount its peak since the last
    // reset; incrementLoadProgress() divides the one by the other.
    state.loadingCount++;
    state.maxLoadCount = std::max(state.maxLoadCount, state.loadingCount);
    startLoadProgress();
    refreshButtonsState();
}

void MISWebViewController::webViewDidFinishLoad(UIWebView&) {
    handleLoadRequestCompletion();
    refreshButtonsState();
    // Must follow the completion handling above, which can set the page's own title; a specified
    // title wins because it is set last.
    setTitle(specifiedTitle ? *specifiedTitle : evaluate(MISWebPageBridge::kTitleScript));
    parseShareInfo();
}

void MISWebViewController::didFailLoadWithError(UIWebView&, const platform::NSError& error) {
    // Stands before the early returns because a cancelled or partly failed load has ended too, and
    // must be taken off the count that webViewDidStartLoad() raised.
    handleLoadRequestCompletion();
    refreshButtonsState();
    // A load replaced by another, or stopped, is no failure of the page; nor is a frame
    // of a page whose document came.
    if (error.code == platform::NSURLErrorCancelled) return;
    if (evaluate(MISWebPageBridge::kReadyStateScript) != "loading") return;
    showLoadFailure();
}

void MISWebViewController::showLoadFailure() {
    // The load is over: the bar ends and the status bar's spinner stops.
    finishLoadProgress();
    // Must come after finishLoadProgress(), which sets the title from the page and would otherwise
    // replace this one.
    setTitle(specifiedTitle ? *specifiedTitle : std::string(kLoadFailedTitle));
    if (!loadFailureLabel_) {
        loadFailureLabel_ = UILabel::create();
        loadFailureLabel_->setText(kLoadFailedText);
        loadFailureLabel_->setTextAlignment(NSTextAlignment::Center);
        loadFailureLabel_->setNumberOfLines(0);
        loadFailureLabel_->setFont(UIFont::systemFontOfSize(15));
        loadFailureLabel_->setTextColor(UIColor::rgb(153, 153, 153));
    }
    const CGRect bounds = view()->bounds();
    // Centres a label 80 points high by starting it 40 above the middle: in a 375 × 600 view it
    // gets x 20, y 260 and width 335. The two max() calls keep a very small view from giving a
    // negative position or width.
    loadFailureLabel_->setFrame(CGRect{{20, std::max(0.0, bounds.height() / 2 - 40)}, {std::max(0.0, bounds.width() - 40), 80}});
    loadFailureLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                           UIViewAutoresizingFlexibleBottomMargin);
    view()->addSubview(loadFailureLabel_);
}

void MISWebViewController::hideLoadFailure() {
    if (loadFailureLabel_) loadFailureLabel_->removeFromSuperview();
}

void MISWebViewController::startLoadProgress() {
    // Lets the first load of a page start the bar; later ones find the progress at 0.1 or more and
    // leave it alone, so frames do not pull the bar back.
    if (loadingProgressState_.loadingProgress >= 0.1 || !loadingBarView_) return;
    const double width = view()->bounds().width();
    // Places the bar's right edge at x = 0, wholly off the left side, from where
    // setLoadingProgress(0.1) slides it in.
    loadingBarView_->setFrame(CGRect{{-width, webView_->scrollView()->contentInset().top},
                                     {width, loadingBarView_->frame().height()}});
    // Undoes the fade that ended the previous page's bar.
    loadingBarView_->setAlpha(1.0);
    // On top of the page; the bar of a navigation controller lies outside this view, so
    // the bar goes to the front.
    view()->insertSubviewAboveSubview(loadingBarView_, navigationBar());
    setLoadingProgress(0.1);
    showNetworkActivity(true);
}

void MISWebViewController::handleLoadRequestCompletion() {
    auto& state = loadingProgressState_;
    // A load that began before the last reset ends uncounted.
    state.loadingCount = std::max<int64_t>(0, state.loadingCount - 1);
    // Uses the count just lowered, so the step depends on the loads that are still running.
    incrementLoadProgress();

    const std::string readyState = evaluate(MISWebPageBridge::kReadyStateScript);
    // At "interactive" the document is parsed while images and frames may still be loading, so a
    // listener is left in the page to report the real end.
    if (readyState == "interactive") {
        // Raises the bar's ceiling from 0.5 to 0.9. The step for this load has already been made
        // above, so the new ceiling counts from the next one.
        state.interactive = true;
        evaluate(loadListenerScript());
        setTitle(evaluate(MISWebPageBridge::kTitleScript));
        if (disableContextualPopupMenu) evaluate(MISWebPageBridge::kDisableCalloutScript);
    }
    const bool isTopLevelPage = url_ && webView_ && webView_->request() && *url_ == webView_->request()->url;
    if (readyState == "complete" && isTopLevelPage) finishLoadProgress();
}

void MISWebViewController::incrementLoadProgress() {
    const auto& state = loadingProgressState_;
    // No load counted since the last reset: no share of running loads to move by.
    if (state.maxLoadCount <= 0) return;
    float progress = static_cast<float>(state.loadingProgress);
    const float maxProgress = state.interactive ? 0.9f : 0.5f;
    // With two loads at the peak and one left, the share is 0.5: from 0.1 towards 0.5 the bar
    // moves by 0.4 × 0.5 to 0.3. When the last load ends the share is 0 and the bar stays put, so
    // only finishLoadProgress() can fill it.
    const float remainPercent = static_cast<float>(state.loadingCount) / static_cast<float>(state.maxLoadCount);
    // Turns negative when the progress already exceeds the ceiling; setLoadingProgress() then
    // drops the lower value.
    const float increment = (maxProgress - progress) * remainPercent;
    progress = std::min(progress + increment, maxProgress);
    setLoadingProgress(progress);
}

// Can run more than once for a page, for instance from a complete document and again from the
// marker. The second 1.0 is no advance, so setLoadingProgress() ignores it and the bar does not
// animate again.
void MISWebViewController::finishLoadProgress() {
    showNetworkActivity(false);
    refreshButtonsState();
    setLoadingProgress(1.0);
    setTitle(evaluate(MISWebPageBridge::kTitleScript));
}

void MISWebViewController::resetLoadProgress() {
    loadingProgressState_ = LoadingProgressState{};
    // Clearing the state does not move the view; this call sends the bar back off the left edge.
    setLoadingProgress(0.0);
}

void MISWebViewController::setLoadingProgress(double progress) {
    // The bar moves only forward, except for the exact 0 of a reset. Written as a negated test, it
    // turns away NaN as well.
    if (!(progress > loadingProgressState_.loadingProgress || progress == 0)) return;
    loadingProgressState_.loadingProgress = progress;
    // The progress is already stored by now, so the bookkeeping stays right even before the bar
    // exists.
    if (!loadingBarView_) return;
    // The blocks capture this copy and not the screen, so a running animation keeps only the bar
    // alive.
    auto bar = loadingBarView_;
    CGRect frame = bar->frame();
    // The bar keeps its full width and slides: in a view 320 wide, progress 0.5 gives x = 160 −
    // 320 = −160, so its right half covers the left half of the view.
    frame.origin.x = view()->bounds().width() * progress - frame.width();
    UIView::animateWithDuration(
        kBarAnimationDuration, 0, UIViewAnimationOptionCurveEaseOut, [bar, frame] { bar->setFrame(frame); },
        [bar, progress](bool) {
            // Only a finished load gets here, as the steps in between stop at 0.9; the full bar
            // then fades out until startLoadProgress() makes it opaque again.
            if (progress >= 0.9999999)
                UIView::animateWithDuration(kBarAnimationDuration, 0, UIViewAnimationOptionCurveEaseInOut,
                                            [bar] { bar->setAlpha(0); });
        });
}
