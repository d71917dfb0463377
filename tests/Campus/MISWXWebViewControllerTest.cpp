// The web-app browser, the pay-only browser and the pay hand-off they share: scripted
// pages, the WeChat stand-in, the app-detail request on a loopback server.
#include "support/LoopbackHttpServer.h"
#include "support/OverlayTexts.h"
#include "support/UIFixture.h"

#include "Campus/MISAppDetailViewController.h"
#include "Campus/MISWXPayWebViewController.h"
#include "Campus/MISWXWebViewController.h"
#include "Campus/MISWebActionSheet.h"
#include "Core/AppDelegate.h"
#include "Core/MISAppDetailModel.h"
#include "Core/MISConfig.h"
#include "Core/MISHttpEngine.h"
#include "Platform/net/HTTPEngine.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Core/WXApiManager.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Platform/NotificationCenter.h"
#include "Platform/sdk/WXApi.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIWebView.h"
#include "Platform/ui/WebPages.h"
#include "Shell/MISNavigationViewController.h"

using namespace platform::ui;
using platform::sdk::PayReq;
using platform::sdk::PayResp;
using platform::sdk::WXApi;

namespace {

// Doubles as the expected address wherever a navigation must be refused, since the web view then
// still shows the page it was opened on.
constexpr const char* kAppPage = "http://apps.test/shop";
// Ends right after "prepay_id=", so whatever a test appends starts with the prepay id itself:
// "P&out_trade_no=T" gives the id "P" and leaves the rest as further parameters.
constexpr const char* kPayMarker = "http://pay.test/wxpay/callAppPay.action?prepay_id=";

// Builds the part after "?" in an open-app link, with one constant passed as both the second and
// the third argument. A failed encryption yields an empty string, so the link would then carry no
// payload and the tests expecting a request would time out waiting for one.
std::string sealedPayload(const std::string& json) {
    return Utils::webSafeAES256EncryptWithPlainText(json, MISConfig::kWebPageAESKey, MISConfig::kWebPageAESKey)
        .value_or("");
}

// Plays the part of WeChat answering: the response goes straight to the notification center and
// carries only a code, no prepay id. A browser therefore has to know from its own state whether
// the result is meant for it.
void postPayResult(int code) {
    auto resp = std::make_shared<PayResp>();
    resp->errCode = code;
    platform::NotificationCenter::defaultCenter().postNotificationName(MISWXPayStateNotify, resp);
}

// Keeps only the payment requests, in the order they were sent, so that any other kind of request
// to WeChat does not disturb the counts the tests make.
std::vector<std::shared_ptr<PayReq>> payRequests() {
    std::vector<std::shared_ptr<PayReq>> pays;
    for (const auto& r : WXApi::sentRequests())
        if (auto pay = std::dynamic_pointer_cast<PayReq>(r)) pays.push_back(pay);
    return pays;
}

} // namespace

class MISWXWebViewControllerTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        MISConfig::setHttpServerURL(MISConfig::HttpServer::EduCloudWeb, "http://edu.test");
        WebPageScript shop;
        shop.title = "商城";
        WebPages::script(kAppPage, shop);
        WXApi::registerApp("wx-test", "QLTeacherPVL");
    }
    // The browser pushed over a first page, its page loaded.
    std::shared_ptr<MISWXWebViewController> openBrowser(const std::string& url = kAppPage) {
        // A plain controller lies under the browser, so that going back or popping to the root has
        // somewhere to land: the stack goes from two controllers to one. Each call replaces all
        // three members, which gives tests that loop a fresh stack per round.
        first = UIViewController::create();
        nav = MISNavigationViewController::initWithRootViewController(first);
        show(nav);
        browser = MISWXWebViewController::initWithShareURLRequest(platform::net::URLRequest::requestWithURL(url));
        nav->pushViewController(browser, false);
        // Lets the first page finish loading, so a later check that the address is unchanged
        // compares against a page that is really there.
        driver.settle();
        return browser;
    }
    // Reads the web view's current request, or gives an empty string when it has none, so a page
    // that never loaded fails a comparison instead of dereferencing null.
    std::string shownURL(const std::shared_ptr<MISWebViewController>& page) const {
        return page->webView()->request() ? page->webView()->request()->url : "";
    }
    std::vector<std::string> toasts(const std::shared_ptr<UIViewController>& page) const {
        return testsupport::toastTexts(*page->view());
    }

    // These three stay null until openBrowser runs; tests that build their own controllers leave
    // them unused.
    std::shared_ptr<UIViewController> first;
    std::shared_ptr<MISNavigationViewController> nav;
    std::shared_ptr<MISWXWebViewController> browser;
};

// ---- Pay hand-off -----------------------------------------------------------------------------------

struct HandOffCase {
    const char* name;
    // Appended to kPayMarker to make the full address.
    const char* afterMarker;
    const char* prepayId;
    // The whole second "&"-separated part, name included, whatever that name is:
    // "P&o=1&app_type=1" gives "o=1". It is empty when nothing follows the id.
    const char* outTrade;
    // 2 when app_type=2 is present, 1 when only app_type=1 is, 0 when there is neither.
    int64_t scene;
    // True whenever app_type=1 is present, even if app_type=2 follows and sets the scene to 2.
    bool mall;
    // Path and query only; the test puts the server address in front.
    const char* resultPage;
};

class MISWXPayHandOffTest : public MISWXWebViewControllerTest, public ::testing::WithParamInterface<HandOffCase> {};

TEST_P(MISWXPayHandOffTest, TheHandOffIsKeptAndItsResultPageLoadsOnSuccess) {
    const auto& c = GetParam();
    openBrowser();
    browser->webView()->navigate(std::string(kPayMarker) + c.afterMarker, UIWebViewNavigationType::Other);
    driver.settle();
    EXPECT_EQ(shownURL(browser), kAppPage); // the hand-off never loads
    EXPECT_EQ(browser->wxPrepayid(), c.prepayId);
    EXPECT_EQ(browser->wxOutTradeNO(), c.outTrade);
    EXPECT_EQ(browser->wxPaySceneType(), c.scene);
    EXPECT_EQ(browser->isScoreMall(), c.mall);
    // Exactly one request may go out per hand-off, and it must carry the same id the browser kept.
    const auto pays = payRequests();
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0]->prepayId, c.prepayId);

    postPayResult(0);
    driver.settle();
    EXPECT_EQ(shownURL(browser), std::string("http://edu.test") + c.resultPage);
}

// The page follows the scene, not the mall flag: the last case has both app types and still gets
// the meal page. The third case shows how the query is joined: the trade part is empty but its
// separators stay, so "prepay_id=P", "&", "" and "&order_status=0" give
// "prepay_id=P&&order_status=0".
const HandOffCase kHandOffs[] = {
    {"Meal", "P&out_trade_no=T&app_type=2", "P", "out_trade_no=T", 2, false,
     "/mealWXpay/clientReturn.action?prepay_id=P&out_trade_no=T&order_status=0"},
    {"Mall", "P&out_trade_no=T&app_type=1", "P", "out_trade_no=T", 1, true,
     "/mallWXpay/clientReturn.action?prepay_id=P&out_trade_no=T&order_status=0"},
    {"GeneralWithoutOutTradePart", "P", "P", "", 0, false, "/wxpay/clientReturn.action?prepay_id=P&&order_status=0"},
    {"BothAppTypesAreAMeal", "P&o=1&app_type=1&app_type=2", "P", "o=1", 2, true,
     "/mealWXpay/clientReturn.action?prepay_id=P&o=1&order_status=0"},
};

INSTANTIATE_TEST_SUITE_P(PayURLs, MISWXPayHandOffTest, ::testing::ValuesIn(kHandOffs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISWXWebViewControllerTest, TheMarkerIsFoundWithoutRegardToCase) {
    openBrowser();
    // Both the path and the parameter name differ in case from kPayMarker, yet the id comes out as
    // "Q", in its own case. A clicked link is used here, where the other hand-offs use the type
    // Other.
    browser->webView()->navigate("http://pay.test/WXPay/CallAppPay.action?Prepay_Id=Q&x=1",
                                 UIWebViewNavigationType::LinkClicked);
    driver.settle();
    EXPECT_EQ(browser->wxPrepayid(), "Q");
    EXPECT_EQ(payRequests().size(), 1u);
}

TEST_F(MISWXWebViewControllerTest, WithoutWeChatOrWithAnOldOneTheHandOffIsRefusedWithAToast) {
    // Support for the API is off in both rounds, so the first one also fixes the order of the
    // checks: a missing app is reported before an old version.
    const std::pair<bool, const char*> cases[] = {{false, "您还没有微信App，请下载安装"},
                                                  {true, "您当前的微信版本不支持支付功能"}};
    for (const auto& [installed, toast] : cases) {
        SCOPED_TRACE(toast);
        WXApi::setWXAppInstalled(installed);
        WXApi::setWXAppSupportApi(false);
        openBrowser();
        browser->webView()->navigate(std::string(kPayMarker) + "P&a=1", UIWebViewNavigationType::Other);
        // The toast is read before settling, so it has to be put up within the navigate call.
        EXPECT_EQ(toasts(browser), std::vector<std::string>{toast});
        driver.settle();
        EXPECT_EQ(shownURL(browser), kAppPage);
        // The id stays empty because the refusal comes before the address is taken apart; nothing
        // is left over that a later result could use.
        EXPECT_EQ(browser->wxPrepayid(), "");
        EXPECT_TRUE(payRequests().empty());
    }
}

TEST_F(MISWXWebViewControllerTest, AHandOffWithoutPrepayIdIsRefusedAndSendsNothing) {
    openBrowser();
    // The first part after the marker is empty, so there is no id, while the second part still
    // parses. The trade text is therefore kept although the payment is refused.
    browser->webView()->navigate(std::string(kPayMarker) + "&out_trade_no=T", UIWebViewNavigationType::Other);
    driver.settle();
    EXPECT_EQ(shownURL(browser), kAppPage);
    EXPECT_EQ(browser->wxOutTradeNO(), "out_trade_no=T");
    EXPECT_TRUE(payRequests().empty());
    postPayResult(0); // nothing was sent, so nothing waits for a result
    driver.settle();
    EXPECT_EQ(shownURL(browser), kAppPage);
}

TEST_F(MISWXWebViewControllerTest, ACancelledPaymentLoadsTheResultPageWithItsCodeOnce) {
    openBrowser();
    browser->webView()->navigate(std::string(kPayMarker) + "P&t=1", UIWebViewNavigationType::Other);
    // Posted without settling first: the browser must already be waiting for its result when
    // navigate returns. The code goes into the page address as it is, so -2 becomes
    // "order_status=-2".
    postPayResult(-2);
    driver.settle();
    EXPECT_EQ(shownURL(browser), "http://edu.test/wxpay/clientReturn.action?prepay_id=P&t=1&order_status=-2");
    // The first result ended the wait. If the browser still listened for its payment, this one
    // would load the page again with "order_status=0".
    postPayResult(0); // answered already
    driver.settle();
    EXPECT_EQ(shownURL(browser), "http://edu.test/wxpay/clientReturn.action?prepay_id=P&t=1&order_status=-2");
}

TEST_F(MISWXWebViewControllerTest, ASecondHandOffAfterAResultCarriesOnlyItsOwnTradeNumber) {
    openBrowser();
    browser->webView()->navigate(std::string(kPayMarker) + "P1&out_trade_no=T1", UIWebViewNavigationType::Other);
    postPayResult(0);
    driver.settle();
    ASSERT_EQ(shownURL(browser), "http://edu.test/wxpay/clientReturn.action?prepay_id=P1&out_trade_no=T1&order_status=0");
    // This hand-off has no second part, so a trade number left over from the first would show up
    // here as "out_trade_no=T1". The expected address has the empty part instead,
    // "P2&&order_status=0".
    browser->webView()->navigate(std::string(kPayMarker) + "P2", UIWebViewNavigationType::Other);
    driver.settle();
    EXPECT_EQ(browser->wxPrepayid(), "P2");
    EXPECT_EQ(browser->wxOutTradeNO(), "");
    postPayResult(0);
    driver.settle();
    EXPECT_EQ(shownURL(browser), "http://edu.test/wxpay/clientReturn.action?prepay_id=P2&&order_status=0");
}

TEST_F(MISWXWebViewControllerTest, ABrowserThatHandedOffNoPaymentStaysOnItsPage) {
    openBrowser();
    // The browser hears this notification, but without a hand-off it has no payment to match it
    // with and must ignore it.
    postPayResult(0);
    driver.settle();
    EXPECT_EQ(shownURL(browser), kAppPage);
}

TEST_F(MISWXWebViewControllerTest, OnlyTheBrowserThatPaidLoadsAResultPageAndItsRegistrationEndsWithIt) {
    openBrowser();
    auto other = MISWXWebViewController::initWithURL("http://apps.test/other", false);
    nav->pushViewController(other, false);
    driver.settle();
    // Only the upper browser pays, yet one notification reaches both. The lower one has to stay on
    // its page, or a single payment would load result pages across the stack.
    other->webView()->navigate(std::string(kPayMarker) + "P2&z=2", UIWebViewNavigationType::Other);
    postPayResult(0);
    driver.settle();
    EXPECT_EQ(shownURL(other), "http://edu.test/wxpay/clientReturn.action?prepay_id=P2&z=2&order_status=0");
    EXPECT_EQ(shownURL(browser), kAppPage);

    auto& center = platform::NotificationCenter::defaultCenter();
    // Counted while both browsers are alive, so the expected drop is exactly one: the lower
    // browser must keep its registration.
    const size_t observers = center.observerCount(MISWXPayStateNotify);
    nav->popViewControllerAnimated(false);
    driver.settle();
    // The test's own pointer keeps the popped browser alive, so it has to be released before the
    // count is taken.
    other.reset();
    EXPECT_EQ(center.observerCount(MISWXPayStateNotify), observers - 1);
}

TEST_F(MISWXWebViewControllerTest, ThePayOnlyBrowserChoosesTheMallPageByAppTypeOne) {
    // The same parameters lead elsewhere than in the web-app browser. Here app_type=1 decides by
    // itself, so both types together give the mall page rather than the meal page, and app_type=2
    // alone gives the general page.
    const std::pair<const char*, const char*> cases[] = {
        {"P&o=1&app_type=1&app_type=2", "http://edu.test/mallWXpay/clientReturn.action?prepay_id=P&o=1&order_status=0"},
        {"P&o=1&app_type=2", "http://edu.test/wxpay/clientReturn.action?prepay_id=P&o=1&order_status=0"},
    };
    for (const auto& [afterMarker, result] : cases) {
        SCOPED_TRACE(afterMarker);
        // Made from a request, because a pay-only browser made from a text does not listen for
        // results, as the next test shows.
        auto pay = MISWXPayWebViewController::initWithWXPayURLRequest(platform::net::URLRequest::requestWithURL(kAppPage));
        show(MISNavigationViewController::initWithRootViewController(pay));
        pay->webView()->navigate(std::string(kPayMarker) + afterMarker, UIWebViewNavigationType::Other);
        postPayResult(0);
        driver.settle();
        EXPECT_EQ(shownURL(pay), result);
    }
}

TEST_F(MISWXWebViewControllerTest, ThePayOnlyBrowserMadeFromATextHearsNoResults) {
    auto& center = platform::NotificationCenter::defaultCenter();
    const size_t before = center.observerCount(MISWXPayStateNotify);
    auto pay = MISWXPayWebViewController::initWithWXPayURLString(kAppPage);
    // The count is unchanged right after creation, so this way of making the browser adds no
    // observer.
    EXPECT_EQ(center.observerCount(MISWXPayStateNotify), before);
    show(MISNavigationViewController::initWithRootViewController(pay));
    pay->webView()->navigate(std::string(kPayMarker) + "P&o=1", UIWebViewNavigationType::Other);
    // The hand-off itself still works and the id is kept; only the result goes unheard, which
    // leaves the page as it was.
    EXPECT_EQ(pay->wxPrepayid(), "P");
    postPayResult(0);
    driver.settle();
    EXPECT_EQ(shownURL(pay), kAppPage);
}

// ---- Open-app link ------------------------------------------------------------------------------------

class MISWXOpenAppTest : public MISWXWebViewControllerTest {
protected:
    void SetUp() override {
        MISWXWebViewControllerTest::SetUp();
        // Sends the app-detail requests to the loopback server, where the tests can count them and
        // read their parameters.
        MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
        // The usual reply, a record whose appId matches the "A1" in the links. Tests that need
        // another reply set it again for the same path.
        http.answer("/thirdPartyApp/searchAppInfo.do", 200,
                    R"({"appId":"A1","appName":"口算","ordered":"1","appPackage":"kousuan"})");
        auto setting = MISSetting::sharedSetting();
        // Differs from the identity's id below, so the check on zuqId tells which of the two was
        // sent: "900001", not 10002.
        setting->userId = 10002;
        auto identity = MISMutiIdentifyModel::create();
        identity->zuq_userId = MISMutiIdentifyModel::textValue("900001");
        setting->mutiIdentifyModel = identity;
    }
    testsupport::LoopbackHttpServer http;
};

TEST_F(MISWXOpenAppTest, AnOpenAppLinkFetchesTheAppAndPresentsItsDetailThenPopsToTheRoot) {
    const UIWebViewNavigationType kinds[] = {UIWebViewNavigationType::LinkClicked,
                                             UIWebViewNavigationType::FormSubmitted, UIWebViewNavigationType::Other};
    // The server's count runs on over all rounds, and each round makes two requests: one for the
    // link and one from the detail page. The link's request is thus at index 0, then 2, then 4.
    size_t asked = 0;
    for (auto kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        openBrowser();
        // Written in capitals here and in small letters in the other tests, so the marker has to
        // match in either case.
        browser->webView()->navigate("http://apps.test/ZUQ_OPEN_APP?" + sealedPayload(R"({"appId":"A1"})"), kind);
        // Checked before anything settles: the navigation is refused at once, and the lookup goes
        // on after that.
        EXPECT_EQ(shownURL(browser), kAppPage);
        ASSERT_TRUE(runUntil([&] { return http.requestCount() > asked; }));
        const auto request = http.requests()[asked];
        EXPECT_EQ(request.path, "/thirdPartyApp/searchAppInfo.do");
        EXPECT_EQ(request.params.at("appId"), "A1");
        EXPECT_EQ(request.params.at("zuqId"), "900001");
        EXPECT_EQ(request.params.at("source"), "ios");
        // The detail page is looked for on the navigation controller, because the browser has been
        // popped by then and could not present it.
        ASSERT_TRUE(runUntil([&] { return nav->presentedViewController() != nullptr; }));
        driver.settle();
        auto stack = std::dynamic_pointer_cast<MISNavigationViewController>(nav->presentedViewController());
        ASSERT_TRUE(stack);
        auto detail = std::dynamic_pointer_cast<MISAppDetailViewController>(stack->viewControllers().front());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->appModel->appName, "口算");
        EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
        EXPECT_EQ(nav->viewControllers().size(), 1u); // the browser's own stack is back at its root
        // The detail page asks for the record again as it appears.
        ASSERT_TRUE(runUntil([&] { return http.requestCount() == asked + 2; }));
        asked += 2;
        // Takes the presented stack down before the next round builds a new one.
        stack->dismissViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(MISWXOpenAppTest, AnOpenAppLinkWithoutAnAppIsRefusedAndAsksNothing) {
    openBrowser();
    // Each link fails at a different step: a text that cannot be decrypted, no payload, a
    // decrypted text that is not JSON, JSON that is an array, an object without appId, and an
    // empty appId.
    const std::string links[] = {
        "http://apps.test/zuq_open_app?garbage",
        "http://apps.test/zuq_open_app?",
        "http://apps.test/zuq_open_app?" + sealedPayload("not json"),
        "http://apps.test/zuq_open_app?" + sealedPayload(R"(["appId","A1"])"),
        "http://apps.test/zuq_open_app?" + sealedPayload(R"({"name":"A1"})"),
        "http://apps.test/zuq_open_app?" + sealedPayload(R"({"appId":""})"),
    };
    for (const auto& link : links) {
        browser->webView()->navigate(link, UIWebViewNavigationType::LinkClicked);
        driver.settle();
        EXPECT_EQ(shownURL(browser), kAppPage) << link;
    }
    // A request of the test's own, answered after any the links sent: it is the only one.
    bool answered = false;
    // Either callback ends the wait, so the probe works whatever the server replies.
    MISHttpEngine::getAppDetailWithAppId(
        "probe", "0", [&](const std::string&) { answered = true; },
        [&](const platform::net::HTTPError&) { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    driver.settle();
    ASSERT_EQ(http.requestCount(), 1u);
    EXPECT_EQ(http.requests()[0].params.at("appId"), "probe");
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(MISWXOpenAppTest, AReplyWithoutTheAppsRecordPresentsNothingAndSaysItFailed) {
    // All of these arrive with status 200, so the request itself succeeds and only the content can
    // be refused: an error object, a body that is not JSON, an array, and a record for "B2" when
    // "A1" was asked for. The last one means the reply's appId has to match the link's.
    const char* replies[] = {R"({"status":1,"message":"应用不存在"})", "<html>502</html>", "[]",
                             R"({"appId":"B2","appName":"别的应用"})"};
    size_t asked = 0;
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        http.answer("/thirdPartyApp/searchAppInfo.do", 200, reply);
        openBrowser();
        // A second browser makes the stack three deep, so an unwanted pop to the root would show
        // as a drop from 3 to 1.
        auto pushed = MISWXWebViewController::initWithURL("http://apps.test/other", false);
        nav->pushViewController(pushed, false);
        driver.settle();
        pushed->webView()->navigate("http://apps.test/zuq_open_app?" + sealedPayload(R"({"appId":"A1"})"),
                                    UIWebViewNavigationType::LinkClicked);
        ASSERT_TRUE(runUntil([&] { return http.requestCount() > asked; }));
        asked = http.requestCount();
        // Waits for the toast before settling and reads it right away, while it is still on the
        // page.
        ASSERT_TRUE(runUntil([&] { return !toasts(pushed).empty(); }));
        EXPECT_EQ(toasts(pushed), std::vector<std::string>{MISWXWebViewController::kAppDetailFailedText});
        driver.settle();
        EXPECT_EQ(pushed->presentedViewController(), nullptr);
        EXPECT_EQ(nav->presentedViewController(), nullptr);
        EXPECT_EQ(nav->viewControllers().size(), 3u); // nothing presented, nothing popped
        EXPECT_EQ(shownURL(pushed), "http://apps.test/other");
    }
}

TEST_F(MISWXOpenAppTest, AFailedAppRequestLeavesThePageAndSaysSo) {
    // Unlike the replies above, this one fails as a request and so takes the error path, but the
    // user must see the same text.
    http.answer("/thirdPartyApp/searchAppInfo.do", 500, "down");
    openBrowser();
    browser->webView()->navigate("http://apps.test/zuq_open_app?" + sealedPayload(R"({"appId":"A1"})"),
                                 UIWebViewNavigationType::LinkClicked);
    ASSERT_TRUE(runUntil([&] { return http.requestCount() == 1; }));
    ASSERT_TRUE(runUntil([&] { return !toasts(browser).empty(); }));
    EXPECT_EQ(toasts(browser), std::vector<std::string>{MISWXWebViewController::kAppDetailFailedText});
    driver.settle();
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(shownURL(browser), kAppPage);
}

// ---- Bar items, share sheet and closing ------------------------------------------------------------

TEST_F(MISWXWebViewControllerTest, NoRightItemWhileAPageLoadsAndTheShareButtonOnceThePageAnswers) {
    WebPageScript shared;
    shared.title = "活动";
    // Holds the page in the middle of loading until finishFrame is called, which makes the state
    // without a right item observable.
    shared.waitsForFinish = true;
    // Answers are looked up by the script's text, so this has to match what the browser evaluates.
    // The reply's "title", "url" and "desp" become the three share values checked below.
    shared.answers["getShareInfo();"] = R"({"title":"T","url":"http://u","desp":"D"})";
    WebPages::script("http://apps.test/shared", shared);
    openBrowser("http://apps.test/shared");
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem(), nullptr);
    browser->webView()->finishFrame();
    driver.settle();
    ASSERT_NE(browser->navigationItem()->rightBarButtonItem(), nullptr);
    // The bar shows the page's own title; the "T" from the share information is kept apart from
    // it.
    EXPECT_EQ(browser->title(), "活动");
    EXPECT_EQ(browser->shareTitle(), "T");
    EXPECT_EQ(browser->shareURLString(), "http://u");
    EXPECT_EQ(browser->shareDescription(), "D");
    // The button has the same image with and without share information, so the style of the sheet
    // it opens is what tells the two cases apart.
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDetail"));
    auto sheets = driver.all(Driver::byKind<MISWebActionSheet>());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<MISWebActionSheet>(sheets[0])->style(), MISWebActionSheetStyleShare);
}

TEST_F(MISWXWebViewControllerTest, APageWithoutShareInformationGetsTheMoreButton) {
    // The shop page has no scripted answer to the share question, so the share values stay empty
    // and the sheet opens in its plain style.
    openBrowser();
    EXPECT_EQ(browser->shareTitle(), "");
    EXPECT_EQ(browser->shareURLString(), "");
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDetail"));
    auto sheets = driver.all(Driver::byKind<MISWebActionSheet>());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<MISWebActionSheet>(sheets[0])->style(), MISWebActionSheetStylePlain);
}

TEST_F(MISWXWebViewControllerTest, OpenedFromTheSplashItClosesUnanimatedThenRunsTheBlockAndTheStartPages) {
    auto below = UIViewController::create();
    show(below);
    auto splashBrowser = MISWXWebViewController::initWithURL(kAppPage, false);
    // Set, like the block, before the browser is presented and its page loads.
    splashBrowser->setIsSplash(true);
    int blockRuns = 0;
    splashBrowser->setCallBackBlock([&] { ++blockRuns; });
    // Presented rather than pushed, so closing has to dismiss the whole navigation stack and not
    // just pop the browser.
    below->presentViewController(UINavigationController::initWithRootViewController(splashBrowser), false);
    driver.settle();
    ASSERT_TRUE(driver.query(Driver::byText("返回"))); // the "返回" item runs goBack
    // Called directly, with no settling before the checks, so a closing that was animated or put
    // off would fail them.
    splashBrowser->goBack();
    // Without animation the dismissal is over at once, and the block has run.
    EXPECT_EQ(below->presentedViewController(), nullptr);
    EXPECT_EQ(splashBrowser->view()->window(), nullptr);
    EXPECT_EQ(blockRuns, 1);
    driver.settle();
    // Settling runs whatever was still pending; a count of 2 would mean the block was also called
    // at a later stage of the closing.
    EXPECT_EQ(blockRuns, 1);
}

TEST_F(MISWXWebViewControllerTest, NotOpenedFromTheSplashItClosesAsTheBrowserDoes) {
    openBrowser();
    // The splash flag is not set here, so the same item pops the browser off its stack and leaves
    // only the first page.
    driver.tap(Driver::byText("返回"));
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}
