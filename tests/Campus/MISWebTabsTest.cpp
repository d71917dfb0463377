// The web pages of the tab bar (featured, study), the "发现" page and the score mall on
// scripted pages: their start pages, the hooks of the featured page, the links that
// open web-app browsers, the mall's pay results.
#include "support/OverlayTexts.h"
#include "support/UIFixture.h"

#include "Campus/MISChoiceViewController.h"
#include "Campus/MISGrowViewController.h"
#include "Campus/MISResourceViewController.h"
#include "Campus/MISScoreMallViewController.h"
#include "Campus/MISWXWebViewController.h"
#include "Campus/MISWebActionSheet.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/WXApiManager.h"
#include "Forum/MISClassViewController.h"
#include "Platform/NotificationCenter.h"
#include "Platform/net/URLCache.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/sdk/WXApi.h"
#include "Platform/sdk/WXApiObject.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWebView.h"
#include "Platform/ui/WebPages.h"
#include "Shell/MISNavigationViewController.h"

using namespace platform::ui;

namespace {

// The root of the school web pages. SetUp makes it the server address, so the start pages tested
// here begin with it, apart from the "发现" page, which has an address of its own in the setting.
constexpr const char* kEdu = "http://edu.test";

} // namespace

class MISWebTabsTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Must be set before a page is created, since the pages build their start address from it.
        MISConfig::setHttpServerURL(MISConfig::HttpServer::EduCloudWeb, kEdu);
        platform::sdk::WXApi::registerApp("wx-test", "QLTeacherPVL");
    }
    // Tests that leave this out run as a visitor. That changes the start address or its headers
    // and puts an item on the left of the navigation bar.
    void signIn(const std::string& sid = "S1") {
        auto setting = MISSetting::sharedSetting();
        setting->userId = 10002;
        setting->sid = sid;
    }
    // The page as the root of a navigation stack on screen.
    template <class T>
    std::shared_ptr<T> showInStack(std::shared_ptr<T> page) {
        // Every call builds a new stack and `nav` then means the newest one. The page is its root,
        // so one controller on the stack means that nothing has been opened over it. settle() lets
        // the start page finish, unless its script holds it back.
        nav = MISNavigationViewController::initWithRootViewController(page);
        show(nav);
        driver.settle();
        return page;
    }
    // The request the web view holds now. A navigation the page has refused does not change it,
    // which is how the tests see that a hook or link was caught.
    static std::optional<platform::net::URLRequest> shownRequest(const std::shared_ptr<UIWebView>& web) {
        return web->request();
    }
    std::shared_ptr<MISWebActionSheet> openSheet() {
        auto sheets = driver.all(Driver::byKind<MISWebActionSheet>());
        // Null stands for no sheet and also for more than one, so a sheet opened twice fails the
        // tests as surely as a missing one.
        return sheets.size() == 1 ? std::static_pointer_cast<MISWebActionSheet>(sheets[0]) : nullptr;
    }
    std::shared_ptr<MISNavigationViewController> nav;
};

// ---- Featured ------------------------------------------------------------------------------------------

TEST_F(MISWebTabsTest, TheFeaturedPageIsARootPostWithTheSidAndPlatformHeaders) {
    signIn();
    auto choice = showInStack(MISChoiceViewController::create());
    EXPECT_EQ(choice->title(), "精选");
    const auto request = shownRequest(choice->webView());
    ASSERT_TRUE(request);
    // The address stays bare because the user's data goes into the headers, the same shape as
    // MISWebPageBridge::headerForm().
    EXPECT_EQ(request->url, kEdu);
    EXPECT_EQ(request->httpMethod, "POST");
    EXPECT_EQ(request->valueForHTTPHeaderField("sid"), "S1");
    EXPECT_EQ(request->valueForHTTPHeaderField("platform"), "ios");
    // A signed-in user has no left item here; the next test shows that a visitor gets one.
    EXPECT_EQ(choice->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_NE(choice->navigationItem()->rightBarButtonItem(), nullptr);
    const auto events = platform::sdk::Analytics::events();
    EXPECT_NE(std::find(events.begin(), events.end(), "event_selected"), events.end());
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The subtracted heights are those of the status bar (20), the navigation bar (44) and the tab
    // bar (49). On a screen 667 points high 667 - 113 = 554 remain for the page.
    EXPECT_EQ(choice->webView()->frame(), (CGRect{{0, 0}, {screen.width, screen.height - 20 - 44 - 49}}));
    EXPECT_EQ(choice->webView()->superview(), choice->view());
}

TEST_F(MISWebTabsTest, AVisitorGetsAnEmptySidAndTheBackItemToTheLoginPage) {
    auto choice = showInStack(MISChoiceViewController::create());
    ASSERT_TRUE(shownRequest(choice->webView()));
    // The header is present with an empty value. Nothing of the session is sent for a visitor, but
    // the server still sees the same set of headers.
    EXPECT_EQ(shownRequest(choice->webView())->valueForHTTPHeaderField("sid"), "");
    EXPECT_NE(choice->navigationItem()->leftBarButtonItem(), nullptr);
}

TEST_F(MISWebTabsTest, EveryAppearanceEmptiesTheCacheAndLoadsTheStartPageAgain) {
    signIn();
    auto choice = showInStack(MISChoiceViewController::create());
    auto cache = platform::net::URLCache::sharedURLCache();
    // Taken after the first appearance, which has had its own effect on the count. The test then
    // looks only at the difference.
    const int emptied = cache->removeAllCount();
    // A submitted form is loaded in the tab itself, unlike a tapped link. It takes the page away
    // from its start address, so the return to it below can be seen.
    choice->webView()->navigate("http://edu.test/news/1", UIWebViewNavigationType::FormSubmitted);
    driver.settle();
    EXPECT_EQ(shownRequest(choice->webView())->url, "http://edu.test/news/1");
    // Pushing another screen and popping it makes the page disappear and appear again without
    // creating it anew.
    nav->pushViewController(UIViewController::create(), false);
    driver.settle();
    nav->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_EQ(shownRequest(choice->webView())->url, kEdu);
    // Exactly one more: the page's return empties the cache once, and neither the form nor the
    // push does.
    EXPECT_EQ(cache->removeAllCount(), emptied + 1);
}

TEST_F(MISWebTabsTest, ATappedLinkOpensAWebAppBrowserAndNeverLoadsInTheTab) {
    signIn();
    auto choice = showInStack(MISChoiceViewController::create());
    // The address ends in the class-circle hook's marker on purpose. For a tapped link the kind of
    // navigation decides first, so a browser opens and not the class-circle list.
    choice->webView()->followLink("http://edu.test/news/call_news_bj");
    driver.settle();
    // The tab still holds its start page: the link was refused there and given to the browser.
    EXPECT_EQ(shownRequest(choice->webView())->url, kEdu);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto browser = std::dynamic_pointer_cast<MISWXWebViewController>(nav->viewControllers().back());
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->hidesBottomBarWhenPushed());
    ASSERT_TRUE(browser->request());
    // The browser gets the link's address unchanged, without a sid or a platform part added.
    EXPECT_EQ(browser->request()->url, "http://edu.test/news/call_news_bj");
}

TEST_F(MISWebTabsTest, APageNavigationToTheClassCircleHookPushesTheClassCircleList) {
    signIn();
    auto choice = showInStack(MISChoiceViewController::create());
    // These two kinds are not tapped links, so the address is checked for hooks. The test before
    // this one uses almost the same address as a link and gets a browser.
    for (auto kind : {UIWebViewNavigationType::Other, UIWebViewNavigationType::FormSubmitted}) {
        choice->webView()->navigate("http://edu.test/app/call_news_bj", kind);
        driver.settle();
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        auto list = nav->viewControllers().back();
        EXPECT_TRUE(std::dynamic_pointer_cast<MISClassViewController>(list));
        EXPECT_TRUE(list->hidesBottomBarWhenPushed());
        // The hook's address is only a signal and is not loaded, so the tab keeps its start page.
        EXPECT_EQ(shownRequest(choice->webView())->url, kEdu);
        // Back to a stack of one, or the second round would find three controllers instead of two.
        nav->popViewControllerAnimated(false);
        driver.settle();
    }
    const auto events = platform::sdk::Analytics::events();
    // One event for each push. The list of events keeps growing over the rounds, so two rounds
    // give 2.
    EXPECT_EQ(std::count(events.begin(), events.end(), "event_selected_forum_list"), 2);
}

// An address the page navigates to and the three texts expected from it. The texts are never
// missing: what cannot be read is expected as "".
struct ShareHookCase {
    const char* name;
    std::string url;
    const char* title;
    const char* link;
    const char* desp;
};

class MISShareHookTest : public MISWebTabsTest, public ::testing::WithParamInterface<ShareHookCase> {};

TEST_P(MISShareHookTest, TheShareHookOpensTheShareSheetWithItsTexts) {
    const auto& c = GetParam();
    signIn();
    auto choice = showInStack(MISChoiceViewController::create());
    // Goes through the web view, so the case covers the whole way: the navigation is caught, the
    // address is parsed, the texts are stored and the sheet is opened.
    choice->webView()->navigate(c.url, UIWebViewNavigationType::Other);
    driver.settle();
    EXPECT_EQ(shownRequest(choice->webView())->url, kEdu);
    EXPECT_EQ(choice->shareTitle, c.title);
    EXPECT_EQ(choice->shareURLString, c.link);
    EXPECT_EQ(choice->shareDesp, c.desp);
    auto sheet = openSheet();
    // The sheet is expected in every case, also where all three texts are empty. A broken hook
    // costs the texts, not the sheet.
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->style(), MISWebActionSheetStyleShare);
}

// The marker may stand at the start or behind other text. What follows the one separator is
// percent-decoded as a whole and then read as JSON, so one bad or cut escape, or bytes that are no
// UTF-8, empties all three texts even where the title looks complete. A key missing from good JSON
// empties only its own text.
const ShareHookCase kShareHooks[] = {
    {"Bare", "iossharenewsto:%7B%22title%22%3A%22T%22%2C%22url%22%3A%22http%3A%2F%2Fu%22%2C%22desp%22%3A%22D%22%7D", "T",
     "http://u", "D"},
    {"BehindAPrefix", "http://edu.test/x/iossharenewsto:%7B%22title%22%3A%22%E6%96%B0%E9%97%BB%22%7D", "新闻", "", ""},
    {"UnencodedJSON", R"(iossharenewsto:{"title":"A","url":"B","desp":"C"})", "A", "B", "C"},
    {"MarkerAlone", "iossharenewsto", "", "", ""},
    {"MarkerAndSeparator", "iossharenewsto:", "", "", ""},
    {"BadEscape", "iossharenewsto:%7B%22title%22%3A%22T%ZZ%7D", "", "", ""},
    {"CutEscape", "iossharenewsto:%7B%22title%22%3A%22T%22%7", "", "", ""},
    {"NoUTF8", "iossharenewsto:%7B%22title%22%3A%22%FF%22%7D", "", "", ""},
    {"NoJSON", "iossharenewsto:hello", "", "", ""},
    // The separator is one character, whatever its width in bytes.
    {"AFullWidthSeparator", R"(iossharenewsto：{"title":"A","url":"B","desp":"C"})", "A", "B", "C"},
    {"AnEncodedFullWidthSeparator", "iossharenewsto%EF%BC%9A%7B%22title%22%3A%22T%22%7D", "T", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Hooks, MISShareHookTest, ::testing::ValuesIn(kShareHooks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISWebTabsTest, ANewShareHookReplacesTheTextsOfTheLastOne) {
    signIn();
    auto choice = showInStack(MISChoiceViewController::create());
    // Calls the parser directly, as the web view adds nothing here. The first call fills all three
    // texts, and the second has no JSON to read.
    choice->parseURLString(R"(iossharenewsto:{"title":"A","url":"B","desp":"C"})");
    choice->parseURLString("iossharenewsto");
    // Empty, not "A": the texts are reset even when the new hook brings nothing, so news from an
    // earlier hook cannot be shared under a later one.
    EXPECT_EQ(choice->shareTitle, "");
    EXPECT_EQ(choice->shareURLString, "");
    EXPECT_EQ(choice->shareDesp, "");
}

TEST_F(MISWebTabsTest, TheShareSheetsWeChatItemsSendTheNewsToTheirScene) {
    const std::pair<const char*, int> items[] = {{"Web.bundle/MISShare2WXSession", 0},
                                                 {"Web.bundle/MISShare2WXTimeLine", 1}};
    signIn();
    auto choice = showInStack(MISChoiceViewController::create());
    size_t sent = 0;
    for (const auto& [item, scene] : items) {
        SCOPED_TRACE(item);
        // Each round opens its own sheet through the hook, because tapping an item closes the
        // sheet.
        choice->webView()->navigate(R"(iossharenewsto:{"title":"新闻","url":"http://news.test/1","desp":"说明"})",
                                    UIWebViewNavigationType::Other);
        driver.settle();
        ASSERT_TRUE(openSheet());
        driver.tap(Driver::byImage(item));
        driver.settle();
        const auto requests = platform::sdk::WXApi::sentRequests();
        // The requests add up over the rounds. A count one higher each time rules out both a tap
        // that sends nothing and one that sends twice.
        ASSERT_EQ(requests.size(), ++sent);
        auto request = std::dynamic_pointer_cast<platform::sdk::SendMessageToWXReq>(requests.back());
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->scene, scene);
        ASSERT_NE(request->message, nullptr);
        EXPECT_EQ(request->message->title, "新闻");
        EXPECT_EQ(request->message->description, "说明");
        auto page = std::dynamic_pointer_cast<platform::sdk::WXWebpageObject>(request->message->mediaObject);
        ASSERT_NE(page, nullptr);
        // The link in the message is the one from the hook's JSON, not the address of the page in
        // the tab.
        EXPECT_EQ(page->webpageUrl, "http://news.test/1");
    }
}

// ---- Study -----------------------------------------------------------------------------------------------

TEST_F(MISWebTabsTest, TheStudyPageUsesTheTabFormAndItsTitleFollowsThePage) {
    WebPageScript study;
    study.title = "资源云";
    // The key carries the semicolon of the script the tab pages evaluate. The answer has no desp,
    // which is expected further down as an empty text.
    study.answers["getShareInfo();"] = R"({"title":"S","url":"http://s"})";
    // The script is filed under the bare address, while the page is asked for with
    // "/sid/platform:ios/S1" behind it. The title and share texts below show that the longer
    // address still gets this script.
    WebPages::script("http://edu.test/appcenter/ziyuanyun", study);
    signIn();
    auto resource = showInStack(MISResourceViewController::create());
    EXPECT_EQ(shownRequest(resource->webView())->url, "http://edu.test/appcenter/ziyuanyun/sid/platform:ios/S1");
    EXPECT_EQ(shownRequest(resource->webView())->httpMethod, "GET");
    EXPECT_EQ(resource->title(), "资源云");
    EXPECT_EQ(resource->shareTitle, "S");
    EXPECT_EQ(resource->shareURLString, "http://s");
    EXPECT_EQ(resource->shareDesp, "");
    const auto events = platform::sdk::Analytics::events();
    EXPECT_NE(std::find(events.begin(), events.end(), "event_resource"), events.end());

    // A link goes to a web-app browser here as on the featured page. The tab is left as it was,
    // and the navigation after it starts from the start page.
    resource->webView()->followLink("http://edu.test/course/7");
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<MISWXWebViewController>(nav->viewControllers().back()));
    // The same marker that opens the class-circle list from the featured page. This page has no
    // check for it and simply loads the address.
    resource->webView()->navigate("http://edu.test/course/call_news_bj", UIWebViewNavigationType::Other);
    driver.settle();
    EXPECT_EQ(shownRequest(resource->webView())->url, "http://edu.test/course/call_news_bj"); // no hooks here
}

TEST_F(MISWebTabsTest, AVisitorsStudyPageIsTheClientForm) {
    auto resource = showInStack(MISResourceViewController::create());
    // "client" stands where a signed-in user's sid would be, as in MISWebPageBridge::tabURLForm().
    EXPECT_EQ(shownRequest(resource->webView())->url, "http://edu.test/appcenter/ziyuanyun/sid/platform:ios/client");
    EXPECT_NE(resource->navigationItem()->leftBarButtonItem(), nullptr);
}

TEST_F(MISWebTabsTest, TheWaitOverlayShowsWhileThePageLoads) {
    WebPageScript slow;
    // Holds the load open until finishFrame() is called. Without it the load would be over when
    // showInStack() returns, and the overlay could not be observed.
    slow.waitsForFinish = true;
    WebPages::script("http://edu.test/appcenter/ziyuanyun", slow);
    signIn();
    auto resource = showInStack(MISResourceViewController::create());
    EXPECT_EQ(testsupport::overlayTexts(driver), std::vector<std::string>{"加载中..."});
    resource->webView()->finishFrame();
    driver.settle();
    // Checked after settle(), which gives the overlay time to go once the load has ended.
    EXPECT_TRUE(testsupport::overlayTexts(driver).empty());
}

TEST_F(MISWebTabsTest, APersonTappingTheFeaturedPagesLinksReachesWhatThePageAsks) {
    WebPageScript featured;
    featured.title = "精选";
    // The page holds the three ways out side by side. The first link's own address does nothing
    // and its script changes the location, so the page sees a script's navigation. The button does
    // the same with the share hook, and only the last one is a real link.
    featured.html = "<p><a href=\"javascript:void(0)\" onclick=\"location.href='/call_news_bj'\">班级圈</a></p>"
                    "<p><button onclick=\"location.href='iossharenewsto:%7B%22title%22%3A%22T%22%2C%22url%22%3A"
                    "%22http%3A%2F%2Fn%2F1%22%2C%22desp%22%3A%22D%22%7D'\">分享</button></p>"
                    "<p><a href=\"/demo/apps\">校园订餐</a></p>";
    WebPages::script(kEdu, featured);
    signIn();
    auto choice = showInStack(MISChoiceViewController::create());
    // The page's own script: the class-circle list, not a browser.
    driver.tap(Driver::byText("班级圈"));
    // Two controllers and the list on top: the navigation was treated as the script's doing,
    // although a person tapped a link to cause it.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<MISClassViewController>(nav->viewControllers().back()));
    // Brings the page back to the top so that its elements can be tapped again. Its return also
    // loads the start page anew.
    nav->popViewControllerAnimated(false);
    driver.settle();
    // The share hook: the share sheet with the item's texts.
    driver.tap(Driver::byText("分享"));
    ASSERT_TRUE(openSheet());
    EXPECT_EQ(choice->shareTitle, "T");
    EXPECT_EQ(choice->shareURLString, "http://n/1");
    driver.tap(Driver::byText("取消"));
    // Gives the cancelled sheet time to go. Its cover lies over the whole screen and would take
    // the next tap.
    driver.advance(1);
    // A followed link: a web-app browser on the link's whole address.
    driver.tap(Driver::byText("校园订餐"));
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto browser = std::dynamic_pointer_cast<MISWXWebViewController>(nav->viewControllers().back());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(browser->request());
    // The link says only "/demo/apps"; the web view completes it with the page's server before the
    // browser is opened.
    EXPECT_EQ(browser->request()->url, "http://edu.test/demo/apps");
    EXPECT_EQ(shownRequest(choice->webView())->url, kEdu);
}

// ---- Score mall -------------------------------------------------------------------------------------------

class MISScoreMallTest : public MISWebTabsTest {
protected:
    // Plays the part of WeChat's answer. The notification goes to every listener, so each screen
    // has to know for itself whether it is waiting for a payment. settle() then lets a result page
    // load.
    void postPayResult(int code) {
        auto resp = std::make_shared<platform::sdk::PayResp>();
        resp->errCode = code;
        platform::NotificationCenter::defaultCenter().postNotificationName(MISWXPayStateNotify, resp);
        driver.settle();
    }
};

TEST_F(MISScoreMallTest, TheMallsTitleIsEmptyAndItsLeftItemTheLoginsUntilTheFirstPageHasLoaded) {
    WebPageScript shop;
    shop.title = "积分商城";
    // Keeps the first load open, so the test can look at the bar before and after it.
    shop.waitsForFinish = true;
    WebPages::script("http://edu.test/productShow/getPudcts", shop);
    auto mall = showInStack(MISScoreMallViewController::create());
    EXPECT_EQ(shownRequest(mall->webView())->url, "http://edu.test/productShow/getPudcts/sid/platform:ios/client");
    EXPECT_EQ(mall->title(), "");
    auto before = mall->navigationItem()->leftBarButtonItem();
    // Kept to be compared later. The title is still empty at this point, since it comes from the
    // page.
    ASSERT_NE(before, nullptr);
    mall->webView()->finishFrame();
    driver.settle();
    EXPECT_EQ(mall->title(), "积分商城");
    auto after = mall->navigationItem()->leftBarButtonItem();
    ASSERT_NE(after, nullptr);
    // Comparing the two items shows that the left one was replaced and not just kept: the first
    // finished load brings the "返回" button.
    EXPECT_NE(after, before);
    auto back = std::dynamic_pointer_cast<UIButton>(after->customView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->titleForState(0), "返回");
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Only the status bar and the navigation bar are taken off. There is no 49 for a tab bar as on
    // the featured page, so on 667 points the mall has 603.
    EXPECT_EQ(mall->webView()->frame().height(), screen.height - 20 - 44);
}

TEST_F(MISScoreMallTest, ASignedInMallHasNoLeftItemBeforeItsPage) {
    WebPageScript shop;
    // The load must not finish, because a finished one sets the back button and would hide the
    // state this test is about.
    shop.waitsForFinish = true;
    WebPages::script("http://edu.test/productShow/getPudcts", shop);
    signIn();
    auto mall = showInStack(MISScoreMallViewController::create());
    EXPECT_EQ(shownRequest(mall->webView())->url, "http://edu.test/productShow/getPudcts/sid/platform:ios/S1");
    // The item a visitor sees while the page loads is not there for a signed-in user, who has
    // nothing on the left until the page is done.
    EXPECT_EQ(mall->navigationItem()->leftBarButtonItem(), nullptr);
}

TEST_F(MISScoreMallTest, ProductLinksOpenAWebAppBrowser) {
    signIn();
    auto mall = showInStack(MISScoreMallViewController::create());
    // A tapped link, so it opens over the mall. Navigations made by the page's own scripts stay in
    // the mall, as the tests below use them.
    mall->webView()->followLink("http://edu.test/product/3");
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto browser = std::dynamic_pointer_cast<MISWXWebViewController>(nav->viewControllers().back());
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->hidesBottomBarWhenPushed());
}

TEST_F(MISScoreMallTest, TheMallsHandOffLeadsToItsResultPageByAppTypeOne) {
    // Each pair is what follows "prepay_id=" and the page that must come after the result.
    // app_type=1 leads to mallWXpay, app_type=2 to wxpay. The app_type part itself is gone from
    // the result address, and WeChat's code is added as order_status.
    const std::pair<const char*, const char*> cases[] = {
        {"P&o=1&app_type=1", "http://edu.test/mallWXpay/clientReturn.action?prepay_id=P&o=1&order_status=-2"},
        {"P&o=1&app_type=2", "http://edu.test/wxpay/clientReturn.action?prepay_id=P&o=1&order_status=-2"},
    };
    signIn();
    auto mall = showInStack(MISScoreMallViewController::create());
    for (const auto& [afterMarker, result] : cases) {
        SCOPED_TRACE(afterMarker);
        // Read again in each round: the first round ends on a result page, so the second does not
        // begin at the start page.
        const std::string before = shownRequest(mall->webView())->url;
        mall->webView()->navigate(std::string("http://edu.test/wxpay/callAppPay.action?prepay_id=") + afterMarker,
                                  UIWebViewNavigationType::Other);
        driver.settle();
        // The hand-off address is caught and not loaded. The mall stays where it is until the
        // answer arrives.
        EXPECT_EQ(shownRequest(mall->webView())->url, before);
        // -2 is WeChat's code for a payment the user cancelled. The result page is opened for it
        // as well, so the server learns of the cancelling.
        postPayResult(-2);
        EXPECT_EQ(shownRequest(mall->webView())->url, result);
    }
}

TEST_F(MISScoreMallTest, APaymentHandedOffLaterOwnsTheResultAndTheMallsUnansweredOneEnds) {
    signIn();
    auto mall = showInStack(MISScoreMallViewController::create());
    const std::string start = shownRequest(mall->webView())->url;
    // The mall now waits for the result of M1. Its result page would be the mallWXpay one because
    // of app_type=1.
    mall->webView()->navigate("http://edu.test/wxpay/callAppPay.action?prepay_id=M1&o=1&app_type=1",
                              UIWebViewNavigationType::Other);
    driver.settle(); // WeChat never answers this one
    mall->webView()->followLink("http://edu.test/product/3");
    driver.settle();
    auto browser = std::dynamic_pointer_cast<MISWXWebViewController>(nav->viewControllers().back());
    ASSERT_TRUE(browser);
    // A second payment, handed off by the browser over the mall. It has no app_type, and its
    // result below goes to the wxpay address.
    browser->webView()->navigate("http://edu.test/wxpay/callAppPay.action?prepay_id=B2&o=2",
                                 UIWebViewNavigationType::Other);
    driver.settle();
    // A single answer while two screens have handed off a payment. It belongs to the newer one, so
    // only the browser moves, with B2 in its address.
    postPayResult(0);
    EXPECT_EQ(shownRequest(browser->webView())->url,
              "http://edu.test/wxpay/clientReturn.action?prepay_id=B2&o=2&order_status=0");
    // The mall must not take B2's result for M1: it would report a payment as done that was never
    // answered.
    EXPECT_EQ(shownRequest(mall->webView())->url, start);
    postPayResult(0); // and no later result is the mall's either
    EXPECT_EQ(shownRequest(mall->webView())->url, start);
}

TEST_F(MISScoreMallTest, BackWalksThePagesHistoryFirstThenLeavesTheMall) {
    signIn();
    // The mall is pushed over an empty page here instead of being the root, so that the back
    // button has somewhere to leave to.
    nav = MISNavigationViewController::initWithRootViewController(UIViewController::create());
    show(nav);
    auto mall = MISScoreMallViewController::create();
    nav->pushViewController(mall, false);
    driver.settle();
    const std::string start = shownRequest(mall->webView())->url;
    // A navigation by the page's script loads in the mall and adds an entry to its history; a
    // tapped link would open a browser instead.
    mall->webView()->navigate("http://edu.test/productShow/detail/3", UIWebViewNavigationType::Other);
    driver.settle();
    ASSERT_TRUE(mall->webView()->canGoBack());
    driver.tap(Driver::byText("返回"));
    driver.settle();
    // The first tap is used up by the web view's history: the stack is unchanged and the mall is
    // on its start page again.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(shownRequest(mall->webView())->url, start);
    // With no history left, the same button now pops the mall, and the stack goes from 2 to 1.
    ASSERT_FALSE(mall->webView()->canGoBack());
    driver.tap(Driver::byText("返回"));
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(MISScoreMallTest, TheMallPagesPayButtonHandsItsPaymentOverInTheMall) {
    WebPageScript shop;
    shop.title = "积分商城";
    // The "&amp;" signs are HTML and reach the script as "&", so the navigation carries o=2 and
    // app_type=1 as separate values. The address is relative and is completed with the page's
    // server.
    shop.html = "<button onclick=\"location.href='/wxpay/callAppPay.action?prepay_id=P9&amp;o=2&amp;app_type=1'\">"
                "立即兑换</button><a href=\"/product/3\">详情</a>";
    WebPages::script("http://edu.test/productShow/getPudcts", shop);
    signIn();
    auto mall = showInStack(MISScoreMallViewController::create());
    const std::string start = shownRequest(mall->webView())->url;
    driver.tap(Driver::byText("立即兑换"));
    EXPECT_EQ(nav->viewControllers().size(), 1u); // handed over, not a browser
    // The page is still on its start address after the tap: the payment was caught before anything
    // was loaded.
    EXPECT_EQ(shownRequest(mall->webView())->url, start);
    postPayResult(0);
    // app_type=1 chose mallWXpay and was dropped, o=2 was kept, and the code 0 became
    // order_status=0.
    EXPECT_EQ(shownRequest(mall->webView())->url,
              "http://edu.test/mallWXpay/clientReturn.action?prepay_id=P9&o=2&order_status=0");
}

TEST_F(MISScoreMallTest, AMallThatStartedNoPaymentIgnoresPayResults) {
    signIn();
    auto mall = showInStack(MISScoreMallViewController::create());
    // A success code with no payment under way. The notification reaches the mall too, but there
    // is no prepay id to build a result address from.
    postPayResult(0);
    EXPECT_EQ(shownRequest(mall->webView())->url, "http://edu.test/productShow/getPudcts/sid/platform:ios/S1");
}

TEST_F(MISScoreMallTest, WithoutWeChatTheMallSaysSoAndStays) {
    // Switched off before the mall starts its payment. The page then loads as usual, and the
    // missing app matters only at the hand-off.
    platform::sdk::WXApi::setWXAppInstalled(false);
    signIn();
    auto mall = showInStack(MISScoreMallViewController::create());
    mall->webView()->navigate("http://edu.test/wxpay/callAppPay.action?prepay_id=P&o=1", UIWebViewNavigationType::Other);
    // The text is read right after the navigation without a settle() between, so it has to be on
    // the view as soon as the hand-off has been turned down.
    EXPECT_EQ(testsupport::toastTexts(*mall->view()), std::vector<std::string>{"您还没有微信App，请下载安装"});
    EXPECT_TRUE(platform::sdk::WXApi::sentRequests().empty());
}

TEST_F(MISScoreMallTest, TheMoreButtonsSheetSharesOnlyWhenThePageGaveALink) {
    // An answer with a link gives the share style, an empty answer the plain one. The user is
    // signed in for both, so the link alone makes the difference.
    const std::pair<const char*, int64_t> cases[] = {{R"({"title":"T","url":"http://m"})", MISWebActionSheetStyleShare},
                                                     {"", MISWebActionSheetStylePlain}};
    for (const auto& [answer, style] : cases) {
        SCOPED_TRACE(answer);
        WebPageScript shop;
        shop.answers["getShareInfo();"] = answer;
        // Scripts the same address again with the other answer. The mall of this round is created
        // afterwards, so it reads the new one.
        WebPages::script("http://edu.test/productShow/getPudcts", shop);
        signIn();
        auto mall = showInStack(MISScoreMallViewController::create());
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDetail"));
        auto sheet = openSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->style(), style);
        // Closes the sheet before the next round, since openSheet() accepts just one sheet in the
        // window.
        sheet->cancel();
        driver.settle();
    }
}

// ---- "发现" -----------------------------------------------------------------------------------------------

TEST_F(MISWebTabsTest, TheGrowPageLoadsTheAppURLWithTheTokenOnceAndKeepsItsViewOffScreen) {
    signIn();
    // The address comes from the setting and not from the server set in SetUp. It has to be there
    // before the page is created and shown.
    MISSetting::sharedSetting()->appURL = "http://grow.test/app";
    auto grow = showInStack(MISGrowViewController::create());
    EXPECT_EQ(grow->title(), "发现");
    ASSERT_TRUE(shownRequest(grow->webView()));
    EXPECT_TRUE(shownRequest(grow->webView())->url.starts_with("http://grow.test/app/sid/"));
    // The token's content is not opened here. The two checks only say that something follows
    // "/sid/", so an empty token would fail the test.
    EXPECT_GT(shownRequest(grow->webView())->url.size(), std::string("http://grow.test/app/sid/").size());
    // The web view has loaded its page although it sits in no other view. Code that reaches the
    // page through the view tree would not find it.
    EXPECT_EQ(grow->webView()->superview(), nullptr);
    EXPECT_EQ(grow->navigationItem()->leftBarButtonItem(), nullptr);

    auto visitorGrow = MISGrowViewController::create();
    // The flag alone brings the left item: the setting still holds the signed-in user from the
    // start of this test.
    visitorGrow->isVisitorLogin = true;
    showInStack(visitorGrow);
    EXPECT_NE(visitorGrow->navigationItem()->leftBarButtonItem(), nullptr);
}

TEST_F(MISWebTabsTest, AVisitorsGrowPageIsTheAppURLAsItStands) {
    MISSetting::sharedSetting()->appURL = "http://grow.test/app";
    auto grow = showInStack(MISGrowViewController::create());
    ASSERT_TRUE(shownRequest(grow->webView()));
    // Without a user neither "/sid/" nor "client" is added, unlike the study page's address for a
    // visitor.
    EXPECT_EQ(shownRequest(grow->webView())->url, "http://grow.test/app");
}

TEST_F(MISWebTabsTest, TheGrowPagesLinksOpenAPlainBrowser) {
    signIn();
    MISSetting::sharedSetting()->appURL = "http://grow.test/app";
    auto grow = showInStack(MISGrowViewController::create());
    // The link opens over the page, and the page itself stays below it as the root of the stack.
    grow->webView()->followLink("http://grow.test/item");
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto browser = std::dynamic_pointer_cast<MISWebViewController>(nav->viewControllers().back());
    ASSERT_TRUE(browser);
    // A web-app browser could pass the cast above as well, so a second cast has to fail to show
    // that this is the plain kind.
    EXPECT_FALSE(std::dynamic_pointer_cast<MISWXWebViewController>(browser));
}

TEST_F(MISWebTabsTest, TheRefreshButtonStopsALoadingPageAndReloadsALoadedOne) {
    WebPageScript slow;
    // Both the first load and the reload stay open because of this, so isLoading() can be read
    // between the taps.
    slow.waitsForFinish = true;
    WebPages::script("http://edu.test/appcenter/ziyuanyun", slow);
    signIn();
    auto resource = showInStack(MISResourceViewController::create());
    ASSERT_TRUE(resource->webView()->isLoading());
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonRefresh"));
    // The first tap finds a load under way and stops it.
    EXPECT_FALSE(resource->webView()->isLoading());
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonRefresh"));
    // The second tap of the same button finds nothing loading and starts the page again. What the
    // button does depends on the state of the web view at the time of the tap.
    EXPECT_TRUE(resource->webView()->isLoading());
    EXPECT_EQ(resource->webView()->historyURLs().size(), 1u); // the same page again
}
