// The browser's toolbar actions and page helpers that no screen shows: back, forward,
// reload or stop, done, the document's view, the viewport and the body's colour.
#include "support/UIFixture.h"

#include "Campus/MISWebViewController.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UIWebView.h"
#include "Platform/ui/WebPages.h"
#include "Shell/MISNavigationViewController.h"

using namespace platform::ui;

namespace {

// Used as a key in a scripted page's answers, so it has to equal the text the browser evaluates,
// down to the spaces. It returns the content of the first viewport tag and falls through to
// undefined when there is none.
constexpr const char* kViewportScript =
    "(function() {var metaTags = document.getElementsByTagName('meta');for (i=0; i<metaTags.length; i++) "
    "{if (metaTags[i].name=='viewport') {return metaTags[i].getAttribute('content');}}})()";
constexpr const char* kBackgroundScript =
    "window.getComputedStyle(document.body,null).getPropertyValue('background-color');";

// A null `content` means that the page has no answer at all for the viewport script.
struct ViewportCase {
    const char* name;
    const char* content;
    bool dynamic;
};
// googletest finds this by argument-dependent lookup, so a failing case is printed by its name and
// not as the bytes of the struct.
void PrintTo(const ViewportCase& c, std::ostream* os) { *os << c.name; }

struct ColourCase {
    const char* name;
    const char* answer;
    UIColor colour;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

} // namespace

// Each test calls openOn first, which leaves the browser at the root of a presented stack with its
// page started, and then calls the browser's actions directly. The viewport and colour suites
// derive from this fixture and differ only in the script answers they hand to openOn.
class MISWebViewControllerActionsTest : public testsupport::UIFixture {
protected:
    // The browser presented in a stack over a plain page, on a page answering `answers`.
    void openOn(const std::map<std::string, std::string>& answers = {}, bool waits = false) {
        WebPageScript page;
        page.answers = answers;
        page.waitsForFinish = waits;
        // Registered under the site's root while the browser opens /1, so the same script covers
        // /2 as well. It must be in place before the presentation, which starts the load.
        WebPages::script("http://pages.test/", page);
        below = UIViewController::create();
        show(below);
        browser = MISWebViewController::initWithURLString("http://pages.test/1");
        below->presentViewController(MISNavigationViewController::initWithRootViewController(browser), false);
        driver.settle();
    }
    std::shared_ptr<UIViewController> below;
    std::shared_ptr<MISWebViewController> browser;
};

TEST_F(MISWebViewControllerActionsTest, BackAndForwardWalkTheHistory) {
    openOn();
    browser->webView()->followLink("http://pages.test/2");
    driver.settle();
    browser->backButtonTapped();
    // Checked without settling first: the web view's current request changes within the tap
    // itself.
    EXPECT_EQ(browser->webView()->request()->url, "http://pages.test/1");
    browser->forwardButtonTapped();
    EXPECT_EQ(browser->webView()->request()->url, "http://pages.test/2");
}

TEST_F(MISWebViewControllerActionsTest, ReloadOrStopStopsALoadingPageAndReloadsAStillOne) {
    // The page waits for an explicit finish, so it is still loading when the button is first
    // tapped, and the same action has to choose stop.
    openOn({}, true);
    ASSERT_TRUE(browser->webView()->isLoading());
    browser->reloadStopButtonTapped();
    EXPECT_FALSE(browser->webView()->isLoading());
    browser->reloadStopButtonTapped(); // still: a reload, whose frame starts on the loop
    driver.settle();
    EXPECT_TRUE(browser->webView()->isLoading());
}

TEST_F(MISWebViewControllerActionsTest, DoneDismissesThePresentedBrowser) {
    openOn();
    browser->doneButtonTapped();
    driver.settle();
    EXPECT_EQ(below->presentedViewController(), nullptr);
}

TEST_F(MISWebViewControllerActionsTest, TheContentViewIsTheDocumentsViewInTheScrollView) {
    openOn();
    auto content = browser->webViewContentView();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->superview(), browser->webView()->scrollView());
    EXPECT_NE(std::dynamic_pointer_cast<UIWebBrowserView>(content), nullptr);
    EXPECT_EQ(MISWebViewController::create()->webViewContentView(), nullptr); // no web view before the view loads
}

class MISWebViewControllerViewportTest : public MISWebViewControllerActionsTest,
                                         public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(MISWebViewControllerViewportTest, AViewportThatFitsTheDeviceMakesThePageWidthDynamic) {
    std::map<std::string, std::string> answers;
    // The check keeps a null pointer out of std::string, where it would be undefined behaviour,
    // and leaves the map empty for the "None" case.
    if (GetParam().content) answers[kViewportScript] = GetParam().content;
    openOn(answers);
    EXPECT_EQ(browser->webViewPageWidthIsDynamic(), GetParam().dynamic);
}

// "SpacedAndUpperCase" shows that letter case and the spaces around "=" don't matter.
// "AFixedWidth" shows that the values count and not just the keys: a width of 980 and a scale of
// 0.5 leave the page fixed.
INSTANTIATE_TEST_SUITE_P(
    Viewports, MISWebViewControllerViewportTest,
    ::testing::Values(ViewportCase{"None", nullptr, false},
                      ViewportCase{"DeviceWidth", "width=device-width", true},
                      ViewportCase{"SpacedAndUpperCase", "Initial-Scale = 1.0", true},
                      ViewportCase{"NoZoom", "user-scalable=no", true},
                      ViewportCase{"MaximumScale", "maximum-scale=1", true},
                      ViewportCase{"AFixedWidth", "width=980, initial-scale=0.5", false}),
    [](const ::testing::TestParamInfo<ViewportCase>& info) { return std::string(info.param.name); });

class MISWebViewControllerColourTest : public MISWebViewControllerActionsTest,
                                       public ::testing::WithParamInterface<ColourCase> {};

TEST_P(MISWebViewControllerColourTest, TheBodysBackgroundColourIsReadAndWhiteWhenItCannotBe) {
    openOn({{kBackgroundScript, GetParam().answer}});
    EXPECT_EQ(browser->webViewPageBackgroundColor(), GetParam().colour);
}

// Channels are divided by 255, so 51, 102, 255 become 0.2, 0.4, 1.0. Text without "rgb", or with
// two numbers, falls back to white.
INSTANTIATE_TEST_SUITE_P(
    Colours, MISWebViewControllerColourTest,
    ::testing::Values(ColourCase{"Empty", "", UIColor::whiteColor()},
                      ColourCase{"NoRGB", "transparent", UIColor::whiteColor()},
                      ColourCase{"RGB", "rgb(51, 102, 255)", UIColor::colorWithRed(0.2, 0.4, 1.0, 1.0)},
                      ColourCase{"RGBA", "rgba(51, 102, 255, 51)", UIColor::colorWithRed(0.2, 0.4, 1.0, 0.2)},
                      ColourCase{"ClearRGBA", "rgba(0, 0, 0, 0)", UIColor::whiteColor()},
                      ColourCase{"TooFewParts", "rgb(1, 2)", UIColor::whiteColor()}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });
