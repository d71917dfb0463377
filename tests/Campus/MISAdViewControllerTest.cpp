/*
 * Feeds advert replies to the shared advert page and checks when it becomes visible, how it is
 * laid out and what closing or tapping it does. A reply goes straight into adReplyReceived, or
 * comes from a loopback server after requestAndShowAd. The picture it names is then held in
 * ImageLoader until a test completes or fails it, and driver.settle() runs the loop so that the
 * result can show. One fixture lays the advert over a plain page; the other uses a tab bar with a
 * navigation stack, which the tests of closing and of opening the advert's page need.
 */
#include "support/Pictures.h"
#include "support/LoopbackHttpServer.h"
#include "support/UIFixture.h"

#include "Campus/MISAdViewController.h"
#include "Campus/MISWXWebViewController.h"
#include "Core/Utils.h"
#include "Platform/Clock.h"
#include "Platform/UserDefaults.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UITabBarController.h"
#include "Shell/MISNavigationViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISSetting.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

// Keeps the advert over a bare page, which is enough for the tests of replies, pictures and
// requests, as none of them taps anything.
class MISAdViewControllerTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Held loads stay listed in pendingURLs() until completeLoad or failLoad names them, so a
        // test can look at the page between the reply and the picture. This has to be set before a
        // reply is handled.
        ImageLoader::setHoldsLoads(true);
        // Laid over a page as the main page lays it.
        auto page = UIViewController::create();
        show(page);
        // The controller is shared, so its view is placed again over the page that this test has
        // just shown.
        ad = MISAdViewController::sharedInstance();
        ad->view()->setFrame(UIScreen::mainScreen()->bounds());
        page->view()->addSubview(ad->view());
    }
    // Both conditions count: a view that is no longer hidden but has an alpha below 1 is still not
    // taken as visible.
    bool adVisible() const { return !ad->view()->isHidden() && ad->view()->alpha() == 1; }
    std::shared_ptr<MISAdViewController> ad;
};

TEST_F(MISAdViewControllerTest, ThereIsOneAdPageAndItStartsHidden) {
    EXPECT_EQ(MISAdViewController::sharedInstance(), ad);
    EXPECT_TRUE(ad->view()->isHidden());
    EXPECT_EQ(ad->view()->alpha(), 0);
    EXPECT_EQ(ad->imageView()->superview(), ad->view());
    // The picture is centred on a 375 by 667 screen: (375 - 240) / 2 = 67.5 and (667 - 340) / 2 =
    // 163.5.
    EXPECT_EQ(ad->imageView()->frame(), (CGRect{{67.5, 163.5}, {240, 340}}));
}

TEST_F(MISAdViewControllerTest, AnAdvertThatIsOnShowsOnceItsPictureHasLoaded) {
    ad->adReplyReceived(R"({"isOpen":true,"url":"http://ads.example/page?id=3","imageUrl":"http://ads.example/p.png","error_msg":""})");
    EXPECT_EQ(ad->adURL(), "http://ads.example/page?id=3");
    // The load is already pending before the loop has run, so adReplyReceived starts it within the
    // call.
    EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://ads.example/p.png"});
    driver.settle();
    EXPECT_FALSE(adVisible()); // not before the picture

    ImageLoader::completeLoad("http://ads.example/p.png", testsupport::redPNG(240, 340));
    EXPECT_TRUE(ad->view()->isHidden()); // shown on the next turn of the loop
    driver.settle();
    EXPECT_TRUE(adVisible());
    ASSERT_TRUE(ad->imageView()->image());
    EXPECT_EQ(ad->imageView()->image()->size(), (CGSize{240, 340}));
    const auto animations = driver.animations();
    ASSERT_FALSE(animations.empty());
    EXPECT_EQ(animations.back().duration, 0.5);
}

TEST_F(MISAdViewControllerTest, RepliesThatOfferNoPictureLeaveTheAdHidden) {
    // In order: switched off, no isOpen at all, an empty picture address, one that is no URL, none
    // given, a body that is not JSON, JSON that is not an object, and an empty body. A missing
    // isOpen therefore counts as off.
    const char* replies[] = {
        R"({"isOpen":false,"url":"http://ads.example/x","imageUrl":"http://ads.example/x.png"})",
        R"({"url":"http://ads.example/x","imageUrl":"http://ads.example/x.png"})",
        R"({"isOpen":true,"url":"http://ads.example/x","imageUrl":""})",
        R"({"isOpen":true,"url":"http://ads.example/x","imageUrl":"not a url"})",
        R"({"isOpen":true,"url":"http://ads.example/x"})",
        R"(<html>502</html>)",
        R"([1,2])",
        "",
    };
    for (const char* reply : replies) {
        ad->adReplyReceived(reply);
        driver.settle();
        EXPECT_FALSE(adVisible()) << reply;
    }
    // Loads are held, so one started by an earlier reply in the loop would still be listed here.
    // The empty list shows that none of the eight replies began one.
    EXPECT_TRUE(ImageLoader::pendingURLs().empty());
    EXPECT_TRUE(driver.dialogs().empty()); // silently
}

TEST_F(MISAdViewControllerTest, APictureThatFailsToLoadLeavesTheAdHidden) {
    ad->adReplyReceived(R"({"isOpen":1,"url":"http://ads.example/x","imageUrl":"http://ads.example/broken.png"})");
    ImageLoader::failLoad("http://ads.example/broken.png", "timed out");
    driver.settle();
    EXPECT_FALSE(adVisible());
    ad->adReplyReceived(R"({"isOpen":true,"url":"http://ads.example/x","imageUrl":"http://ads.example/text.png"})");
    // This load succeeds, but its bytes do not decode to an image. Finishing the load is not
    // enough to show the advert.
    ImageLoader::completeLoad("http://ads.example/text.png", "not a picture");
    driver.settle();
    EXPECT_FALSE(adVisible());
}

TEST_F(MISAdViewControllerTest, AnAdvertPageThatIsNoURLIsNotKept) {
    ad->adReplyReceived(R"({"isOpen":true,"url":"bad url with spaces","imageUrl":"http://ads.example/p.png"})");
    // The two addresses are judged separately: a bad page address leaves adURL empty without
    // stopping the picture.
    EXPECT_EQ(ad->adURL(), std::nullopt);
    ImageLoader::completeLoad("http://ads.example/p.png", testsupport::redPNG(2, 2));
    driver.settle();
    EXPECT_TRUE(adVisible()); // the picture still shows
}

TEST_F(MISAdViewControllerTest, TheAdvertIsAskedForTheSignedInUserAndShownFromTheReply) {
    testsupport::LoopbackHttpServer http;
    MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
    http.answer("/api/ad.do", 200, R"({"isOpen":true,"url":"http://ads.example/a","imageUrl":"http://ads.example/a.png"})");
    MISSetting::sharedSetting()->userId = 42;

    ad->requestAndShowAd();
    // A pending picture means that the request was sent, answered and parsed, so the checks on the
    // request and on adURL can follow without another wait.
    ASSERT_TRUE(runUntil([] { return !ImageLoader::pendingURLs().empty(); }));
    ASSERT_EQ(http.requestCount(), 1u);
    EXPECT_EQ(http.requests()[0].path, "/api/ad.do");
    EXPECT_EQ(http.requests()[0].params.at("userId"), "42");
    EXPECT_EQ(ad->adURL(), "http://ads.example/a");
    ImageLoader::completeLoad("http://ads.example/a.png", testsupport::redPNG(240, 340));
    driver.settle();
    EXPECT_TRUE(adVisible());
}

TEST_F(MISAdViewControllerTest, AFailedAdvertRequestIsDroppedSilently) {
    testsupport::LoopbackHttpServer http;
    MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
    http.answer("/api/ad.do", 503, "busy");
    ad->requestAndShowAd();
    // A request of the test's own, answered after the advert's.
    bool answered = false;
    // The advert's request has to reach the server before the second one is sent; otherwise the
    // second answer would say nothing about the first.
    ASSERT_TRUE(runUntil([&] { return http.requestCount() == 1; }));
    // Both callbacks set the flag because the path still answers 503. What matters is that an
    // answer came, not which kind.
    MISHttpEngine::getAdWithUserId(
        -1, [&](const std::string&) { answered = true; }, [&](const platform::net::HTTPError&) { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    driver.settle();
    EXPECT_FALSE(adVisible());
    EXPECT_TRUE(driver.dialogs().empty());
    EXPECT_TRUE(ImageLoader::pendingURLs().empty());
}

// ---- The panel, closing and the advert page ---------------------------------------------------------------

class MISAdPanelTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
        // The advert over a tab bar, as the main page lays it.
        tabRoot = UIViewController::create();
        nav = MISNavigationViewController::initWithRootViewController(tabRoot);
        tabs = UITabBarController::create();
        tabs->setViewControllers({nav});
        show(tabs);
        app = std::make_shared<UIApplicationDelegate>();
        app->window = window;
        UIApplication::sharedApplication()->setDelegate(app);
        ad = MISAdViewController::sharedInstance();
        ad->view()->setFrame(UIScreen::mainScreen()->bounds());
        tabs->view()->addSubview(ad->view());
        // A non-zero user id stands for a signed-in user when the advert's page address is built.
        MISSetting::sharedSetting()->userId = 10002;
    }
    // Works for replies whose imageUrl is the p.png address completed below; with another picture
    // the load would stay held and the advert hidden.
    void showAdvert(const std::string& reply) {
        ad->adReplyReceived(reply);
        ImageLoader::completeLoad("http://ads.example/p.png", testsupport::redPNG(240, 340));
        driver.settle();
        ASSERT_FALSE(ad->view()->isHidden());
    }
    std::string lastOpenAdDate() const {
        // An absent entry reads as an empty string, so the tests can use empty() to tell whether
        // closing has written the day.
        return platform::UserDefaults::standardUserDefaults()->stringForKey("lastOpenAdDate").value_or("");
    }
    std::shared_ptr<UIViewController> tabRoot;
    std::shared_ptr<MISNavigationViewController> nav;
    std::shared_ptr<UITabBarController> tabs;
    std::shared_ptr<MISAdViewController> ad;
    std::shared_ptr<UIApplicationDelegate> app;
};

// Its imageUrl has to match the address that showAdvert completes.
constexpr const char* kAdvert = R"({"isOpen":true,"url":"http://ads.example/page","imageUrl":"http://ads.example/p.png"})";

TEST_F(MISAdPanelTest, TheAdvertLiesOnAWhitePanelOverADimmedScreenWithItsCloseButtonOnTheCorner) {
    const auto subviews = ad->view()->subviews();
    ASSERT_GE(subviews.size(), 5u);
    const auto& dimming = subviews[0];
    EXPECT_EQ(dimming->frame(), ad->view()->bounds());
    EXPECT_EQ(dimming->alpha(), 0.3);
    EXPECT_EQ(dimming->backgroundColor(), UIColor::blackColor());
    const CGRect panel = ad->panelView()->frame();
    // The panel is the picture's frame widened by 5 on each side: 67.5 - 5 = 62.5, 163.5 - 5 =
    // 158.5, 240 + 10 = 250 and 340 + 10 = 350.
    EXPECT_EQ(panel, (CGRect{{62.5, 158.5}, {250, 350}}));
    EXPECT_EQ(ad->panelView()->layer().cornerRadius, 5);
    EXPECT_EQ(ad->pictureButton()->frame(), ad->imageView()->frame());
    // The panel's right top corner is at (312.5, 158.5), so the button starts at (290, 141) and
    // its centre is (310, 161), 2.5 inside the corner both ways.
    EXPECT_EQ(ad->closeButton()->frame(), (CGRect{{panel.maxX() - 22.5, panel.minY() - 17.5}, {40, 40}}));
    // The two buttons overlap near that corner. The last subview lies on top, so a tap there
    // closes the advert instead of opening its page.
    EXPECT_EQ(subviews.back(), ad->closeButton()); // above the picture's button
}

TEST_F(MISAdPanelTest, TheCloseButtonFadesTheAdvertOutAndWritesTheDay) {
    showAdvert(kAdvert);
    driver.tap(ad->closeButton());
    EXPECT_EQ(lastOpenAdDate(), Utils::stringFromDate(platform::Date{platform::Clock::now()}, "yyyyMMdd"));
    EXPECT_EQ(lastOpenAdDate().size(), 8u);
    // The alpha takes its final value as soon as the fade starts, while the hidden flag is checked
    // after settle() has let the fade end.
    EXPECT_EQ(ad->view()->alpha(), 0);
    EXPECT_EQ(driver.animations().back().duration, 0.3);
    driver.settle();
    EXPECT_TRUE(ad->view()->isHidden());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(MISAdPanelTest, TheNextMainPageAsksForTheAdvertAgainWhateverTheDay) {
    testsupport::LoopbackHttpServer http;
    MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
    http.answer("/api/ad.do", 200, kAdvert);
    showAdvert(kAdvert);
    driver.tap(ad->closeButton());
    driver.settle();
    ad->requestAndShowAd();
    // showAdvert hands its reply over directly, so the one request counted here comes from
    // requestAndShowAd. The day written by the close button did not hold it back.
    ASSERT_TRUE(runUntil([&] { return http.requestCount() == 1; }));
    // The picture comes from the loader's cache this time.
    ASSERT_TRUE(runUntil([&] { return !ad->view()->isHidden(); }));
}

TEST_F(MISAdPanelTest, APictureTapHidesAtOnceAndOpensTheAdvertPageOnTheSelectedStack) {
    showAdvert(kAdvert);
    driver.tap(ad->pictureButton());
    // Checked before settle(): unlike the close button, a picture tap hides the view without
    // waiting for a fade.
    EXPECT_TRUE(ad->view()->isHidden());
    EXPECT_EQ(ad->view()->alpha(), 0);
    EXPECT_FALSE(lastOpenAdDate().empty());
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto browser = std::dynamic_pointer_cast<MISWXWebViewController>(nav->viewControllers().back());
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->showActionButton);
    EXPECT_TRUE(browser->hidesBottomBarWhenPushed());
    ASSERT_TRUE(browser->request());
    EXPECT_EQ(browser->request()->url, "http://ads.example/page/sid/platform:ios"); // with the session form
}

TEST_F(MISAdPanelTest, AnAdvertWithoutAPageOnlyClosesOnAPictureTap) {
    showAdvert(R"({"isOpen":true,"url":"no page here","imageUrl":"http://ads.example/p.png"})");
    // The page address is no URL, so adURL is empty and the tap has nothing to push. It still
    // hides the advert and writes the day.
    driver.tap(ad->pictureButton());
    driver.settle();
    EXPECT_TRUE(ad->view()->isHidden());
    EXPECT_FALSE(lastOpenAdDate().empty());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}
