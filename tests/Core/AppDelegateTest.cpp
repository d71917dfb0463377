/*
 * Checks how the app delegate chooses the window's root page, fetches the sid and passes on system
 * events such as URLs, push tokens and background changes. The fixture points the main API at a
 * loopback server, replaces the notice handler with a recording one and installs a new delegate on
 * its window. Tests call the delegate directly or deliver events through UIApplication, then read
 * the shared settings, the server's requests, the dialogs or the SDK call log. Replacement
 * singletons go in before the event that reaches them. To show that nothing was sent, a test first
 * waits for a marker request.
 */
#include "Core/ZUQPartnerSide.h"
#include "support/LoopbackHttpServer.h"
#include "support/UIFixture.h"

#include "Campus/MISAdViewController.h"
#include "Core/AppDelegate.h"
#include "Core/MISConfig.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISSetting.h"
#include "Core/MISSupportAppHandler.h"
#include "Core/ZUQRequest.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Media/Audio/QXAudioRecorder.h"
#include "Platform/Bundle.h"
#include "Platform/Singletons.h"
#include "Platform/sdk/CallLog.h"
#include "Platform/sdk/SocialShare.h"
#include "Platform/sdk/WXApi.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIWindow.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISIntroductionPageViewController.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISSplashViewController.h"
#include "Shell/MISSyncUserDataViewController.h"
#include "Shell/MISVisitorMainViewController.h"

using namespace platform::ui;
using platform::sdk::CallLog;

namespace {
// Being a plain function template, it can be stored as a function pointer in the table of loaders.
// A null root gives false, since casting a null pointer yields null.
template <class Page>
bool isA(const std::shared_ptr<UIViewController>& vc) {
    return std::dynamic_pointer_cast<Page>(vc) != nullptr;
}

// The overrides do not call the base class, so the notice work is only noted down, in the order it
// was asked for.
struct RecordingNotices : MISMasterNoticeHandler {
    std::vector<std::string> calls;
    void getNoticeContacts() override { calls.push_back("getNoticeContacts"); }
    void fetchReceivedNHEDMessages() override { calls.push_back("fetchReceivedNHEDMessages"); }
};

// The session's place, counting the push tokens it is asked to send.
struct TokenRecordingSession : MISMessageHandler {
    // Each entry is the token found in the settings at the moment of the call, so it also shows
    // that the token was stored before the session was told.
    std::vector<std::optional<std::string>> tokensSent;
    void updateDeviceToken() override { tokensSent.push_back(MISSetting::sharedSetting()->deviceToken); }
};
} // namespace

class AppDelegateTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The address and the canned answers are set before the delegate exists, so no request of
        // a test can go out ahead of them.
        MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
        http.answer("/sid/searchInfo.do", 200, R"({"error_code":0,"sid":"S1"})");
        http.answer("/api/ad.do", 200, R"({"isOpen":false})");
        notices = std::make_shared<RecordingNotices>();
        platform::Singletons::set<MISMasterNoticeHandler>(notices);
        app = std::make_shared<AppDelegate>();
        // The delegate works on the fixture's own window, so root() and the driver see the pages
        // it installs.
        app->window = window;
        UIApplication::sharedApplication()->setDelegate(app);
    }
    std::shared_ptr<UIViewController> root() const { return window->rootViewController(); }
    // Counts by path because several kinds of request share this server; the total alone would not
    // tell a sid request from an ad request.
    size_t requestsTo(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : http.requests())
            if (r.path == path) ++n;
        return n;
    }
    // Sends a request of its own and waits for its answer, so that whatever was sent
    // before it has reached the server too.
    void waitForRequestsSoFar() {
        // The marker is an ad request for user -1, and a failure counts as an answer just as a
        // success does. It adds one to the count for /api/ad.do, which tests counting that path
        // must allow for.
        bool answered = false;
        MISHttpEngine::getAdWithUserId(
            -1, [&answered](const std::string&) { answered = true; },
            [&answered](const platform::net::HTTPError&) { answered = true; });
        ASSERT_TRUE(runUntil([&] { return answered; }));
    }

    testsupport::LoopbackHttpServer http;
    std::shared_ptr<RecordingNotices> notices;
    std::shared_ptr<AppDelegate> app;
};

TEST_F(AppDelegateTest, EachLoaderReplacesTheRootOnlyWhenItIsAnotherPage) {
    MISSetting::sharedSetting()->sid = "kept"; // the main page asks for nothing more here
    struct Case {
        const char* name;
        std::function<void()> load;
        bool (*isPage)(const std::shared_ptr<UIViewController>&);
        // True where a second call installs a new page of the same kind; false where the page
        // already shown must stay.
        bool replacesItself;
    };
    const Case cases[] = {
        {"guide", [&] { app->loadGuidePage(); }, &isA<MISIntroductionPageViewController>, true},
        {"login", [&] { app->loadLoginPage(); }, &isA<MISLoginViewController>, false},
        {"splash", [&] { app->loadSplashPage(); }, &isA<MISSplashViewController>, false},
        {"visitor", [&] { app->loadVisitorMainPage(); }, &isA<MISVisitorMainViewController>, false},
        {"main", [&] { app->loadMainPage(); }, &isA<MISMainViewController>, false},
    };
    // The cases run on one window, so each starts from the page the case before it left. That is
    // always a different kind of page, so the first load has to change the root.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = root();
        c.load();
        const auto page = root();
        ASSERT_TRUE(c.isPage(page));
        EXPECT_NE(page, before);
        // The second call meets its own page. For the guide the root must now be another object of
        // the same type; for the other four it must be the very same object.
        c.load();
        EXPECT_TRUE(c.isPage(root()));
        EXPECT_EQ(root() != page, c.replacesItself);
    }
}

TEST_F(AppDelegateTest, TheMainPageStartsItsExtraWorkOnlyWhenItIsInstalled) {
    MISSetting::sharedSetting()->userId = 42;
    MISSetting::sharedSetting()->phoneNumber = "13800000001";
    // Starts from another page, so that loading the main page really installs it and sets off the
    // extra work.
    app->loadLoginPage();
    app->loadMainPage();
    auto main = std::dynamic_pointer_cast<MISMainViewController>(root());
    ASSERT_NE(main, nullptr);
    auto adView = MISAdViewController::sharedInstance()->view();
    EXPECT_EQ(adView->superview(), main->view());
    EXPECT_EQ(main->view()->subviews().back(), adView); // over the tabs
    EXPECT_EQ(adView->frame(), (CGRect{{0, 0}, {375, 667}}));
    EXPECT_EQ(notices->calls, (std::vector<std::string>{"getNoticeContacts", "fetchReceivedNHEDMessages"}));
    // The sid and the ad arrive by separate requests in no fixed order, so the wait covers both
    // before the requests are examined.
    ASSERT_TRUE(runUntil([&] { return MISSetting::sharedSetting()->sid == "S1" && requestsTo("/api/ad.do") == 1; }));
    for (const auto& r : http.requests()) {
        if (r.path == "/api/ad.do") {
            EXPECT_EQ(r.params.at("userId"), "42");
        }
    }

    // Taken before the second load: a second ad view or another overlay would make this number
    // grow.
    const size_t subviews = main->view()->subviews().size();
    MISSetting::sharedSetting()->sid.clear(); // would be asked for again, if anything ran
    app->loadMainPage();
    EXPECT_EQ(root(), main);
    EXPECT_EQ(main->view()->subviews().size(), subviews);
    EXPECT_EQ(notices->calls.size(), 2u);
    // Without this wait the counts below could pass merely because a repeated request was still on
    // its way. A repeated ad request would make the first count 3 instead of 2.
    waitForRequestsSoFar();
    EXPECT_EQ(requestsTo("/api/ad.do"), 2u); // the first and the marker
    EXPECT_EQ(requestsTo("/sid/searchInfo.do"), 1u);
}

TEST_F(AppDelegateTest, TheFirstSyncPageIsReusedAndNeverReplacesTheMainPage) {
    MISSetting::sharedSetting()->sid = "kept";
    app->loadLoginPage();
    app->loadSycContactPage(0.0);
    auto page = std::dynamic_pointer_cast<MISSyncUserDataViewController>(root());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->progressLable()->text(), "0%");
    // 0.426 is 42.6 percent and the page shows "42%", so the fraction is cut off, not rounded to
    // 43.
    app->loadSycContactPage(0.426);
    EXPECT_EQ(root(), page);
    EXPECT_EQ(page->progressLable()->text(), "42%");

    app->loadMainPage();
    auto main = root();
    // With the main page installed, the call must neither change the root nor touch the old sync
    // page, whose label would otherwise read "90%".
    app->loadSycContactPage(0.9);
    EXPECT_EQ(root(), main);
    EXPECT_EQ(page->progressLable()->text(), "42%");
}

TEST_F(AppDelegateTest, TheSidComesFromTheMainApiWithoutLineFeeds) {
    auto setting = MISSetting::sharedSetting();
    setting->phoneNumber = "13800000001";
    // The escapes are decoded by the JSON parser, which gives a text with four line feeds. Taking
    // out just those leaves "ab", "cd", the carriage return and " ef", so the carriage return and
    // the space stay.
    http.answer("/sid/searchInfo.do", 200, R"({"error_code":0,"error_msg":"","sid":"\nab\ncd\r\n ef\n"})");
    app->getSid();
    ASSERT_TRUE(runUntil([&] { return !setting->sid.empty(); }));
    EXPECT_EQ(setting->sid, "abcd\r ef");
    ASSERT_EQ(http.requestCount(), 1u);
    EXPECT_EQ(http.requests()[0].params.at("phonenumber"), "13800000001");
    EXPECT_EQ(http.requests()[0].params.at("role"), "1");

    app->getSid(); // stored: nothing is sent
    waitForRequestsSoFar();
    EXPECT_EQ(requestsTo("/sid/searchInfo.do"), 1u);
    EXPECT_TRUE(driver.dialogs().empty());
}

TEST_F(AppDelegateTest, ASidThatArrivesAfterAnotherSignInIsNotTaken) {
    auto setting = MISSetting::sharedSetting();
    setting->phoneNumber = "13800000001";
    // The server keeps its answer back, which leaves time to change the phone number while the
    // request is under way.
    http.hold();
    app->getSid();
    // Waits until the server has the request, so it was certainly sent for the first number and
    // not the second.
    ASSERT_TRUE(runUntil([&] { return http.requestCount() == 1; }));
    setting->phoneNumber = "13900000002"; // signed out, and someone else signed in
    http.release();
    // Gives the late reply time to arrive; an empty sid checked too early would prove nothing.
    waitForRequestsSoFar();
    driver.settle();
    EXPECT_EQ(setting->sid, "");
    EXPECT_TRUE(driver.dialogs().empty());
}

// Hands the reply texts straight to the delegate, without the server. The sid is taken when the
// code is 0, "0" or absent; another code, a missing sid or a body that is not a JSON object stores
// nothing and shows nothing.
TEST_F(AppDelegateTest, SidRepliesOtherThanSuccessAreIgnoredSilently) {
    struct Case {
        const char* body;
        const char* sid; // what is stored afterwards
    } cases[] = {
        {R"({"error_code":0,"sid":"abc"})", "abc"},
        {R"({"error_code":"0","sid":"abc"})", "abc"},
        {R"({"sid":"abc"})", "abc"}, // no code reads as 0
        {R"({"error_code":1,"error_msg":"无此用户","sid":"abc"})", ""},
        {R"({"error_code":-1,"sid":"abc"})", ""},
        {R"({"error_code":0})", ""},
        {R"(<html>502 Bad Gateway</html>)", ""},
        {R"(["abc"])", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or a reply that should store nothing would still show the "abc"
        // of a case before it.
        MISSetting::sharedSetting()->sid.clear();
        app->sidReplyReceived(c.body);
        EXPECT_EQ(MISSetting::sharedSetting()->sid, c.sid) << c.body;
    }
    MISSetting::sharedSetting()->sid = "earlier";
    app->sidReplyReceived("not json"); // a broken reply never wipes an id
    EXPECT_EQ(MISSetting::sharedSetting()->sid, "earlier");
    // Lets a waiting alert come up before the dialogs are checked.
    driver.settle();
    EXPECT_TRUE(driver.dialogs().empty());
}

TEST_F(AppDelegateTest, AFailedSidRequestShowsOneAlertWithItsDescription) {
    // An HTTP error status, unlike a bad reply body, is reported to the user; the alert's message
    // has to contain the 500.
    http.answer("/sid/searchInfo.do", 500, "oops");
    app->getSid();
    ASSERT_TRUE(runUntil([&] { return driver.topAlert() != nullptr; }));
    ASSERT_EQ(driver.dialogs().size(), 1u);
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_NE(alert->message().find("500"), std::string::npos) << alert->message();
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_TRUE(MISSetting::sharedSetting()->sid.empty());

    // Nothing listening: the transport's own description.
    driver.pickButton("确定");
    // The first alert was closed above, so the single dialog counted below can only come from this
    // second failure.
    MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, testsupport::kClosedServerURL);
    app->getSid();
    ASSERT_TRUE(runUntil([&] { return driver.topAlert() != nullptr; }));
    EXPECT_EQ(driver.dialogs().size(), 1u);
    EXPECT_FALSE(driver.topAlert()->message().empty());
}

TEST_F(AppDelegateTest, AnIncomingUrlGoesToWeChatBeforeTheSharingSdkWhoseAnswerIsReturned) {
    auto application = UIApplication::sharedApplication();
    const std::string url = "partner://?sid=abc";
    // Both answers are tried, so a delegate that returned a fixed value, or WeChat's result, would
    // fail one of the rounds.
    for (bool answer : {true, false}) {
        CallLog::clear();
        platform::sdk::SocialShare::setHandleOpenURLResult(answer);
        EXPECT_EQ(application->deliverOpenURL(url, "com.partner.app"), answer);
        EXPECT_EQ(CallLog::entries(), (std::vector<std::string>{"WXApi.handleOpenURL " + url,
                                                                "SocialShare.handleOpenURL " + url + " com.partner.app"}));
    }
    const auto handled = platform::sdk::SocialShare::handledURLs();
    ASSERT_FALSE(handled.empty());
    EXPECT_TRUE(handled.back().hasWeChatDelegate);
    EXPECT_EQ(handled.back().sourceApplication, "com.partner.app");

    // The older hand-off goes to the sharing SDK alone.
    CallLog::clear();
    platform::sdk::SocialShare::setHandleOpenURLResult(true);
    // This call carries no source application, so the log entry ends with the URL and the recorded
    // source is nullopt, not an empty string.
    EXPECT_EQ(app->handleOpenURL(*application, url), true);
    EXPECT_EQ(CallLog::entries(), (std::vector<std::string>{"SocialShare.handleOpenURL " + url}));
    EXPECT_EQ(platform::sdk::SocialShare::handledURLs().back().sourceApplication, std::nullopt);
}

TEST_F(AppDelegateTest, AnIncomingPartnerRequestGoesToTheExchangeFirstAndIsKeptForTheUser) {
    // The delegate of the exchange's requests, marking their place among the SDK calls.
    struct MarkingAppDelegate : AppDelegate {
        // Notes its place in the log and then calls the base, without which the request would not
        // be kept for the checks at the end.
        void onRequest(const std::shared_ptr<ZUQRequest>& request) override {
            CallLog::record("AppDelegate.onRequest " + request->appID);
            AppDelegate::onRequest(request);
        }
    };
    auto marking = std::make_shared<MarkingAppDelegate>();
    marking->window = window;
    // Takes the place of the delegate from SetUp, so it is given the window as well.
    UIApplication::sharedApplication()->setDelegate(marking);
    CallLog::clear();
    const std::string url = partnerside::requestURL("partnerapp");
    UIApplication::sharedApplication()->deliverOpenURL(url, "com.partner.app");
    EXPECT_EQ(CallLog::entries(), (std::vector<std::string>{"AppDelegate.onRequest partnerapp", "WXApi.handleOpenURL " + url,
                                                            "SocialShare.handleOpenURL " + url + " com.partner.app"}));
    auto kept = MISSupportAppHandler::handler()->request;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->appID, "partnerapp");
    EXPECT_EQ(kept->type, 1);
}

TEST_F(AppDelegateTest, AWeChatPayReturnReachesThePayManager) {
    // Registered as at launch, WeChat's return URL is understood and answered with the
    // pay alert of the WeChat manager.
    app->registerAppToWX();
    // The registration and the sharing setup come before the URL is delivered, as they would at
    // launch; the alert depends on them.
    app->shareToOthersPlatform();
    EXPECT_TRUE(UIApplication::sharedApplication()->deliverOpenURL(platform::sdk::WXApi::payResultURL(0), "com.tencent.xin"));
    driver.settle();
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->title(), "支付结果");
}

TEST_F(AppDelegateTest, TheDeviceTokenGoesToTheCurrentUserAndOnToTheServer) {
    auto session = std::make_shared<TokenRecordingSession>();
    platform::Singletons::set<MISMessageHandler>(session);
    // The length is given because the second byte is zero: built from the literal alone, the
    // string would end after the first byte and the test would not cover a token with a zero
    // inside.
    const std::string token("\x01\x00\xfe\x7f", 4);
    UIApplication::sharedApplication()->deliverDeviceToken(token);
    EXPECT_EQ(MISSetting::sharedSetting()->deviceToken, token);
    // Comparing the whole list also checks that the token was sent exactly once.
    EXPECT_EQ(session->tokensSent, (std::vector<std::optional<std::string>>{token}));
}

TEST_F(AppDelegateTest, GoingToTheBackgroundDiscardsTheRecordingInProgress) {
    // Only counts the cancels and does not call the base, so no real recording is needed.
    struct CountingRecorder : QXAudioRecorder {
        int cancels = 0;
        void cancelRecord() override { ++cancels; }
    };
    auto recorder = std::make_shared<CountingRecorder>();
    platform::Singletons::set<QXAudioRecorder>(recorder);
    UIApplication::sharedApplication()->enterBackground();
    EXPECT_EQ(recorder->cancels, 1);
    // Coming back must not cancel again, so the count stays at 1.
    UIApplication::sharedApplication()->enterForeground();
    EXPECT_EQ(recorder->cancels, 1);
}

TEST_F(AppDelegateTest, ComingBackToTheForegroundClearsTheBadge) {
    auto application = UIApplication::sharedApplication();
    application->enterBackground();
    // Set while the app is in the background, so the 0 at the end can only come from the return to
    // the foreground.
    application->setApplicationIconBadgeNumber(7);
    application->enterForeground();
    EXPECT_EQ(application->applicationIconBadgeNumber(), 0);
}

TEST_F(AppDelegateTest, APartnerRequestIsKeptByThePartnerAppHandler) {
    auto request = ZUQRequest::create();
    request->appID = "partner";
    app->onRequest(request);
    // Compares the pointers: the handler must keep this very request, not one with equal contents.
    EXPECT_EQ(MISSupportAppHandler::handler()->request, request);
}

TEST_F(AppDelegateTest, TheCurrentPageIsTheSignInPageOrTheSelectedTabsTop) {
    MISSetting::sharedSetting()->sid = "kept";
    app->loadGuidePage();
    // The guide is neither the sign-in page nor a page with tabs, so there is no current page and
    // callers get null.
    EXPECT_EQ(app->currentViewController(), nullptr);
    app->loadLoginPage();
    EXPECT_EQ(app->currentViewController(), root());

    app->loadMainPage();
    auto main = std::static_pointer_cast<MISMainViewController>(root());
    auto top = UIViewController::create();
    // The stack has a page below top, so a result that stopped at the navigation controller or at
    // its first page would be told apart from the right one.
    auto nav = UINavigationController::initWithRootViewController(UIViewController::create());
    nav->pushViewController(top, false);
    main->setViewControllers({nav}, false);
    driver.settle();
    EXPECT_EQ(app->currentViewController(), top);
}

namespace {
// Hears the settings registration that iOS 8 and later ask for first.
struct SettingsRecordingDelegate : AppDelegate {
    // Stays empty when the settings step is skipped, which is what the 7.1 case expects.
    std::vector<unsigned> settings;
    void didRegisterUserNotificationSettings(UIApplication&, unsigned types) override { settings.push_back(types); }
};
} // namespace

TEST_F(AppDelegateTest, PushRegistrationAsksForBadgeSoundAndAlert) {
    // 8.0 is the first version with the settings step and 7.1 lies just before it, so both sides
    // of the limit are covered.
    const std::pair<const char*, bool> cases[] = {{"9.3", true}, {"8.0", true}, {"7.1", false}};
    for (auto [version, withSettings] : cases) {
        auto application = UIApplication::sharedApplication();
        auto recorder = std::make_shared<SettingsRecordingDelegate>();
        application->setDelegate(recorder);
        // Each round expects exactly one registration, so the one from the round before is undone
        // first.
        application->unregisterForRemoteNotifications();
        // The delegate chooses its way of registering by the system version, so the version is set
        // before the call.
        platform::Device::setSystemVersion(version);
        recorder->registerForRemoteNotification();
        // 7 is badge 1, sound 2 and alert 4 added together; the result is the same with and
        // without the settings step.
        EXPECT_EQ(application->registeredUserNotificationTypes(), 7u) << version;
        EXPECT_EQ(application->remoteNotificationRegistrationCount(), 1) << version;
        EXPECT_EQ(recorder->settings, withSettings ? std::vector<unsigned>{7u} : std::vector<unsigned>{}) << version;
    }
}
