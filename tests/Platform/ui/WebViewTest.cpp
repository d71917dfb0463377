// The web view stand-in: its load decisions and events in order, the history, frames
// inside the page, the window's load event, scripts, the pages fetched over HTTP, the
// snapshot line and the console's page commands.
#include "support/GlobalQueueHold.h"
#include "support/LoopbackHttpServer.h"
#include "support/UIFixture.h"

#include "Platform/NSError.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWebView.h"
#include "Platform/ui/WebPages.h"

#include "Platform/RunLoop.h"

#include <algorithm>
#include <utility>

using namespace platform::ui;
using platform::net::URLRequest;
using testsupport::LoopbackHttpServer;

namespace {

// Records every callback as a line; refuses the URLs it is told to.
struct WebRecordingDelegate : UIWebViewDelegate {
    // All kinds of callback share this one list, so a test can check the order between them.
    // takeEvents() empties it, while asked and errors keep growing through the whole test; an
    // index into asked therefore counts from the test's first load.
    std::vector<std::string> events;
    std::vector<URLRequest> asked;
    std::vector<std::string> refuse;
    std::vector<platform::NSError> errors;
    bool shouldStartLoadWithRequest(UIWebView&, const URLRequest& request, UIWebViewNavigationType type) override {
        // Recorded before the answer is decided, so a refused request still leaves its "should"
        // line.
        asked.push_back(request);
        events.push_back("should " + request.url + " " + std::to_string(static_cast<int>(type)));
        return std::find(refuse.begin(), refuse.end(), request.url) == refuse.end();
    }
    void webViewDidStartLoad(UIWebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(UIWebView&) override { events.push_back("finish"); }
    void didFailLoadWithError(UIWebView&, const platform::NSError& error) override {
        errors.push_back(error);
        // The line carries just the code, such as "fail -1003". Domain and description have to be
        // read from errors.
        events.push_back("fail " + std::to_string(error.code));
    }
};

// Taken from the enum by cast, as the delegate does when it writes the type, so the expected lines
// keep matching if the enum's values change.
constexpr int kWebLinkClicked = static_cast<int>(UIWebViewNavigationType::LinkClicked);
constexpr int kWebBackForward = static_cast<int>(UIWebViewNavigationType::BackForward);
constexpr int kWebReload = static_cast<int>(UIWebViewNavigationType::Reload);
constexpr int kWebOther = static_cast<int>(UIWebViewNavigationType::Other);

// Must build exactly the text that shouldStartLoadWithRequest records: "should", the URL and the
// type's number, parted by single spaces.
std::string webShould(const std::string& url, int type) { return "should " + url + " " + std::to_string(type); }

} // namespace

class WebViewTest : public testsupport::UIFixture {
protected:
    // The base fixture is set up first because show() and the driver come from it. The web view
    // goes into a shown screen so that snapshots, taps and the console can find it, and the
    // delegate is attached before any load so that no event is missed.
    void SetUp() override {
        UIFixture::SetUp();
        screen = UIViewController::create();
        show(screen);
        web = UIWebView::initWithFrame(CGRect{{0, 0}, {375, 600}});
        screen->view()->addSubview(web);
        delegate = std::make_shared<WebRecordingDelegate>();
        web->setDelegate(delegate);
    }
    // Returns once the loop has settled, so a page answered by script has started and, unless it
    // waits, ended. A page fetched over HTTP may still be on its way, and those tests wait on with
    // runUntil. Tests that look at the state between the request and the loop call loadRequest
    // themselves.
    void load(const std::string& url) {
        web->loadRequest(URLRequest::requestWithURL(url));
        driver.settle();
    }
    // Hands over the list and leaves an empty one, so each expectation covers just what happened
    // since the previous call.
    std::vector<std::string> takeEvents() { return std::exchange(delegate->events, {}); }

    std::shared_ptr<UIViewController> screen;
    // Shared with the view tree while the view is a subview. Letting the view go takes both
    // removeFromSuperview() and a reset of this pointer.
    std::shared_ptr<UIWebView> web;
    std::shared_ptr<WebRecordingDelegate> delegate;
};

TEST_F(WebViewTest, AnAllowedLoadBecomesTheRequestAtOnceAndItsFramesStartThenEndOnTheLoop) {
    WebPageScript page;
    page.title = "标题";
    page.frames = 2;
    WebPages::script("http://a.test/", page);
    web->loadRequest(URLRequest::requestWithURL("http://a.test/x"));
    // No settle has run yet, so the delegate was asked inside loadRequest itself. The start and
    // finish lines come later, from the loop.
    EXPECT_EQ(takeEvents(), std::vector<std::string>{webShould("http://a.test/x", kWebOther)});
    ASSERT_TRUE(web->request());
    EXPECT_EQ(web->request()->url, "http://a.test/x");
    EXPECT_FALSE(web->isLoading()); // its frames start on the loop
    // The two states are separate: the document already reads "loading" while isLoading(), which
    // follows the frames, is still false.
    EXPECT_EQ(web->readyState(), "loading");
    driver.settle();
    // With two frames both starts come before the first finish; the frames are not played one
    // after the other.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"start", "start", "finish", "finish"}));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->readyState(), "complete");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "标题");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.readyState"), "complete");
    EXPECT_EQ(web->historyURLs(), std::vector<std::string>{"http://a.test/x"});
    EXPECT_FALSE(web->canGoBack());
}

TEST_F(WebViewTest, ARefusedLoadChangesNothing) {
    load("http://a.test/x");
    takeEvents();
    // Set after the first load, so the view has a page, a request and a history entry that the
    // refusal could wrongly disturb.
    delegate->refuse = {"http://a.test/y"};
    web->followLink("http://a.test/y");
    driver.settle();
    // A refusal is silent: neither a start nor a failure follows the question, even after the loop
    // has settled.
    EXPECT_EQ(takeEvents(), std::vector<std::string>{webShould("http://a.test/y", kWebLinkClicked)});
    EXPECT_EQ(web->request()->url, "http://a.test/x");
    EXPECT_EQ(web->historyURLs(), std::vector<std::string>{"http://a.test/x"});
}

TEST_F(WebViewTest, WaitingFramesEndOneByOneWithTheirReadyStates) {
    WebPageScript page;
    page.frames = 3;
    // One state fewer than there are frames. Each frame that ends takes the next state and the
    // last one repeats, which gives loading, interactive, interactive for the three.
    page.readyStates = {"loading", "interactive"};
    // Holds the frames open through settle(), so that each one ends at a finishFrame() call and
    // can be looked at by itself.
    page.waitsForFinish = true;
    WebPages::script("http://a.test/", page);
    load("http://a.test/x");
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{webShould("http://a.test/x", kWebOther), "start", "start", "start"}));
    EXPECT_TRUE(web->isLoading());
    // The search text includes the line's end, so it also checks that an untitled page gets no
    // title part.
    EXPECT_NE(driver.snapshot().find("web \"http://a.test/x\" loading\n"), std::string::npos) << driver.snapshot();
    const char* states[] = {"loading", "interactive", "interactive"};
    for (const char* state : states) {
        ASSERT_TRUE(web->finishFrame());
        EXPECT_EQ(web->readyState(), state);
        EXPECT_EQ(takeEvents(), std::vector<std::string>{"finish"});
    }
    // With no frame left open the call reports false and adds no event. The page then counts as
    // loaded although its ready state stopped at "interactive", because isLoading() goes by open
    // frames.
    EXPECT_FALSE(web->finishFrame());
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebViewTest, AScriptedFailureEndsTheFramesWithItsError) {
    WebPageScript page;
    // The scripted error takes the place of the finish: the frame still starts, then fails with
    // this code, and the description reaches the delegate unchanged.
    page.failure = platform::NSError{"NSURLErrorDomain", platform::NSURLErrorCannotFindHost, "no host"};
    WebPages::script("http://gone.test/", page);
    load("http://gone.test/x");
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{webShould("http://gone.test/x", kWebOther), "start", "fail -1003"}));
    EXPECT_EQ(delegate->errors.back().localizedDescription, "no host");
}

TEST_F(WebViewTest, TheLongestScriptedPrefixDecides) {
    WebPageScript site, page;
    site.title = "站点";
    page.title = "页面";
    WebPages::script("http://a.test/", site);
    WebPages::script("http://a.test/deep/", page);
    load("http://a.test/deep/x");
    EXPECT_EQ(web->pageTitle(), "页面");
    load("http://a.test/other");
    EXPECT_EQ(web->pageTitle(), "站点");
    load("http://b.test/");
    EXPECT_EQ(web->pageTitle(), ""); // unscripted: untitled and complete
    EXPECT_EQ(web->readyState(), "complete");
}

TEST_F(WebViewTest, AJumpWithinThePageLoadsNothingButEntersTheHistory) {
    load("http://a.test/x");
    takeEvents();
    web->followLink("http://a.test/x#part");
    driver.settle();
    // The delegate is asked as for any link, but no start or finish follows, since the address
    // differs from the page shown in its fragment alone.
    EXPECT_EQ(takeEvents(), std::vector<std::string>{webShould("http://a.test/x#part", kWebLinkClicked)});
    EXPECT_EQ(web->request()->url, "http://a.test/x#part");
    EXPECT_EQ(web->historyURLs(), (std::vector<std::string>{"http://a.test/x", "http://a.test/x#part"}));
    // The step back between two entries of the same page is again a jump: it asks with the
    // back-forward type and loads nothing.
    web->goBack();
    driver.settle();
    EXPECT_EQ(takeEvents(), std::vector<std::string>{webShould("http://a.test/x", kWebBackForward)});
    EXPECT_EQ(web->request()->url, "http://a.test/x");
}

TEST_F(WebViewTest, LoadingTheAddressThePageShowsAgainLoadsItAnewInItsOwnEntry) {
    load("http://a.test/1");
    load("http://a.test/2");
    takeEvents();
    // The same address again (a screen that reloads its start page each time it appears):
    // the page loads anew and stays one entry of the history, as a reload does.
    load("http://a.test/2");
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{webShould("http://a.test/2", kWebOther), "start", "finish"}));
    // A followed link to the address already shown behaves like the repeated load: the history
    // stays at two entries and the position at 1.
    web->followLink("http://a.test/2");
    driver.settle();
    EXPECT_EQ(web->historyURLs(), (std::vector<std::string>{"http://a.test/1", "http://a.test/2"}));
    EXPECT_EQ(web->historyIndex(), 1u);
    web->goBack();
    driver.settle();
    EXPECT_EQ(web->request()->url, "http://a.test/1");
    // Back on the first page, the second is forward of it; the first again keeps it there.
    load("http://a.test/1");
    EXPECT_EQ(web->historyURLs(), (std::vector<std::string>{"http://a.test/1", "http://a.test/2"}));
    EXPECT_TRUE(web->canGoForward());
    // A form sent to the address the page shows is a new page of the history.
    auto post = URLRequest::requestWithURL("http://a.test/1");
    // The method is what sets this request apart from the repeated load above, as the address is
    // the same. From position 0 in {1, 2} it drops the forward entry 2 and adds its own, giving
    // {1, 1} at position 1.
    post.httpMethod = "POST";
    post.httpBody = "q=1";
    web->loadRequest(post);
    driver.settle();
    EXPECT_EQ(web->historyURLs(), (std::vector<std::string>{"http://a.test/1", "http://a.test/1"}));
    EXPECT_FALSE(web->canGoForward());
}

TEST_F(WebViewTest, ASchemeTheViewCannotShowFailsWithoutAStartAndChangesNothing) {
    load("http://a.test/x");
    takeEvents();
    web->followLink("tel:10086");
    driver.settle();
    // The delegate is asked first even for a scheme the view cannot show. After its consent the
    // failure comes with no start before it, and the request and history keep the earlier page.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{webShould("tel:10086", kWebLinkClicked), "fail -1002"}));
    EXPECT_EQ(web->request()->url, "http://a.test/x");
    EXPECT_EQ(web->historyURLs().size(), 1u);
    // A file address counts as one the view can show: without any script it starts and finishes
    // like an unscripted web page.
    load("file:///x");
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{webShould("file:///x", kWebOther), "start", "finish"}));
}

TEST_F(WebViewTest, TheHistoryGoesBackAndForwardAndALinkDropsTheForwardPages) {
    load("http://a.test/1");
    // Two links without settling in between are enough for two entries, because history and
    // request change when the link is allowed and not when its frames end.
    web->followLink("http://a.test/2");
    web->followLink("http://a.test/3");
    driver.settle();
    takeEvents();
    web->goBack();
    driver.settle();
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{webShould("http://a.test/2", kWebBackForward), "start", "finish"}));
    EXPECT_TRUE(web->canGoForward());
    EXPECT_EQ(web->historyIndex(), 1u);
    web->goForward();
    EXPECT_EQ(web->request()->url, "http://a.test/3");
    // Puts the position at entry 2 of {1, 2, 3}, so that the next link has a forward page to drop:
    // 3 goes and 4 takes its place.
    web->goBack();
    web->followLink("http://a.test/4");
    driver.settle();
    EXPECT_EQ(web->historyURLs(), (std::vector<std::string>{"http://a.test/1", "http://a.test/2", "http://a.test/4"}));
    EXPECT_FALSE(web->canGoForward());
    // A refused step back leaves the position where it was.
    delegate->refuse = {"http://a.test/2"};
    web->goBack();
    // Checked without settling, as the delegate's answer is taken inside goBack(). The position
    // moves only after consent, so it stays at 2, the entry of page 4.
    EXPECT_EQ(web->historyIndex(), 2u);
    EXPECT_EQ(web->request()->url, "http://a.test/4");
}

TEST_F(WebViewTest, ReloadAsksAgainForTheSamePageAndKeepsTheHistory) {
    load("http://a.test/x");
    takeEvents();
    web->reload();
    driver.settle();
    // A reload asks with its own navigation type and then runs the frames anew. A refusing
    // delegate could stop it like any other load.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{webShould("http://a.test/x", kWebReload), "start", "finish"}));
    EXPECT_EQ(web->historyURLs().size(), 1u);
}

TEST_F(WebViewTest, ANewPageAndStopLoadingCancelTheFramesStillOpen) {
    WebPageScript slow;
    // Without this the frames would have ended during load() and there would be nothing left to
    // cancel.
    slow.waitsForFinish = true;
    slow.frames = 2;
    WebPages::script("http://slow.test/", slow);
    load("http://slow.test/x");
    takeEvents();
    web->followLink("http://a.test/y");
    driver.settle();
    // The order matters: the question for the new page comes first, then one failure for each of
    // the two open frames, and then the new page's start. The old frames are cancelled only once
    // the new load has been allowed.
    EXPECT_EQ(takeEvents(),
              (std::vector<std::string>{webShould("http://a.test/y", kWebLinkClicked), "fail -999", "fail -999", "start", "finish"}));
    load("http://slow.test/z");
    takeEvents();
    // Stopping ends both frames with the same code as being replaced, but asks the delegate
    // nothing.
    web->stopLoading();
    driver.settle();
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"fail -999", "fail -999"}));
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebViewTest, AFrameInsideThePageHasThePageAsItsDocumentAndStaysOutOfTheHistory) {
    load("http://a.test/x");
    takeEvents();
    web->loadFrame("http://ads.test/banner");
    // Two requests because asked is not emptied by takeEvents(): the page itself, then the frame.
    // The size is asserted before settling, so the frame is asked for at once.
    ASSERT_EQ(delegate->asked.size(), 2u);
    EXPECT_EQ(delegate->asked.back().url, "http://ads.test/banner");
    // This is how a delegate can tell a frame from a page: the request's own address is the
    // banner, while its document is the page around it.
    EXPECT_EQ(delegate->asked.back().mainDocumentURL, "http://a.test/x");
    driver.settle();
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{webShould("http://ads.test/banner", kWebOther), "start", "finish"}));
    // The frame has started and finished by now, yet the view's request is still that of the page.
    EXPECT_EQ(web->request()->url, "http://a.test/x");
    EXPECT_EQ(web->historyURLs().size(), 1u);
}

TEST_F(WebViewTest, TheWindowsLoadEventRunsTheListenersFrameOnceThePageIsComplete) {
    WebPageScript page;
    page.frames = 2;
    page.readyStates = {"interactive", "complete"};
    page.waitsForFinish = true;
    WebPages::script("http://a.test/", page);
    load("http://a.test/x");
    // Ends the first of two frames and brings the document to "interactive", so the listener is
    // added while the load event is still to come.
    web->finishFrame();
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(
                  "window.addEventListener('load',function() { var f = document.createElement('iframe');"
                  "f.src = 'marker:///done';document.body.appendChild(f);}, false);"),
              "");
    // The listener stays quiet here because the second frame is still open. The first frame's
    // finish line is then cleared away.
    driver.settle();
    takeEvents();
    web->finishFrame();
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"finish"}); // the event fires on the loop
    driver.settle();
    // The listener's iframe is asked for like other frames inside the page. Its scheme cannot be
    // shown, so it fails without a start, but the delegate has seen the marker address.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{webShould("marker:///done", kWebOther), "fail -1002"}));
}

TEST_F(WebViewTest, AnInteractivePageFiresNoLoadEvent) {
    WebPageScript page;
    // The sole frame ends with the document at "interactive", so the page never reaches
    // "complete", which is what the load event waits for.
    page.readyStates = {"interactive"};
    WebPages::script("http://a.test/", page);
    web->loadRequest(URLRequest::requestWithURL("http://a.test/x"));
    web->stringByEvaluatingJavaScriptFromString(
        "window.addEventListener('load',function() { var f = document.createElement('iframe');f.src = 'marker:///done';}, false);");
    driver.settle();
    // The one request is the page's own; the marker address was never asked for.
    EXPECT_EQ(delegate->asked.size(), 1u);
}

TEST_F(WebViewTest, ScriptsAreRecordedAndAnsweredByThePage) {
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), ""); // no page yet
    WebPageScript page;
    // The key is the script's text as the app passes it. A script without an entry is answered
    // with an empty string, as getShareInfo(); shows.
    page.answers["getShareToWeChat()"] = R"({"title":"T"})";
    WebPages::script("http://a.test/", page);
    load("http://a.test/x");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("getShareToWeChat()"), R"({"title":"T"})");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("getShareInfo();"), "");
    // Scripts are recorded whether or not they got an answer, including the one evaluated before
    // there was a page.
    EXPECT_EQ(web->evaluatedScripts(),
              (std::vector<std::string>{"document.title", "getShareToWeChat()", "getShareInfo();"}));
}

TEST_F(WebViewTest, TheSnapshotNamesTheAddressAndTitleAndTheDocumentViewIsInTheScrollView) {
    WebPageScript page;
    page.title = "首页";
    WebPages::script("http://a.test/", page);
    load("http://a.test/x");
    EXPECT_NE(driver.snapshot().find("  web \"http://a.test/x\" title=\"首页\"\n"), std::string::npos) << driver.snapshot();
    // The app may walk down to the document view, so the nesting is checked step by step: web
    // view, scroll view, then the browser view as its single subview.
    ASSERT_EQ(web->scrollView()->superview(), web);
    ASSERT_EQ(web->scrollView()->subviews().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<UIWebBrowserView>(web->scrollView()->subviews().front()), nullptr);
}

// ---- What a page shows --------------------------------------------------------------------------------------

namespace {
// Leaves the rest of the script at its defaults, so such a page has one frame that ends by itself
// when the loop settles.
WebPageScript webPageShowing(const std::string& title, const std::string& html) {
    WebPageScript page;
    page.title = title;
    page.html = html;
    return page;
}
} // namespace

TEST_F(WebViewTest, ThePageShowsItsTextAndLinksUnderItsLineOneBlockUnderTheOther) {
    WebPages::script("http://a.test/", webPageShowing("首页", "<h1>欢迎</h1><p>今天 晴</p><a href=\"next\">下一页</a>"));
    load("http://a.test/x");
    EXPECT_NE(driver.snapshot().find("    web \"http://a.test/x\" title=\"首页\"\n"
                                     "      label \"欢迎\"\n"
                                     "      label \"今天 晴\"\n"
                                     "      link \"下一页\"\n"),
              std::string::npos)
        << driver.snapshot();
    const auto heading = driver.get(Driver::byText("欢迎"));
    const auto body = driver.get(Driver::byText("今天 晴"));
    const auto next = driver.get(Driver::byText("下一页"));
    const CGRect first = Snapshot::frameInWindow(*heading);
    const CGRect second = Snapshot::frameInWindow(*body);
    const CGRect third = Snapshot::frameInWindow(*next);
    // Margins of 15 on both sides leave 375 - 30 = 345 for a block. The web view fills the width
    // from x = 0, so window and page coordinates agree here.
    EXPECT_EQ(first.minX(), 15);
    EXPECT_EQ(first.width(), 375 - 30);
    EXPECT_EQ(first.minY(), 15);
    EXPECT_EQ(second.minY(), first.maxY() + 10);
    EXPECT_EQ(third.minY(), second.maxY() + 10);
    // The content ends 15 below the last block, matching the margin above the first one.
    EXPECT_EQ(web->scrollView()->contentSize().height, third.maxY() + 15);

    // A page that shows nothing replaces them.
    WebPages::script("http://a.test/blank", WebPageScript{});
    load("http://a.test/blank");
    EXPECT_TRUE(web->pageBlocks().empty());
    EXPECT_EQ(driver.query(Driver::byText("欢迎")), nullptr);
}

TEST_F(WebViewTest, ATappedLinkIsAFollowedLinkAndAClickScriptThePagesOwnNavigation) {
    WebPages::script("http://a.test/", webPageShowing("首页", "<a href=\"/deep/next?a=1\">下一页</a>"
                                                           "<button onclick=\"location.href='/hook'\">钩子</button>"));
    load("http://a.test/x/y");
    takeEvents();
    // Refusing the script's navigation keeps the page in place, so the same page's link can still
    // be tapped afterwards.
    delegate->refuse = {"http://a.test/hook"};
    driver.tap(Driver::byText("钩子"));
    // The button's script sets location.href, which is asked as the other type; a tapped link is
    // asked as a click.
    EXPECT_EQ(takeEvents(), std::vector<std::string>{webShould("http://a.test/hook", kWebOther)});
    EXPECT_EQ(web->request()->url, "http://a.test/x/y"); // refused: the page stays
    ASSERT_NE(driver.query(Driver::byText("下一页")), nullptr);

    driver.tap(Driver::byText("下一页"));
    const auto events = takeEvents();
    ASSERT_FALSE(events.empty());
    // "/deep/next?a=1" starts at the root, so it replaces the whole path "/x/y" and keeps the
    // host. Just the first event is checked, which leaves open how far the tap has already run the
    // load.
    EXPECT_EQ(events.front(), webShould("http://a.test/deep/next?a=1", kWebLinkClicked));
    EXPECT_EQ(web->request()->url, "http://a.test/deep/next?a=1");
    EXPECT_EQ(web->historyURLs(), (std::vector<std::string>{"http://a.test/x/y", "http://a.test/deep/next?a=1"}));
}

TEST_F(WebViewTest, ThePictureOfAPageShowsNoAddress) {
    WebPages::script("http://a.test/", webPageShowing("首页", ""));
    load("http://a.test/sid/platform:ios/SESSION-0123456789");
    auto picture = Renderer::view(*web, 1);
    ASSERT_TRUE(picture);
    const auto& pixels = *picture->bitmap();
    size_t white = 0;
    // Four bytes make a pixel. Red, green and blue must all be 255, in whatever order the first
    // three bytes hold them; the fourth byte is not looked at.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        if (pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255) ++white;
    // Each pixel has to be white, so a single drawn letter of the address or the title would fail
    // the test.
    EXPECT_EQ(white, pixels.size() / 4);
}

// ---- Pages fetched over HTTP ----------------------------------------------------------------------------------

class WebViewFetchTest : public WebViewTest {
protected:
    void SetUp() override {
        WebViewTest::SetUp();
        // From here on an address without a script is requested over HTTP. Scripted addresses are
        // still answered by their scripts, and file addresses are shown without the server.
        WebPages::setFetchesUnscripted(true);
    }
    // Looks at the events not yet taken, so a test that loads twice must call takeEvents() in
    // between; otherwise the first page's end would satisfy the wait for the second.
    bool loadedOrFailed() const {
        return std::any_of(delegate->events.begin(), delegate->events.end(),
                           [](const std::string& e) { return e == "finish" || e.starts_with("fail"); });
    }
    LoopbackHttpServer server;
};

TEST_F(WebViewFetchTest, AnUnscriptedPageIsFetchedAndItsTitleRead) {
    server.answer("/page", 200, "<html><head><TITLE>\n  校园 &amp; 家庭 </TITLE></head></html>", "text/html");
    URLRequest request = URLRequest::requestWithURL(server.baseURL() + "/page");
    // The value comes first and the field's name second.
    request.setValueForHTTPHeaderField("S1", "sid");
    web->loadRequest(request);
    // The loop is settled inside the condition so that work brought in by the reply has run before
    // the events are looked at.
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return loadedOrFailed();
    }));
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{webShould(server.baseURL() + "/page", kWebOther), "start", "finish"}));
    // The tag is matched in any case, the line break and outer spaces are dropped and the
    // reference becomes a plain ampersand.
    EXPECT_EQ(web->pageTitle(), "校园 & 家庭");
    const auto requests = server.requestsTo("/page");
    // One load must reach the server just once, carrying the request's own header fields.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("sid"), "S1");
}

TEST_F(WebViewFetchTest, APostCarriesItsHeaderFieldsAndBody) {
    server.answer("/post", 200, "<title>ok</title>", "text/html");
    URLRequest request = URLRequest::requestWithURL(server.baseURL() + "/post");
    request.httpMethod = "POST";
    request.setValueForHTTPHeaderField("", "sid");
    request.setValueForHTTPHeaderField("ios", "platform");
    request.httpBody = "a=1";
    web->loadRequest(request);
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return loadedOrFailed();
    }));
    const auto requests = server.requestsTo("/post");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("sid"), "");
    EXPECT_EQ(requests[0].header("platform"), "ios");
    // The method, the header fields and the body set on the request must arrive as given, while
    // the reply is read for its title as after a GET.
    EXPECT_EQ(requests[0].body, "a=1");
    EXPECT_EQ(web->pageTitle(), "ok");
}

TEST_F(WebViewFetchTest, AnErrorStatusOrNoAnswerFailsTheLoad) {
    server.answer("/missing", 404, "<title>Not Found</title>", "text/html");
    load(server.baseURL() + "/missing");
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return loadedOrFailed();
    }));
    EXPECT_EQ(delegate->events.back(), "fail -1011");
    // The error page has a title of its own, but a failed load does not take it over.
    EXPECT_EQ(web->pageTitle(), "");
    // Drops the first failure, which would otherwise end the next wait at once.
    takeEvents();
    load(testsupport::kClosedServerURL + std::string("/x"));
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return loadedOrFailed();
    }));
    EXPECT_EQ(delegate->events.back(), "fail -1004");
}

TEST_F(WebViewFetchTest, AReplyToACancelledPageIsDropped) {
    server.hold();
    web->loadRequest(URLRequest::requestWithURL(server.baseURL() + "/slow"));
    // Waits until the request has really reached the server; replacing the page earlier could
    // cancel it before there was any reply to drop.
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
    driver.settle();
    web->followLink("file:///local");
    server.release();
    driver.settle();
    // The condition never holds, so this simply keeps the loop running for the whole time and
    // gives the late reply a chance to arrive.
    runUntil([] { return false; }, 0.2);
    driver.settle();
    EXPECT_EQ(web->request()->url, "file:///local");
    // The replaced page fails once, when the link is followed. Its released reply must add neither
    // a second failure nor a finish.
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "fail -999"), 1);
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "finish"), 1); // the file page only
}

TEST_F(WebViewFetchTest, AFetchedPageShowsItsBodyAndItsLinksLeadOnToTheServer) {
    server.answer("/start", 200, "<title>起点</title><p>第一页</p><p><a href=\"second\">第二页</a></p>", "text/html");
    server.answer("/second", 200, "<title>终点</title><p>到了</p>", "text/html");
    load(server.baseURL() + "/start");
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        // Waits for the link's text rather than for the finish event, since the next step has to
        // tap it.
        return driver.query(Driver::byText("第二页")) != nullptr;
    })) << driver.snapshot();
    EXPECT_NE(driver.query(Driver::byText("第一页")), nullptr);
    driver.tap(Driver::byText("第二页"));
    // Searched for instead of compared with the first event, because the events of the first page
    // have not been taken.
    EXPECT_NE(std::find(delegate->events.begin(), delegate->events.end(),
                        webShould(server.baseURL() + "/second", kWebLinkClicked)),
              delegate->events.end());
    // loadedOrFailed() would already be true from the first page, so the second page's own text is
    // what shows that it has arrived.
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return driver.query(Driver::byText("到了")) != nullptr;
    })) << driver.snapshot();
    EXPECT_EQ(driver.query(Driver::byText("第一页")), nullptr);
    EXPECT_EQ(web->pageTitle(), "终点");
    // "second" is resolved against "/start" and becomes "/second", and the tap fetches it once.
    EXPECT_EQ(server.requestCount("/second"), 1u);
}

// ---- Pages too deep or too large to read on the main loop ----------------------------------------------------

namespace {

// A page of a megabyte: a heading, then the tag opened again and again, each with a letter in it.
std::string megabyteOfNested(const std::string& tag) {
    std::string html = "<title>深</title><p>开头</p>";
    // Each step opens one more level without closing the last, and carries one letter: four bytes
    // for "b", six for "div". The loop adds a step just while it still fits, so the page stays
    // within the parsed size and is not cut.
    const std::string step = "<" + tag + ">x";
    while (html.size() + step.size() <= WebDocument::kMaxParsedBytes) html += step;
    return html;
}

} // namespace

class WebViewDeepPageTest : public WebViewFetchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WebViewDeepPageTest, AMegabyteOfNestedTagsIsReadOffTheMainLoopAndThePageEnds) {
    server.answer("/deep", 200, megabyteOfNested(GetParam()), "text/html");
    // Taken before the load, so that the reading cannot slip through ahead of it. The reply can
    // still arrive, as the test needs the page fetched but not yet read.
    testsupport::GlobalQueueHold held; // the page's reading waits behind it
    load(server.baseURL() + "/deep");
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/deep") == 1; }));
    runUntil([] { return false; }, 0.5); // the reply comes in

    // The main loop turns on while the page waits to be read.
    bool fired = false;
    platform::RunLoop::main().performAfter(1, [&] { fired = true; });
    advance(1);
    driver.settle();
    // Had the page been read on the main loop, the loop would have been busy with it; the timer
    // shows that it keeps turning.
    EXPECT_TRUE(fired);
    EXPECT_TRUE(web->isLoading());
    // No part of the page is shown early: blocks appear only after the reading is done.
    EXPECT_TRUE(web->pageBlocks().empty());

    held.release();
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return loadedOrFailed();
    }));
    EXPECT_EQ(delegate->events.back(), "finish");
    EXPECT_EQ(web->pageTitle(), "深");
    ASSERT_FALSE(web->pageBlocks().empty());
    EXPECT_EQ(web->pageBlocks().front().text, "开头");
    // What lies deeper than the bound is not shown.
    size_t shown = 0;
    // Each nested tag holds exactly one 'x', so the number of letters shown tells how many levels
    // were kept.
    for (const auto& block : web->pageBlocks()) shown += std::count(block.text.begin(), block.text.end(), 'x');
    // Guards against passing by showing none of the nested text at all.
    EXPECT_GT(shown, 0u);
    EXPECT_LE(shown, WebDocument::kMaxNesting);
}

INSTANTIATE_TEST_SUITE_P(Tags, WebViewDeepPageTest, ::testing::Values("b", "div"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A page as wide as it may be: one tag of 110,000 attributes (each checked by the parser
// against those before it), or more tags than the bound; or a tag of attributes that
// never ends, by itself or because the page's size cut falls inside it. The page ends
// promptly and shows what came before the tag past the bound.
struct WidePage {
    // Also used as the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Goes between the opening and the closing paragraph; the test expects the first to be shown
    // and the last not.
    std::string middle;
    // The page runs on past the size the view reads.
    bool pastTheCut = false;
};
// GoogleTest prints a failing parameter through this, which keeps a page of up to a megabyte out
// of the output.
void PrintTo(const WidePage& c, std::ostream* os) { *os << c.name; }

class WebViewWidePageTest : public WebViewFetchTest, public ::testing::WithParamInterface<WidePage> {};

TEST_P(WebViewWidePageTest, APageWiderThanTheBoundEndsAndShowsWhatCameBefore) {
    const std::string html = "<title>宽</title><p>开头</p>" + GetParam().middle + "<p>末尾</p>";
    // Checks that the case lies on the intended side of the size cut. If the bound or a case
    // changed, the test could otherwise pass for a different reason than the one it names.
    ASSERT_EQ(html.size() > WebDocument::kMaxParsedBytes, GetParam().pastTheCut);
    server.answer("/wide", 200, html, "text/html");
    load(server.baseURL() + "/wide");
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return loadedOrFailed();
    }, 20)) << "the page is still being read";
    EXPECT_EQ(delegate->events.back(), "finish");
    EXPECT_EQ(web->pageTitle(), "宽");
    ASSERT_FALSE(web->pageBlocks().empty());
    EXPECT_EQ(web->pageBlocks().front().text, "开头");
    // The closing paragraph lies after the point where reading stops in each case, so seeing it
    // would mean that the bound did not hold.
    EXPECT_EQ(driver.query(Driver::byText("末尾")), nullptr);
}

namespace {

// "<div a0 a1 …" with attributes until the tag is `bytes` long, not ended.
std::string tagOfAttributes(size_t bytes) {
    // The last attribute may overshoot the length by up to seven bytes when its number has six
    // digits. The never-ended case leaves 64 bytes of room: 7 for that, 8 for the open quote and
    // 44 for the page's title and paragraphs make 59, so it stays under the cut.
    std::string tag = "<div";
    for (int i = 0; tag.size() < bytes; ++i) tag += " a" + std::to_string(i);
    return tag;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Pages, WebViewWidePageTest,
    ::testing::Values(WidePage{"oneTagOfAHundredThousandAttributes",
                               [] {
                                   // The attributes come to about 769,000 bytes, which keeps the
                                   // whole tag within the size read. It is their number that stops
                                   // this page, not its length.
                                   std::string tag = "<div";
                                   for (int i = 0; i < 110000; ++i) tag += " a" + std::to_string(i);
                                   return tag + ">x</div>";
                               }()},
                      WidePage{"moreTagsThanTheBound",
                               [] {
                                   std::string tags;
                                   // The title and first paragraph come before these, so the bound
                                   // is passed before the last paragraph is reached.
                                   for (size_t i = 0; i < WebDocument::kMaxTags; ++i) tags += "<br>";
                                   return tags;
                               }()},
                      // Its value's quote is never closed: the page's last paragraph is
                      // inside the tag, which runs to the page's end.
                      WidePage{"aTagOfAMegabyteNeverEnded", tagOfAttributes(WebDocument::kMaxParsedBytes - 64) + " title='"},
                      // Ended, but past the size the view reads: what it reads ends inside the tag.
                      WidePage{"aTagEndedPastTheCut", tagOfAttributes(WebDocument::kMaxParsedBytes + 4096) + ">x</div>", true}),
    [](const ::testing::TestParamInfo<WidePage>& info) { return std::string(info.param.name); });

TEST_F(WebViewFetchTest, APageReadAfterItsLoadWasReplacedOrItsViewWentIsDropped) {
    server.answer("/old", 200, "<title>旧</title><p>旧页</p>", "text/html");
    WebPageScript next;
    next.title = "新";
    next.html = "<p>新页</p>";
    // Scripted, so the second page needs neither the server nor the held queue and can end while
    // the old page still waits to be read.
    WebPages::script("about:next", next);
    {
        // The braces set how long the queue is held: the reading of the old page can start only
        // when this goes out of scope, after the new page has been loaded.
        testsupport::GlobalQueueHold held;
        load(server.baseURL() + "/old");
        ASSERT_TRUE(runUntil([&] { return server.requestCount("/old") == 1; }));
        runUntil([] { return false; }, 0.5);
        load("about:next");
    }
    runUntil([] { return false; }, 0.5); // the old page is read meanwhile
    driver.settle();
    EXPECT_EQ(web->pageTitle(), "新");
    // One block means that the old page neither replaced the new one nor added its text to it.
    ASSERT_EQ(web->pageBlocks().size(), 1u);
    EXPECT_EQ(web->pageBlocks()[0].text, "新页");
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "finish"), 1); // the new page only

    // A view gone before its page is read is no harm either.
    {
        testsupport::GlobalQueueHold held;
        load(server.baseURL() + "/old");
        // The count runs over the whole test, so the second request for the same address makes it
        // two.
        ASSERT_TRUE(runUntil([&] { return server.requestCount("/old") == 2; }));
        runUntil([] { return false; }, 0.5);
        // Both holders give up the view while its page still waits to be read. The rest of the
        // test has no expectation: running the late reading without a crash is the check, and web
        // is null from here on.
        web->removeFromSuperview();
        web.reset();
    }
    runUntil([] { return false; }, 0.5);
    driver.settle();
}

// ---- Titles of HTML -------------------------------------------------------------------------------------------

struct WebTitleCase {
    const char* name;
    const char* html;
    const char* title;
};
void PrintTo(const WebTitleCase& c, std::ostream* os) { *os << c.name; }

// Needs no screen, driver or server, since the title is read from a plain string.
class WebPagesTitleTest : public ::testing::TestWithParam<WebTitleCase> {};

TEST_P(WebPagesTitleTest, TheFirstTitleElementGivesTheTitle) {
    EXPECT_EQ(WebPages::titleOfHTML(GetParam().html), GetParam().title);
}

// The numbers 20013 and x6587 are the two characters 中 and 文 in decimal and hexadecimal. 1114112
// is one past the last code point, U+10FFFF, and it and zero each become the replacement
// character, whose UTF-8 bytes are EF BF BD. A reference that cannot be read stays as written.
INSTANTIATE_TEST_SUITE_P(
    Documents, WebPagesTitleTest,
    ::testing::Values(WebTitleCase{"Plain", "<title>意见反馈</title>", "意见反馈"},
                      WebTitleCase{"AnyCaseAndAttributes", "<TITLE lang=\"zh\">A</TITLE><title>B</title>", "A"},
                      WebTitleCase{"WhiteSpaceCollapsed", "<title>\n  a \t b  </title>", "a b"},
                      WebTitleCase{"References", "<title>&lt;&#20013;&#x6587;&gt; &quot;&#39;&amp;</title>", "<中文> \"'&"},
                      WebTitleCase{"ABrokenReferenceStands", "<title>a &b; &#; &#xZZ;</title>", "a &b; &#; &#xZZ;"},
                      WebTitleCase{"ANeverClosedTitleRunsToTheEnd", "<title>abc", "abc"},
                      WebTitleCase{"NotATitle", "<titles>x</titles>", ""},
                      WebTitleCase{"None", "<html></html>", ""},
                      WebTitleCase{"Empty", "", ""},
                      WebTitleCase{"AnOutOfRangeCodePoint", "<title>&#1114112;&#0;</title>", "\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const ::testing::TestParamInfo<WebTitleCase>& info) { return std::string(info.param.name); });

// ---- The console's page commands ------------------------------------------------------------------------------

TEST_F(WebViewTest, TheConsolesPageCommandsPlayThePagesPart) {
    load("http://a.test/1");
    takeEvents();
    DriverConsole console;
    std::string out;
    console.execute("page link http://a.test/2", out);
    console.execute("page go \"http://a.test/3\"", out);
    // Nothing has been settled by the test itself: each command has already entered its page when
    // execute() returns.
    EXPECT_EQ(web->historyURLs(), (std::vector<std::string>{"http://a.test/1", "http://a.test/2", "http://a.test/3"}));
    // Index 0 is the page loaded at the start. The events were taken after that load, so there the
    // link's question is the first line.
    EXPECT_EQ(delegate->asked[1].url, "http://a.test/2");
    EXPECT_EQ(delegate->events[0], webShould("http://a.test/2", kWebLinkClicked));
    console.execute("page back", out);
    EXPECT_EQ(web->request()->url, "http://a.test/2");
    console.execute("page forward", out);
    EXPECT_EQ(web->request()->url, "http://a.test/3");
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    // The position is already on the last entry, so the same command that worked a moment ago now
    // has to report an error.
    console.execute("page forward", out);
    EXPECT_NE(out.find("error: the web page has no page to go forward to"), std::string::npos) << out;

    // Emptied before each failing command, so that an earlier message cannot satisfy the search.
    out.clear();
    console.execute("page jump http://a.test/4", out);
    EXPECT_NE(out.find("error: usage: page link <url> | page go <url> | page back"), std::string::npos) << out;
    out.clear();
    // A known command without its address gets the same usage text as an unknown one.
    console.execute("page link", out);
    EXPECT_NE(out.find("error: usage: page link <url>"), std::string::npos) << out;
    // The fixture still holds the view, so the error shows that the console looks for a page on
    // screen and not merely for a living view.
    web->removeFromSuperview();
    out.clear();
    console.execute("page back", out);
    EXPECT_NE(out.find("error: no web page is on screen"), std::string::npos) << out;
}

TEST_F(WebViewTest, APathGivenToThePageCommandsIsOnTheServerOfThePageShown) {
    // The address has a port, a path and a query, to show which parts a bare path takes over:
    // scheme, host and port stay, while "/news/1" and "?x=1" are replaced.
    load("http://a.test:8080/news/1?x=1");
    DriverConsole console;
    std::string out;
    console.execute("page link /demo/apps", out);
    console.execute("page go /demo/zuq_open_app?k=v", out);
    // The second path is resolved against "/demo/apps", the page shown by then, and keeps its own
    // query.
    EXPECT_EQ(web->historyURLs(), (std::vector<std::string>{"http://a.test:8080/news/1?x=1", "http://a.test:8080/demo/apps",
                                                           "http://a.test:8080/demo/zuq_open_app?k=v"}));
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
}
