// The splash page on the UI stand-in: the advert comes from a loopback HTTP server, its
// picture waits in the image loader until the test completes it, and the manual clock
// drives both one-second timers. The hand-over to the start pages is counted by a
// delegate that records loadPages and, with auto-login, by the session's connections.
#include "support/FakeMessageServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/Pictures.h"
#include "support/UIFixture.h"

#include "Campus/MISWXWebViewController.h"
#include "Core/AppDelegate.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Platform/Singletons.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/TypeName.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISSplashViewController.h"

#include <functional>

using namespace platform::ui;

namespace {

// The server files canned replies and request counts under this path, so it has to match the path
// the page posts to.
constexpr char kAdvertPath[] = "/si/startoverImage.do";
// Doubles as the key under which the held load is completed or failed. It must stay the same as
// imageUrl in kAdvert.
constexpr char kPicture[] = "http://127.0.0.1:9/splash/ad.png";
// Must stay the same as url in kAdvert, because the tests compare the opened address with it.
constexpr char kLink[] = "http://school.example/activity?id=7";
// A picture, and a link that wants the session id.
constexpr char kAdvert[] =
    R"({"imageUrl":"http://127.0.0.1:9/splash/ad.png","url":"http://school.example/activity?id=7","isSid":1})";

// Counts the start-page decisions the page asks for, and makes none.
struct CountingAppDelegate : AppDelegate {
    // The tests read this as the number of times the splash page handed over.
    int loadPagesCalls = 0;
    void loadPages() override { ++loadPagesCalls; }
};

} // namespace

// Owns the advert server, the counting app delegate and the current splash page, and offers the
// steps of a splash run. Its members are public because the scenarios in kEndings are plain
// lambdas outside the class.
class SplashPageTest : public testsupport::UIFixture {
public:
    // The scenarios below act through the fixture.
    using UIFixture::advance;
    using UIFixture::driver;

    void SetUp() override {
        // Comes first because the app delegate below is given the fixture's window.
        UIFixture::SetUp();
        // Without this a picture could finish by itself, and the tests could not choose the moment
        // it arrives.
        ImageLoader::setHoldsLoads(true);
        MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
        app = std::make_shared<CountingAppDelegate>();
        app->window = window;
        // Puts the counting delegate in place before a page exists, so that a page's hand-over
        // lands in loadPagesCalls.
        UIApplication::sharedApplication()->setDelegate(app);
    }

    // A new splash page as the window's root; its advert request has reached the server.
    void openSplash() {
        // Taken anew for each page, because the count runs on when a test opens several pages in a
        // loop.
        const size_t before = http.requestCount(kAdvertPath);
        splash = MISSplashViewController::create();
        show(splash);
        // The wait runs the loop but leaves the manual clock alone. A failed ASSERT here leaves
        // this helper only; the calling test goes on.
        ASSERT_TRUE(runUntil([&] { return http.requestCount(kAdvertPath) == before + 1; }));
    }
    // The advert's reply has been read and its picture is on its way.
    void waitForPicture(const std::string& url = kPicture) {
        // The list must hold exactly this address, so a second load or one left over from an
        // earlier page fails the wait.
        ASSERT_TRUE(runUntil([&] { return ImageLoader::pendingURLs() == std::vector<std::string>{url}; }));
    }
    void pictureArrives(const std::string& url = kPicture) {
        // The picture has the size of the test screen, which the snapshot later shows as "bitmap
        // 375x667".
        ASSERT_TRUE(ImageLoader::completeLoad(url, testsupport::redPNG(375, 667)));
    }
    // The advert is on screen with its countdown at 3.
    void showAdvert(const std::string& reply = kAdvert, const std::string& picture = kPicture) {
        // The reply must be set before the page opens, since opening sends the request.
        http.answer(kAdvertPath, 200, reply);
        openSplash();
        waitForPicture(picture);
        pictureArrives(picture);
        // A picture that has arrived is shown on the next turn, so the countdown reads 3 only
        // after this.
        driver.settle();
    }
    // Coming to the foreground can itself end the page. Settling lets a hand-over queued by it run
    // before the caller counts.
    void backgroundAndForeground() {
        auto application = UIApplication::sharedApplication();
        application->enterBackground();
        application->enterForeground();
        driver.settle();
    }
    // Counts over the whole test and not per page; tests that open several pages compare it with
    // an earlier value.
    int handedOver() const { return app->loadPagesCalls; }
    // What the skip button shows.
    std::string countdownShown() { return splash->skipButton()->isHidden() ? "-" : splash->countdownLabel()->text(); }

    // Declared before the app and the page, so it is destroyed after them.
    testsupport::LoopbackHttpServer http;
    std::shared_ptr<CountingAppDelegate> app;
    std::shared_ptr<MISSplashViewController> splash;
};

// ---- The page ends once, whatever happens ---------------------------------------------------------

struct Ending {
    // Also becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Runs inside the test body on the live fixture and should leave the page handed over once.
    std::function<void(SplashPageTest&)> events;
};
// GoogleTest finds this by argument-dependent lookup; otherwise it would print the struct's raw
// bytes on a failure.
void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

class SplashEndsOnceTest : public SplashPageTest, public ::testing::WithParamInterface<Ending> {};

// Plays one scenario, then offers the page further chances to end: 10 seconds, a return to the
// foreground and 10 seconds more. A count of 2 means a timer or an observer outlived the page's
// end.
TEST_P(SplashEndsOnceTest, LoadPagesRunsOnceAtItsTime) {
    GetParam().events(*this);
    // Nothing that comes later hands over again.
    driver.advance(10);
    backgroundAndForeground();
    driver.advance(10);
    EXPECT_EQ(handedOver(), 1);
}

// The ways a page can end: by time, by skipping, by a return to the foreground, or by coming back
// from the link's browser.
const Ending kEndings[] = {
    {"NoReplyEndsAtTwoSeconds",
     [](SplashPageTest& t) {
         // Keeps the server from replying, so the launch picture's timer is the one thing that can
         // end the page.
         t.http.hold();
         t.openSplash();
         EXPECT_EQ(t.countdownShown(), "-");
         // 1.9 and then 0.1 seconds bracket the limit: nothing just before two seconds, the
         // hand-over at two.
         t.driver.advance(1.9);
         EXPECT_EQ(t.handedOver(), 0);
         t.driver.advance(0.1);
         EXPECT_EQ(t.handedOver(), 1);
         // Without an advert the flag is set by the time the page ends; with one, it is set as
         // soon as the advert shows.
         EXPECT_TRUE(MISSetting::sharedSetting()->hasShowedSplashView);
         t.driver.advance(5);
         EXPECT_EQ(t.handedOver(), 1);
         t.http.release();
     }},
    {"AdvertCountsThreeTwoOneThenEnds",
     [](SplashPageTest& t) {
         t.http.answer(kAdvertPath, 200, kAdvert);
         t.openSplash();
         t.waitForPicture();
         t.driver.advance(1); // the launch picture's second tick
         EXPECT_FALSE(MISSetting::sharedSetting()->hasShowedSplashView);
         t.pictureArrives();
         t.driver.settle();
         EXPECT_TRUE(MISSetting::sharedSetting()->hasShowedSplashView);
         EXPECT_EQ(t.countdownShown(), "3");
         t.driver.advance(1); // the launch picture's ticks have stopped: no end at 2 s
         EXPECT_EQ(t.countdownShown(), "2");
         EXPECT_EQ(t.handedOver(), 0);
         t.driver.advance(1);
         EXPECT_EQ(t.countdownShown(), "1");
         // The hand-over comes as the label turns to 1, two seconds after the advert appeared; the
         // page does not wait for a 0.
         EXPECT_EQ(t.handedOver(), 1);
         // A late tap on the link can no longer open the browser over a page that has already
         // handed over.
         EXPECT_FALSE(t.splash->accessActivityButton()->isEnabled());
     }},
    {"SkipInTheCountdownEndsAtOnce",
     [](SplashPageTest& t) {
         t.showAdvert();
         t.driver.advance(1);
         EXPECT_EQ(t.countdownShown(), "2");
         t.driver.tap(t.splash->skipButton());
         EXPECT_EQ(t.handedOver(), 1);
         // Skipping sets the counter to 0 but leaves the label alone, so the two differ from here
         // on.
         EXPECT_EQ(t.splash->countdown, 0);
         t.driver.advance(5);
         EXPECT_EQ(t.countdownShown(), "2"); // the countdown stopped
     }},
    {"ForegroundBeforeAnyAdvertEndsAtOnce",
     [](SplashPageTest& t) {
         t.http.hold();
         t.openSplash();
         // Well short of the two-second limit, so the hand-over below can only come from the
         // return to the foreground.
         t.driver.advance(0.5);
         t.backgroundAndForeground();
         EXPECT_EQ(t.handedOver(), 1);
         t.driver.advance(5); // the launch picture's ticks stopped too
         EXPECT_EQ(t.handedOver(), 1);
         t.http.release();
     }},
    {"ForegroundInTheCountdownEndsAtOnce",
     [](SplashPageTest& t) {
         t.showAdvert();
         t.backgroundAndForeground();
         EXPECT_EQ(t.handedOver(), 1);
         t.driver.advance(5);
         EXPECT_EQ(t.countdownShown(), "3");
     }},
    {"APictureArrivingAsThePageEndsStartsNoCountdown",
     [](SplashPageTest& t) {
         t.http.answer(kAdvertPath, 200, kAdvert);
         t.openSplash();
         t.waitForPicture();
         t.driver.advance(1);
         // The fixture's own advance is used because the driver's also runs the following turn:
         // other scenarios read the new count right after it. Here the gap before that turn is the
         // point.
         SplashPageTest::advance(1); // the last tick ends the page; the hand-over waits for the next turn
         t.pictureArrives();         // in that same turn
         t.driver.settle();
         EXPECT_EQ(t.handedOver(), 1);
         // The loaded picture is dropped: the skip button stays hidden, as the page had already
         // decided to end.
         EXPECT_EQ(t.countdownShown(), "-");
     }},
    {"TheLinkOpensTheBrowserAndOnlyItsWayBackGoesOn",
     [](SplashPageTest& t) {
         t.showAdvert();
         t.driver.tap(t.splash->accessActivityButton());
         auto browser = std::dynamic_pointer_cast<MISWXWebViewController>(t.driver.topController());
         ASSERT_TRUE(browser);
         ASSERT_TRUE(browser->request());
         EXPECT_EQ(browser->request()->url, kLink); // "isSid" 1, but auto-login is off: no session
         EXPECT_TRUE(browser->showActionButton);
         EXPECT_TRUE(browser->isSplash());
         EXPECT_TRUE(browser->hidesBottomBarWhenPushed());
         auto container = browser->navigationController();
         ASSERT_TRUE(container);
         // Compares the exact type, so a subclass of the navigation controller would fail where a
         // cast would pass.
         EXPECT_EQ(TypeName::dynamicType(*container), typeid(UINavigationController)); // the platform's plain container
         EXPECT_EQ(t.splash->presentedViewController(), container);
         EXPECT_TRUE(t.splash->view()->isHidden());
         EXPECT_EQ(t.splash->view()->alpha(), 0);

         t.driver.advance(10); // neither the countdown nor the launch picture's ticks end the page
         EXPECT_EQ(t.handedOver(), 0);
         // Closing the browser is what ends the page on this path, without any further time
         // passing.
         t.driver.back();
         EXPECT_EQ(t.handedOver(), 1);
         EXPECT_EQ(t.splash->presentedViewController(), nullptr);
     }},
    {"ForegroundWhileTheBrowserShowsChangesNothing",
     [](SplashPageTest& t) {
         t.showAdvert();
         t.driver.tap(t.splash->accessActivityButton());
         // The same step ends the page in the countdown, but must be ignored while the browser
         // covers it.
         t.backgroundAndForeground();
         EXPECT_EQ(t.handedOver(), 0);
         EXPECT_TRUE(std::dynamic_pointer_cast<MISWXWebViewController>(t.driver.topController()));
         t.driver.back();
         EXPECT_EQ(t.handedOver(), 1);
     }},
};

// Uses the scenario's name in place of an index, so a failing case can be read and filtered by
// name.
INSTANTIATE_TEST_SUITE_P(Events, SplashEndsOnceTest, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// ---- The advert ---------------------------------------------------------------------------------------

TEST_F(SplashPageTest, TheAdvertIsAskedForSignedAndItsPictureReplacesTheLaunchPicture) {
    http.answer(kAdvertPath, 200, kAdvert);
    openSplash();
    const auto request = http.requestsTo(kAdvertPath).front();
    EXPECT_EQ(request.method, "POST");
    // Signed for the service at the test's start time with the service's secret.
    const std::map<std::string, std::string> signedParams = {
        {"Version", "2.0"}, {"Time", "1700000000.000000"}, {"Sign", "05288b5b037d4d44fcb49254fe4335e5"}};
    // Compares the whole map, so an extra parameter fails as well as a wrong one. The signature
    // can be a constant because the test's clock starts at a fixed time.
    EXPECT_EQ(request.params, signedParams);
    EXPECT_EQ(driver.snapshot(), "window 375x667\n"
                                 "  screen (MISSplashViewController)\n"
                                 "    image \"LoginBg-667h@2x\"\n");

    waitForPicture();
    // The link and the session flag are taken from the reply at once, before the picture has
    // loaded.
    EXPECT_EQ(splash->activityURL, kLink);
    EXPECT_TRUE(splash->needSid);
    EXPECT_EQ(splash->splashImageView()->image()->name(), "LoginBg-667h@2x"); // the placeholder meanwhile
    pictureArrives();
    EXPECT_TRUE(splash->skipButton()->isHidden()); // the advert shows on the next turn
    driver.settle();
    // Looks at the latest animation, so nothing else may be animated between the advert's
    // appearance and this line.
    EXPECT_EQ(driver.animations().back().duration, 0.5);
    // The short form of the snapshot leaves the countdown label out, so its frame and text are
    // checked separately below.
    EXPECT_EQ(driver.snapshot({.allViews = false, .frames = true}),
              "window 375x667\n"
              "  screen (MISSplashViewController) @0,0 375x667\n"
              "    image \"bitmap 375x667\" @0,0 375x667\n"
              "      button @325,20 30x30\n"
              "      button image=\"AccessActivity\" @30,557 315x60\n");
    // The 20-point label sits 5 points inside the 30-point button: 325 + 5 = 330 and 20 + 5 = 25.
    EXPECT_EQ(Snapshot::frameInWindow(*splash->countdownLabel()), (CGRect{{330, 25}, {20, 20}}));
    EXPECT_EQ(splash->countdownLabel()->text(), "3");
    // Half of the button's 30 points, which makes it a circle.
    EXPECT_EQ(splash->skipButton()->layer().cornerRadius, 15);
    EXPECT_EQ(*splash->skipButton()->backgroundColor(), UIColor::colorWithRed(1.0, 0.95, 0.85, 1));
}

TEST_F(SplashPageTest, AnAdvertWithoutALinkHasNoCallToActionButCountsDownAndSkips) {
    // An empty link, a missing one and a text that is no address must give the same page. A
    // fragment carries its own trailing comma, so that it can stand before imageUrl in valid JSON.
    const char* links[] = {R"("url":"",)", "", R"("url":"not a link",)"};
    int n = 0;
    for (const char* link : links) {
        SCOPED_TRACE(link);
        const int before = handedOver();
        // A new address in each round keeps its load apart from those of earlier rounds.
        const std::string picture = "http://127.0.0.1:9/splash/plain" + std::to_string(++n) + ".png";
        showAdvert(std::string("{") + link + R"("imageUrl":")" + picture + R"(","isSid":1})", picture);
        EXPECT_TRUE(splash->accessActivityButton()->isHidden());
        // Called directly because the hidden button cannot be tapped.
        splash->goActivityPage(); // no link: nothing opens
        EXPECT_EQ(driver.topController(), splash);
        EXPECT_EQ(countdownShown(), "3");
        driver.advance(1);
        EXPECT_EQ(countdownShown(), "2");
        driver.tap(splash->skipButton());
        EXPECT_EQ(handedOver(), before + 1);
    }
}

TEST_F(SplashPageTest, AFailedPictureKeepsTheLaunchPictureUntilThePageEndsAtTwoSeconds) {
    http.answer(kAdvertPath, 200, kAdvert);
    openSplash();
    waitForPicture();
    ASSERT_TRUE(ImageLoader::failLoad(kPicture, "timed out"));
    driver.settle();
    EXPECT_EQ(splash->splashImageView()->image()->name(), "LoginBg-667h@2x");
    EXPECT_EQ(countdownShown(), "-");
    // The clock has not moved since the page opened, so the failed picture neither restarts nor
    // extends the two seconds.
    driver.advance(1.9);
    EXPECT_EQ(handedOver(), 0);
    driver.advance(0.1);
    EXPECT_EQ(handedOver(), 1);
    EXPECT_TRUE(driver.dialogs().empty()); // no message is shown
}

TEST_F(SplashPageTest, RepliesWithoutAPictureLeaveTheLaunchPicture) {
    // Covers a picture that is missing, empty, no address or of the wrong type, then bodies that
    // are no JSON object: HTML, an array and nothing at all.
    const char* replies[] = {
        R"({"url":"http://school.example/a","isSid":1})",
        R"({"imageUrl":"","url":"http://school.example/a"})",
        R"({"imageUrl":"no address","url":"http://school.example/a"})",
        R"({"imageUrl":7})",
        "<html>502</html>",
        "[1,2]",
        "",
    };
    http.hold(); // the replies come from the test
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        const int before = handedOver();
        openSplash();
        // Hands the reply straight to the page while the real one is held, so the page sees just
        // this text.
        splash->splashInfoReceived(reply);
        driver.settle();
        EXPECT_TRUE(ImageLoader::pendingURLs().empty());
        EXPECT_EQ(splash->splashImageView()->image()->name(), "LoginBg-667h@2x");
        EXPECT_EQ(countdownShown(), "-");
        driver.advance(2);
        // The launch picture's timer must survive a bad reply, or the page would never hand over.
        EXPECT_EQ(handedOver(), before + 1);
        EXPECT_TRUE(driver.dialogs().empty());
    }
    http.release();
}

TEST_F(SplashPageTest, TheLinkCarriesTheSessionOnlyWhenTheAdvertAsksAndAutoLoginIsOn) {
    struct Case {
        int isSid;
        bool autoLogin, withSession;
    };
    // The session is added for isSid 1 together with auto-login. The last case shows that 2 does
    // not count as yes: the flag is not a plain non-zero test.
    const Case cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {2, true, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("isSid " + std::to_string(c.isSid) + (c.autoLogin ? ", auto-login" : ""));
        // The setting is shared and outlives a round, so each round sets it explicitly.
        MISSetting::sharedSetting()->isAutoLogin = c.autoLogin;
        const std::string picture = "http://127.0.0.1:9/splash/ad" + std::to_string(++n) + ".png";
        showAdvert(R"({"imageUrl":")" + picture + R"(","url":"http://school.example/a","isSid":)" +
                       std::to_string(c.isSid) + "}",
                   picture);
        driver.tap(splash->accessActivityButton());
        auto browser = std::dynamic_pointer_cast<MISWXWebViewController>(driver.topController());
        ASSERT_TRUE(browser);
        ASSERT_TRUE(browser->request());
        // Comparing the prefix test with the expected flag checks both directions: the session
        // part must be there or must be absent. What follows the prefix is not checked.
        EXPECT_EQ(browser->request()->url.starts_with("http://school.example/a/sid/platform:ios"), c.withSession);
        // Closes the browser and so ends this page before the next round opens another.
        driver.back();
    }
}

TEST_F(SplashPageTest, TheLaunchImageIsNamedByTheScreenSize) {
    // The first four sizes each have their own picture; the last matches none, and the lookup must
    // return null and not a near fit.
    const std::pair<CGSize, const char*> cases[] = {
        {{320, 480}, "TeacherLaunchImage-Portrait@2x"},
        {{320, 568}, "TeacherLaunchImage-Portrait-568h@2x"},
        {{375, 667}, "TeacherLaunchImage-Portrait-667h@2x"},
        {{414, 736}, "TeacherLaunchImage-Portrait-736h@3x"},
        {{375, 812}, nullptr},
    };
    for (auto [size, name] : cases) {
        UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, size});
        auto image = MISSplashViewController::getLaunchImageWith("Portrait");
        if (name) {
            ASSERT_TRUE(image) << name;
            EXPECT_EQ(image->name(), name);
        } else {
            EXPECT_EQ(image, nullptr);
        }
    }
    // The main screen is shared, so the usual test size is put back after the loop.
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {375, 667}});
}

// ---- With auto-login: one connection ------------------------------------------------------------------

namespace {
// Counts the contact loads in place of running them; a second session start would show up as a
// second load.
struct CountingContacts : MISContactDataHandler {
    int loads = 0;
    void loadContact() override { ++loads; }
};
// Empty overrides keep the notice handler from fetching anything once the session is up.
struct QuietNotices : MISMasterNoticeHandler {
    void getNoticeContacts() override {}
    void fetchReceivedNHEDMessages() override {}
};
} // namespace

TEST_F(SplashPageTest, WithAutoLoginTheSessionConnectsOnceAfterTheSplashHowLateThePictureComes) {
    // The real start-page decision this time.
    auto realApp = std::make_shared<AppDelegate>();
    realApp->window = window;
    // Replaces the counting delegate, so handedOver() says nothing in this test; the server's
    // connections are counted instead.
    UIApplication::sharedApplication()->setDelegate(realApp);
    testsupport::FakeMessageServer server;
    server.useForMessageServer();
    auto contacts = std::make_shared<CountingContacts>();
    platform::Singletons::set<MISContactDataHandler>(contacts);
    platform::Singletons::set<MISMasterNoticeHandler>(std::make_shared<QuietNotices>());
    http.answer("/sid/searchInfo.do", 200, R"({"error_code":0,"sid":"s1"})");
    http.answer("/api/ad.do", 200, R"({"isOpen":false})");
    http.answer(kAdvertPath, 200, kAdvert);
    auto setting = MISSetting::sharedSetting();
    setting->isAutoLogin = true;
    setting->phoneNumber = "13800000001";
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::ReachableViaWiFi);

    // The delegate opens the page itself, so the fixture's splash pointer stays null and helpers
    // that read it cannot be used here.
    realApp->loadSplashPage();
    driver.settle();
    ASSERT_TRUE(runUntil([&] { return ImageLoader::pendingURLs() == std::vector<std::string>{kPicture}; }));
    driver.advance(1);
    // Moves the clock without running the next turn, so the end of the page and the picture's
    // arrival meet in the same turn.
    advance(1); // the page ends …
    pictureArrives(); // … as its picture arrives
    driver.settle();
    // With auto-login on, the start-page decision leads to the main screen.
    ASSERT_TRUE(std::dynamic_pointer_cast<MISMainViewController>(window->rootViewController()));
    ASSERT_TRUE(runUntil([&] { return server.connectionsAccepted() == 1; }));
    backgroundAndForeground();
    driver.advance(10);
    // The condition is never true, so this waits out the full 0.3 seconds. Sockets run in real
    // time, which advancing the manual clock does not cover.
    runUntil([] { return false; }, 0.3); // a second connection would have come by now
    EXPECT_EQ(server.connectionsAccepted(), 1);
    EXPECT_EQ(contacts->loads, 1);
}
