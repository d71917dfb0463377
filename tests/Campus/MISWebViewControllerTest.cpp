// The in-app browser on scripted pages: the loading bar's emulated progress, the load
// decision, the "返回" item, the title and the network activity indicator.
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Campus/MISWebLoadingView.h"
#include "Campus/MISWebViewController.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UIWebView.h"
#include "Platform/ui/WebPages.h"
#include "Shell/MISNavigationViewController.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace platform::ui;
using testsupport::Pixel;
using testsupport::pixelAt;

namespace {

constexpr const char* kBrowserPage = "http://pages.test/a";
constexpr const char* kBrowserOtherPage = "http://pages.test/b";

// `frames` load together, and each one reads a document state as it ends; a single entry in
// `readyStates` serves them all. With `waits` a frame stays open until finishFrame is called,
// which lets a test look at the bar between two events.
WebPageScript scriptedPage(const std::string& title, int frames, std::vector<std::string> readyStates,
                           bool waits = false) {
    WebPageScript page;
    page.title = title;
    page.frames = frames;
    page.readyStates = std::move(readyStates);
    page.waitsForFinish = waits;
    return page;
}

// Stands between the web view and the browser: records what the browser is asked and
// answers, and passes everything on.
struct DecisionSpy : UIWebViewDelegate {
    // The spy takes the browser's place as the web view's delegate, so it needs the browser itself
    // to pass the callbacks to.
    std::shared_ptr<MISWebViewController> browser;
    std::vector<std::pair<std::string, bool>> decisions; // URL, answer
    bool shouldStartLoadWithRequest(UIWebView& w, const platform::net::URLRequest& r,
                                    UIWebViewNavigationType t) override {
        // Asked exactly once per request, because the question has effects of its own: the browser
        // may reset the bar or finish it while deciding.
        const bool allowed = browser->shouldStartLoadWithRequest(w, r, t);
        decisions.emplace_back(r.url, allowed);
        return allowed;
    }
    // Starts and ends must both get through, since the browser counts its loading frames from
    // them; a dropped one would leave the count wrong.
    void webViewDidStartLoad(UIWebView& w) override { browser->webViewDidStartLoad(w); }
    void webViewDidFinishLoad(UIWebView& w) override { browser->webViewDidFinishLoad(w); }
    void didFailLoadWithError(UIWebView& w, const platform::NSError& e) override { browser->didFailLoadWithError(w, e); }
};

} // namespace

// present() builds a fresh browser in a stack over `below` and settles, so the first frames have
// started when it returns. Tests then drive the web view, or call the browser's own methods, and
// read the outcome from the progress state, the bar's frame, the animation log and the network
// indicator. Scripts have to be registered before present(), and the log cleared just before the
// step whose animations matter.
class MISWebViewControllerTest : public testsupport::UIFixture {
protected:
    // The browser as the first page of a stack presented over a plain page.
    std::shared_ptr<MISWebViewController> present(const std::string& url) {
        below = UIViewController::create();
        show(below);
        browser = MISWebViewController::initWithURLString(url);
        below->presentViewController(MISNavigationViewController::initWithRootViewController(browser), false);
        driver.settle();
        return browser;
    }
    double progress() const { return browser->loadingProgressState().loadingProgress; }
    // Where the bar's right end stands, as a share of the screen's width.
    double barShown() const {
        // The bar keeps the full width and slides in from the left, so its right end tells the
        // progress: an x of -187.5 with a width of 375 on a 375-point screen gives 187.5 / 375 =
        // 0.5.
        const CGRect bar = browser->loadingBarView()->frame();
        return (bar.minX() + bar.width()) / browser->view()->bounds().width();
    }
    // The bar's animations, in order: "frame" or "alpha", with the duration.
    std::vector<std::pair<std::string, double>> barAnimations() const {
        // Other views' animations are skipped, and the class name is cut off at the dot:
        // "MISWebLoadingView.alpha" is reported as "alpha".
        std::vector<std::pair<std::string, double>> moves;
        for (const auto& entry : AnimationLog::entries())
            for (const auto& change : entry.changes)
                if (change == "MISWebLoadingView.frame" || change == "MISWebLoadingView.alpha")
                    moves.emplace_back(change.substr(change.find('.') + 1), entry.duration);
        return moves;
    }
    std::shared_ptr<UIButton> backButton() const {
        // Gives null both when there is no left item and when its custom view isn't a button, so
        // callers assert on it before use.
        auto item = browser->navigationItem()->leftBarButtonItem();
        return item ? std::dynamic_pointer_cast<UIButton>(item->customView()) : nullptr;
    }
    bool networkIndicator() const { return UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible(); }

    std::shared_ptr<UIViewController> below;
    std::shared_ptr<MISWebViewController> browser;
};

// ---- The bar, load by load ---------------------------------------------------------------------------------

TEST_F(MISWebViewControllerTest, OneCompleteFrameShowsATenthAtItsStartAllAtItsEndThenFades) {
    // The frame waits, so the state right after its start can be seen before finishFrame ends it.
    WebPages::script(kBrowserPage, scriptedPage("A", 1, {"complete"}, true));
    present(kBrowserPage);
    EXPECT_DOUBLE_EQ(progress(), 0.1);
    EXPECT_DOUBLE_EQ(barShown(), 0.1);
    EXPECT_EQ(browser->loadingBarView()->superview(), browser->view());
    // The last subview is drawn on top; placed any earlier, the bar would be hidden by the web
    // view, which fills the screen.
    EXPECT_EQ(browser->view()->subviews().back(), browser->loadingBarView()); // over the page
    EXPECT_EQ(browser->loadingBarView()->alpha(), 1);
    EXPECT_EQ(browser->loadingBarView()->frame().height(), 2);
    // Drops the animations of the start, so that what follows counts only the moves made by the
    // end of the load.
    AnimationLog::clear();

    browser->webView()->finishFrame();
    driver.settle();
    EXPECT_DOUBLE_EQ(progress(), 1.0);
    EXPECT_DOUBLE_EQ(barShown(), 1.0);
    EXPECT_EQ(browser->loadingBarView()->alpha(), 0);
    // Moves of 0.2 s (the ended frame's share, computed in single precision, may nudge the
    // bar by a hair first), then the fade of 0.2 s.
    const auto moves = barAnimations();
    // One move to the full width and one fade at the least. This also keeps `back()` and the
    // `size() - 1` below from working on an empty list.
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves.back(), (std::pair<std::string, double>{"alpha", 0.2}));
    for (size_t i = 0; i + 1 < moves.size(); ++i) EXPECT_EQ(moves[i], (std::pair<std::string, double>{"frame", 0.2}));
    for (const auto& entry : AnimationLog::entries()) {
        // Picks the entries that changed the bar's frame and nothing else, so the curve of the
        // fade isn't checked here.
        if (entry.changes == std::vector<std::string>{"MISWebLoadingView.frame"}) {
            EXPECT_EQ(entry.options, UIViewAnimationOptionCurveEaseOut);
        }
    }
}

TEST_F(MISWebViewControllerTest, ThreeFramesStartedTogetherMoveTheBarByTheShareStillLoadingAndStayBelowHalf) {
    // Each end adds (0.5 - progress) times the frames still loading over the most loading at once.
    // From 0.1: 0.4 x 2/3 gives 0.3667, then 0.1333 x 1/3 gives 0.4111, and the last end adds
    // 0.1333 less 0.0444 times zero, so nothing.
    WebPages::script(kBrowserPage, scriptedPage("A", 3, {"loading"}, true));
    present(kBrowserPage);
    EXPECT_EQ(browser->loadingProgressState().loadingCount, 3);
    EXPECT_EQ(browser->loadingProgressState().maxLoadCount, 3);
    const double expected[] = {0.3667, 0.4111, 0.4111};
    for (double value : expected) {
        ASSERT_TRUE(browser->webView()->finishFrame());
        EXPECT_NEAR(progress(), value, 1e-4);
        EXPECT_LT(progress(), 0.5);
    }
    EXPECT_NEAR(barShown(), 0.4111, 1e-4);
    EXPECT_EQ(browser->loadingProgressState().loadingCount, 0);
    EXPECT_TRUE(networkIndicator()); // not complete: the load is not over
}

TEST_F(MISWebViewControllerTest, AnInteractiveDocumentRaisesTheCapInjectsTheLoadListenerAndTakesItsTitle) {
    // All three frames report "interactive", so the document never reaches "complete" and the bar
    // must stop short of its end.
    WebPages::script(kBrowserPage, scriptedPage("互动页", 3, {"interactive"}, true));
    present(kBrowserPage);
    browser->webView()->finishFrame();
    EXPECT_TRUE(browser->loadingProgressState().interactive);
    EXPECT_EQ(browser->title(), "互动页");
    const auto& scripts = browser->webView()->evaluatedScripts();
    // Compared as a whole string, so it has to match the injected script character for character.
    // Its hidden iframe asks for the completion address once the window has loaded, which the
    // browser sees as a load decision.
    const std::string listener =
        "window.addEventListener('load',function() { var iframe = document.createElement('iframe');"
        "iframe.style.display = 'none';iframe.src = 'webviewprogress:///complete';"
        "document.body.appendChild(iframe);}, false);";
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), listener), 1);
    // The callout script depends on `disableContextualPopupMenu`, which is left at its default
    // here.
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "document.body.style.webkitTouchCallout='none';"), 0);

    browser->webView()->finishFrame();
    EXPECT_GT(progress(), 0.5); // towards 90 % now
    browser->webView()->finishFrame();
    // The first end still moved under the cap of 0.5, to 0.3667; the state read then raised the
    // cap to 0.9. The second adds (0.9 - 0.3667) x 1/3 and reaches 0.5444, and the third has no
    // frames left to add for.
    EXPECT_NEAR(progress(), 0.5444, 1e-4);
    EXPECT_LE(progress(), 0.9);
}

TEST_F(MISWebViewControllerTest, WithoutContextMenusAnInteractiveDocumentLosesItsLongPressCallout) {
    WebPages::script(kBrowserPage, scriptedPage("A", 1, {"interactive"}));
    below = UIViewController::create();
    show(below);
    browser = MISWebViewController::initWithURLString(kBrowserPage);
    // Must be set before the presentation, which loads the page and runs the scripts. That is why
    // the steps of present() are written out here.
    browser->disableContextualPopupMenu = true;
    below->presentViewController(MISNavigationViewController::initWithRootViewController(browser), false);
    driver.settle();
    const auto& scripts = browser->webView()->evaluatedScripts();
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "document.body.style.webkitTouchCallout='none';"), 1);
}

TEST_F(MISWebViewControllerTest, TheListenersCompletionMarkerIsRefusedFinishesTheBarAndStaysOutOfTheHistory) {
    // Interactive first, then complete: the window's load event fires the listener.
    WebPages::script(kBrowserPage, scriptedPage("A", 2, {"interactive", "complete"}, true));
    present(kBrowserPage);
    // Put in place after present(), so the decision on the first page isn't recorded and the list
    // holds only what the listener causes.
    auto spy = std::make_shared<DecisionSpy>();
    spy->browser = browser;
    browser->webView()->setDelegate(spy);
    browser->webView()->finishFrame();
    // This frame reads "complete", so the window's load event fires and the listener injected by
    // the frame before it asks for the marker address.
    browser->webView()->finishFrame();
    driver.settle();
    EXPECT_EQ(spy->decisions, (std::vector<std::pair<std::string, bool>>{{"webviewprogress:///complete", false}}));
    EXPECT_DOUBLE_EQ(progress(), 1.0);
    // A refused request adds no history entry; if the marker were let through, going back would
    // have to step over it.
    EXPECT_EQ(browser->webView()->historyURLs(), std::vector<std::string>{kBrowserPage});
    EXPECT_EQ(browser->webView()->request()->url, kBrowserPage);
}

TEST_F(MISWebViewControllerTest, TheCompletionMarkerAloneEndsAPageThatStaysInteractive) {
    WebPages::script(kBrowserPage, scriptedPage("A", 2, {"interactive"}, true));
    present(kBrowserPage);
    browser->webView()->finishFrame();
    browser->webView()->finishFrame();
    // With two frames the first end gives 0.1 + 0.4 x 1/2 = 0.3 and the second adds nothing, so
    // the frames alone can't finish this page.
    EXPECT_LT(progress(), 0.9);
    EXPECT_TRUE(networkIndicator());
    // The checks follow without settling: the marker ends the load while the browser decides on
    // it, before any frame could start.
    browser->webView()->loadFrame(std::string(kMISCompleteRPCURL));
    EXPECT_DOUBLE_EQ(progress(), 1.0);
    EXPECT_FALSE(networkIndicator());
    EXPECT_EQ(browser->webView()->historyURLs(), std::vector<std::string>{kBrowserPage});
}

struct NoResetCase {
    const char* name;
    // Performs one navigation on a web view that has already loaded two pages.
    std::function<void(UIWebView&)> go;
};
void PrintTo(const NoResetCase& c, std::ostream* os) { *os << c.name; }

class MISWebViewControllerNoResetTest : public MISWebViewControllerTest,
                                        public ::testing::WithParamInterface<NoResetCase> {};

TEST_P(MISWebViewControllerNoResetTest, LeavesTheBarAndTheRecordedPageAlone) {
    // Both pages finish by themselves, which leaves the bar at 1.0 and a page in the history for
    // the case that goes back.
    WebPages::script("http://pages.test/", scriptedPage("A", 1, {"complete"}));
    present(kBrowserPage);
    browser->webView()->followLink(kBrowserOtherPage);
    driver.settle();
    ASSERT_EQ(browser->url(), kBrowserOtherPage);
    ASSERT_DOUBLE_EQ(progress(), 1.0);
    AnimationLog::clear();

    // The decision runs inside this call, so the bar and the recorded address are compared before
    // settling. Frames started later by the navigation may count again, which is why only the
    // count's sign and NaN are checked after that.
    GetParam().go(*browser->webView());
    EXPECT_DOUBLE_EQ(progress(), 1.0);
    EXPECT_EQ(browser->url(), kBrowserOtherPage);
    EXPECT_TRUE(barAnimations().empty());
    driver.settle();
    EXPECT_GE(browser->loadingProgressState().loadingCount, 0);
    EXPECT_FALSE(std::isnan(progress()));
}

// Only a link to another http page should reset the bar. These cases each miss that: a fragment of
// the page shown, a step in the history, two other schemes, and a frame that isn't the page
// itself.
INSTANTIATE_TEST_SUITE_P(
    Navigations, MISWebViewControllerNoResetTest,
    ::testing::Values(NoResetCase{"AJumpWithinThePage", [](UIWebView& w) { w.followLink(std::string(kBrowserOtherPage) + "#a"); }},
                      NoResetCase{"BackInTheHistory", [](UIWebView& w) { w.goBack(); }},
                      NoResetCase{"APhoneLink", [](UIWebView& w) { w.followLink("tel:1"); }},
                      NoResetCase{"AFileURL", [](UIWebView& w) { w.followLink("file:///x"); }},
                      NoResetCase{"AFrameInsideThePage", [](UIWebView& w) { w.loadFrame("http://ads.test/frame"); }}),
    [](const ::testing::TestParamInfo<NoResetCase>& info) { return std::string(info.param.name); });

TEST_F(MISWebViewControllerTest, AFollowedHttpLinkResetsTheBarAndRecordsItsPage) {
    // A fragment of another page is a new page, not a jump within this one.
    const std::string links[] = {kBrowserOtherPage, std::string(kBrowserOtherPage) + "#a"};
    // Every round presents a new browser, so the second link also starts from a finished first
    // page and not from where the first link led.
    for (const auto& link : links) {
        SCOPED_TRACE(link);
        WebPages::script("http://pages.test/", scriptedPage("A", 1, {"complete"}, true));
        present(kBrowserPage);
        browser->webView()->finishFrame();
        ASSERT_DOUBLE_EQ(progress(), 1.0);
        browser->webView()->followLink(link);
        EXPECT_DOUBLE_EQ(progress(), 0.0); // the decision resets it
        EXPECT_EQ(browser->url(), link);
        // The new page's frame starts only when the loop runs; until then the bar stays at the
        // zero set by the decision.
        driver.settle();
        EXPECT_DOUBLE_EQ(progress(), 0.1);
        // The end of the first page faded the bar out, so a new load has to bring its alpha back.
        EXPECT_EQ(browser->loadingBarView()->alpha(), 1);
    }
}

TEST_F(MISWebViewControllerTest, AFrameThatEndsAfterAResetMovesNothing) {
    WebPages::script("http://pages.test/", scriptedPage("A", 1, {"complete"}, true));
    present(kBrowserPage);
    ASSERT_EQ(browser->loadingProgressState().loadingCount, 1);
    // The next page's decision resets the bar while the first page's frame still loads;
    // that frame then ends (cancelled) before the next page's frames start.
    browser->webView()->followLink(kBrowserOtherPage);
    driver.settle();
    const auto& state = browser->loadingProgressState();
    // The reset set the count to 0. Had the cancelled frame's end been subtracted, it would have
    // gone to -1 and the new frame's start back to 0, hiding a load that is still running.
    EXPECT_EQ(state.loadingCount, 1); // the new page's frame only
    EXPECT_EQ(state.maxLoadCount, 1);
    EXPECT_FALSE(std::isnan(state.loadingProgress));
    EXPECT_DOUBLE_EQ(state.loadingProgress, 0.1);
    browser->webView()->finishFrame();
    EXPECT_DOUBLE_EQ(progress(), 1.0);
}

TEST_F(MISWebViewControllerTest, WithNothingCountedSinceTheResetAnEndedLoadMovesNothing) {
    WebPages::script(kBrowserPage, scriptedPage("A", 1, {"loading"}, true));
    present(kBrowserPage);
    browser->resetLoadProgress();
    // An end with no counted start must leave the count at 0 and not take it below.
    browser->handleLoadRequestCompletion();
    EXPECT_EQ(browser->loadingProgressState().loadingCount, 0);
    EXPECT_DOUBLE_EQ(progress(), 0.0);
    // Both counts are 0 after the reset, and 0 / 0 in floating point is NaN. Once stored, a NaN
    // would spread to the bar's frame, so the progress has to stay at 0.
    browser->incrementLoadProgress();
    EXPECT_FALSE(std::isnan(progress()));
    EXPECT_DOUBLE_EQ(progress(), 0.0);
}

TEST_F(MISWebViewControllerTest, TheShownProgressNeverGoesBackExceptToZero) {
    WebPages::script(kBrowserPage, scriptedPage("A", 1, {"loading"}, true));
    present(kBrowserPage);
    browser->setLoadingProgress(0.6);
    // The lower value is dropped, which keeps the bar from sliding back within a load. Zero is let
    // through because a new load starts from it.
    browser->setLoadingProgress(0.4);
    EXPECT_DOUBLE_EQ(progress(), 0.6);
    browser->setLoadingProgress(0.0);
    EXPECT_DOUBLE_EQ(progress(), 0.0);
    EXPECT_DOUBLE_EQ(barShown(), 0.0);
}

TEST_F(MISWebViewControllerTest, AtHalfwayTheBlueBarCoversTheLeftHalfOfTheTopTwoPoints) {
    WebPages::script(kBrowserPage, scriptedPage("", 1, {"loading"}, true));
    present(kBrowserPage);
    browser->setLoadingProgress(0.5);
    driver.settle();
    // The x is 375 x (0.5 - 1) = -187.5: half of the bar lies off the left edge.
    EXPECT_EQ(browser->loadingBarView()->frame(), (CGRect{{-187.5, 0}, {375, 2}}));
    // Drawn at two pixels a point, so the bar's end at 187.5 points falls on pixel 375 and its 2
    // points fill pixel rows 0 to 3.
    auto picture = Renderer::view(*browser->view(), 2);
    ASSERT_TRUE(picture);
    const Pixel blue{0, 110, 255, 255};
    for (int x : {1, 180, 372}) EXPECT_EQ(pixelAt(*picture, x, 1), blue) << x;  // 0.5 to 186 points
    // The samples on both sides keep 3 pixels away from the edge at 375, where blending could
    // change the colour.
    for (int x : {378, 500, 749}) EXPECT_NE(pixelAt(*picture, x, 1), blue) << x; // the right half
    EXPECT_NE(pixelAt(*picture, 100, 5), blue);                                   // below the 2 points
}

TEST_F(MISWebViewControllerTest, TheBarTakesItsColourFromItsTint) {
    // Built on its own, without a browser or a page, since the colour depends only on the view.
    auto bar = MISWebLoadingView::initWithFrame(CGRect{{0, 0}, {10, 2}});
    bar->setTintColor(UIColor::redColor());
    EXPECT_EQ(bar->backgroundColor(), UIColor::redColor());
}

// ---- The load decision ------------------------------------------------------------------------------------

TEST_F(MISWebViewControllerTest, EveryOtherLoadIsAllowed) {
    WebPages::script("http://pages.test/", scriptedPage("A", 1, {"complete"}));
    present(kBrowserPage);
    UIWebView& web = *browser->webView();
    using T = UIWebViewNavigationType;
    // Asks the browser directly for all 30 pairs of type and address, so nothing is loaded. The
    // answers may reset the bar on the way, which doesn't matter here: only the permission is
    // checked.
    for (auto type : {T::LinkClicked, T::FormSubmitted, T::BackForward, T::Reload, T::FormResubmitted, T::Other})
        for (const char* url : {kBrowserOtherPage, "tel:1", "file:///x", "myapp://x", "http://pages.test/a#top"})
            EXPECT_TRUE(browser->shouldStartLoadWithRequest(web, platform::net::URLRequest::requestWithURL(url), type))
                << url;
}

// ---- "返回" ------------------------------------------------------------------------------------------------

TEST_F(MISWebViewControllerTest, TheBackItemOfTheFirstPageWithoutHistoryClosesThePresentedStack) {
    present(kBrowserPage);
    auto button = backButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->currentTitle(), "返回");
    EXPECT_EQ(button->imageForState(UIControlStateNormal)->name(), "NavigationAndTabBar.bundle/NavigationButtonWebBack");
    EXPECT_EQ(button->frame().size, (CGSize{60, 30}));
    // With no earlier page in the history the item has nothing to go back to, so it dismisses the
    // stack that `below` presented.
    driver.back();
    EXPECT_EQ(below->presentedViewController(), nullptr);
}

TEST_F(MISWebViewControllerTest, AfterAFollowedLinkTheBackItemGoesBackOnePage) {
    present(kBrowserPage);
    browser->webView()->followLink(kBrowserOtherPage);
    driver.settle();
    // The history now holds an earlier page, and that comes before closing: the stack stays
    // presented and only the web view moves.
    driver.back();
    EXPECT_NE(below->presentedViewController(), nullptr);
    EXPECT_EQ(browser->webView()->request()->url, kBrowserPage);
    driver.settle();
    // Back on the first page, the item closes again.
    driver.back();
    EXPECT_EQ(below->presentedViewController(), nullptr);
}

TEST_F(MISWebViewControllerTest, PushedTheBackItemPops) {
    auto first = MISViewController::create();
    auto nav = MISNavigationViewController::initWithRootViewController(first);
    show(nav);
    browser = MISWebViewController::initWithURLString(kBrowserPage);
    // Here the browser isn't the stack's first page, and the stack itself isn't presented, so the
    // item has to pop and leave `first` alone.
    nav->pushViewController(browser, false);
    driver.settle();
    driver.back();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(MISWebViewControllerTest, EveryLoadEventBuildsANewBackItem) {
    WebPages::script(kBrowserPage, scriptedPage("A", 2, {"loading"}, true));
    present(kBrowserPage);
    // Holding the old item keeps its memory in use, so a new item can't get the same address and
    // be mistaken for it.
    auto before = browser->navigationItem()->leftBarButtonItem();
    browser->webView()->finishFrame();
    auto afterFinish = browser->navigationItem()->leftBarButtonItem();
    EXPECT_NE(afterFinish, before);
    // Calls the failure handler directly with a blank error, because the item must be rebuilt
    // after a failure as well as after an end.
    browser->didFailLoadWithError(*browser->webView(), platform::NSError{});
    EXPECT_NE(browser->navigationItem()->leftBarButtonItem(), afterFinish);
}

// ---- Title and activity indicator ----------------------------------------------------------------------------

TEST_F(MISWebViewControllerTest, TheTitleFollowsThePageAndAnUntitledPageLeavesItEmpty) {
    WebPages::script(kBrowserPage, scriptedPage("第一页", 1, {"complete"}));
    present(kBrowserPage);
    EXPECT_EQ(browser->title(), "第一页");
    EXPECT_NE(driver.snapshot().find("navbar \"第一页\""), std::string::npos) << driver.snapshot();
    // The script covers the first address only, so the second page has no title; the old one must
    // be cleared and not left standing.
    browser->webView()->followLink(kBrowserOtherPage);
    driver.settle();
    EXPECT_EQ(browser->title(), "");
}

TEST_F(MISWebViewControllerTest, APageTitleOfMegabytesShowsItsStart) {
    std::string title;
    // The character takes 3 bytes in UTF-8, so 512000 of them make 1536000 bytes, about one and a
    // half megabytes.
    for (size_t i = 0; i < (1500u << 10) / 3; ++i) title += "校";
    WebPages::script(kBrowserPage, scriptedPage(title, 1, {"complete"}));
    present(kBrowserPage);
    EXPECT_EQ(browser->title(), Utils::shownText(title, Utils::kShownLineLength));
    // The navigation item has to get the shortened text too, or the bar would lay out the whole
    // title.
    EXPECT_EQ(browser->navigationItem()->title(), browser->title());
}

TEST_F(MISWebViewControllerTest, AFixedTitleWinsOverThePages) {
    WebPages::script(kBrowserPage, scriptedPage("第一页", 1, {"loading"}));
    browser = MISWebViewController::initWithURLString(kBrowserPage);
    // Set before the browser is shown, as showing it loads the page whose title would otherwise be
    // taken.
    browser->specifiedTitle = "固定";
    show(MISNavigationViewController::initWithRootViewController(browser));
    EXPECT_EQ(browser->title(), "固定");
}

TEST_F(MISWebViewControllerTest, TheNetworkIndicatorShowsWhileLoadingAndHidesAtTheEnd) {
    WebPages::script(kBrowserPage, scriptedPage("A", 1, {"complete"}, true));
    present(kBrowserPage);
    EXPECT_TRUE(networkIndicator());
    // The indicator is checked right after this call, so it must go off in the handling of the end
    // itself and not in a later turn of the loop.
    browser->webView()->finishFrame();
    EXPECT_FALSE(networkIndicator());
}

TEST_F(MISWebViewControllerTest, LeavingTheScreenHidesTheNetworkIndicatorAndLetsTheLoadRun) {
    WebPages::script(kBrowserPage, scriptedPage("A", 1, {"complete"}, true));
    present(kBrowserPage);
    ASSERT_TRUE(networkIndicator());
    // The fixture still holds the browser after the dismissal, so its web view lives on and the
    // load can be seen to continue.
    below->dismissViewControllerAnimated(false);
    driver.settle();
    EXPECT_FALSE(networkIndicator());
    EXPECT_TRUE(browser->webView()->isLoading());
}

// A page that cannot load says so, and its load is over: the bar ends, the spinner stops.
TEST_F(MISWebViewControllerTest, AFailedLoadSaysSoEndsTheBarAndStopsTheSpinner) {
    auto failing = scriptedPage("", 1, {"loading"});
    // The page's single frame ends with this error instead of finishing, so the browser is told of
    // a failure of the page itself.
    failing.failure = platform::NSError{"NSURLErrorDomain", -1004, "could not connect"};
    WebPages::script(kBrowserPage, failing);
    WebPages::script(kBrowserOtherPage, scriptedPage("B", 1, {"complete"}));
    present(kBrowserPage);
    EXPECT_NEAR(progress(), 1.0, 1e-6);
    EXPECT_FALSE(networkIndicator());
    EXPECT_EQ(browser->title(), MISWebViewController::kLoadFailedTitle);
    EXPECT_NE(driver.query(Driver::byText(MISWebViewController::kLoadFailedText)), nullptr) << driver.snapshot();

    // The next page's load takes the words away.
    browser->webView()->followLink(kBrowserOtherPage);
    driver.settle();
    EXPECT_EQ(driver.query(Driver::byText(MISWebViewController::kLoadFailedText)), nullptr) << driver.snapshot();
    EXPECT_EQ(browser->title(), "B");
}

// A load stopped or replaced, and a frame failing in a page that came, are no failure of the page.
TEST_F(MISWebViewControllerTest, ACancelledLoadOrAFailedFrameOfAPageThatCameSaysNothing) {
    WebPages::script(kBrowserPage, scriptedPage("A", 1, {"complete"}, true));
    present(kBrowserPage);
    // Stopping is reported apart from a real failure, so the words must not appear even though the
    // page never finished.
    browser->webView()->stopLoading();
    driver.settle();
    EXPECT_EQ(driver.query(Driver::byText(MISWebViewController::kLoadFailedText)), nullptr);

    WebPages::script(kBrowserOtherPage, scriptedPage("B", 1, {"complete"}));
    browser->webView()->followLink(kBrowserOtherPage);
    driver.settle();
    // The address has a scheme that can't be loaded, but the page around the frame has arrived, so
    // its title and content stay as they are.
    browser->webView()->loadFrame("nope://frame");
    driver.settle();
    EXPECT_EQ(driver.query(Driver::byText(MISWebViewController::kLoadFailedText)), nullptr);
    EXPECT_EQ(browser->title(), "B");
}

// ---- Initialisers --------------------------------------------------------------------------------------------

TEST_F(MISWebViewControllerTest, NoInitialiserLoadsBeforeTheViewAndThePlainOneHasNoRequest) {
    auto plain = MISWebViewController::create();
    EXPECT_FALSE(plain->request());
    EXPECT_FALSE(plain->showActionButton);
    EXPECT_EQ(plain->modalPresentationStyle(), UIModalPresentationStyle::FullScreen);
    auto byRequest = MISWebViewController::initWithURLRequest(platform::net::URLRequest::requestWithURL(kBrowserPage));
    EXPECT_EQ(byRequest->url(), kBrowserPage);
    // Building the browser only stores the request; the load waits for the view, so a browser that
    // is never shown fetches nothing.
    EXPECT_FALSE(byRequest->isViewLoaded());
    // Showing the plain browser creates its web view, yet with no request there is nothing to load
    // and no address to record.
    show(MISNavigationViewController::initWithRootViewController(plain));
    EXPECT_FALSE(plain->webView()->request());
    EXPECT_FALSE(plain->url());
}

TEST_F(MISWebViewControllerTest, TheMoreItemIsTheDetailButton) {
    present(kBrowserPage);
    auto item = browser->navigationItem()->rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    // The item wraps a button as its custom view, so the image has to be read from the button and
    // not from the item.
    auto button = std::dynamic_pointer_cast<UIButton>(item->customView());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->imageForState(UIControlStateNormal)->name(), "NavigationAndTabBar.bundle/NavigationButtonDetail");
}

TEST_F(MISWebViewControllerTest, TheWebViewFillsTheScreenAndScalesItsPages) {
    present(kBrowserPage);
    auto web = browser->webView();
    EXPECT_EQ(web->superview(), browser->view());
    EXPECT_EQ(web->frame(), browser->view()->bounds());
    EXPECT_TRUE(web->scalesPageToFit());
    // The cast turns the browser's address into that of its delegate base, which can differ when a
    // class has several bases; only then do the two pointers compare like with like.
    EXPECT_EQ(web->delegate().get(), static_cast<UIWebViewDelegate*>(browser.get()));
    EXPECT_NE(driver.snapshot().find("web \"http://pages.test/a\""), std::string::npos) << driver.snapshot();
}
