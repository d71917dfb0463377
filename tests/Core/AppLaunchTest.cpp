// The launch sequence and the start-page decision, on a fresh app with real files, the
// stand-in SDKs, a loopback HTTP server for the main API and the fake message server.
#include "Core/ZUQPartnerSide.h"
#include "support/AppFixture.h"
#include "support/FakeMessageServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/AnotherUser.h"
#include "support/PipeWatch.h"

#include "Campus/MISAdViewController.h"
#include "Core/AppDelegate.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/MISSupportAppHandler.h"
#include "Core/ZUQRequest.h"
#include "Core/MISUserLoginSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Media/Audio/QXAudioRecorder.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/OwnFile.h"
#include "Platform/DataFolderLock.h"
#include "Platform/Keychain.h"
#include "Platform/Paths.h"
#include "Platform/Singletons.h"
#include "Platform/UserDefaults.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/net/Reachability.h"
#include "Platform/sdk/CallLog.h"
#include "Platform/sdk/SocialShare.h"
#include "Platform/ui/Driver.h"
#include "Platform/ui/UIAppearance.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIWindow.h"
#include "Protocol/MISHeartBeatService.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"
#include "Shell/MISIntroductionPageViewController.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISSplashViewController.h"
#include "Store/MISDatabase.h"

#include <cxxabi.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <fstream>

using namespace platform::ui;
using platform::sdk::CallLog;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kLaunchTeacherId = 42;
constexpr char kLaunchTeacherPhone[] = "13800000001";

std::string demangled(std::type_index type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// The launch's own steps, recorded in the outside services' call log so they fall in
// line with the SDK calls, each with what it finds: the badge and the window.
struct RecordingAppDelegate : AppDelegate {
    void step(const std::string& name) {
        std::string state = " badge=" + std::to_string(UIApplication::sharedApplication()->applicationIconBadgeNumber());
        if (!window)
            state += " window=none";
        else
            state += std::string(" window=") + (window->isKeyWindow() ? "key" : "hidden");
        CallLog::record("AppDelegate." + name + state);
    }
    void markCurrentVersion() override {
        step("markCurrentVersion");
        AppDelegate::markCurrentVersion();
    }
    void shareToOthersPlatform() override {
        step("shareToOthersPlatform");
        AppDelegate::shareToOthersPlatform();
    }
    void reigisterForShare() override {
        step("reigisterForShare");
        AppDelegate::reigisterForShare();
    }
    void registerAppToWX() override {
        step("registerAppToWX");
        AppDelegate::registerAppToWX();
    }
    void resetHasShowedSplashView() override {
        step("resetHasShowedSplashView");
        AppDelegate::resetHasShowedSplashView();
    }
    void loadGuidePage() override {
        step("loadGuidePage");
        AppDelegate::loadGuidePage();
    }
    void loadPages() override {
        step("loadPages");
        AppDelegate::loadPages();
    }
    // Where the launch URL's request arrives; kept from the partner-app handler here so
    // that the order of the singletons is the launch's own.
    void onRequest(const std::shared_ptr<ZUQRequest>& request) override {
        step("onRequest appID=" + request->appID);
    }
};

struct CountingContacts : MISContactDataHandler {
    int loads = 0;
    void loadContact() override { ++loads; }
};

struct LaunchRecordingNotices : MISMasterNoticeHandler {
    std::vector<std::string> calls;
    void getNoticeContacts() override { calls.push_back("getNoticeContacts"); }
    void fetchReceivedNHEDMessages() override { calls.push_back("fetchReceivedNHEDMessages"); }
};

} // namespace

class AppLaunchTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
        http.answer("/sid/searchInfo.do", 200, R"({"error_code":0,"error_msg":"","sid":"ab\ncd\n"})");
        http.answer("/api/ad.do", 200, R"({"isOpen":false})");
        server.useForMessageServer();
    }

    void TearDown() override {
        app.reset();
        AppFixture::TearDown();
    }

    // Stand-ins for the data handlers that the start pages call on; set after every
    // restart, since a restart drops them.
    void installHandlers() {
        contacts = std::make_shared<CountingContacts>();
        notices = std::make_shared<LaunchRecordingNotices>();
        platform::Singletons::set<MISContactDataHandler>(contacts);
        platform::Singletons::set<MISMasterNoticeHandler>(notices);
    }

    template <class Delegate = AppDelegate>
    bool launch(const LaunchOptions& options = {}) {
        auto delegate = std::make_shared<Delegate>();
        app = delegate;
        MISImagePickerManager::load(); // as the program's entry does before launching
        const bool ok = UIApplication::sharedApplication()->launch(delegate, options);
        driver.settle();
        return ok;
    }

    template <class Page>
    bool rootIs() const {
        return app && app->window && std::dynamic_pointer_cast<Page>(app->window->rootViewController());
    }

    static std::string storedVersion() {
        return platform::UserDefaults::standardUserDefaults()->stringForKey("version").value_or("(none)");
    }

    // An earlier run of this version in which a teacher signed in and went through the
    // guide; the app is then started again.
    void earlierRunSignedIn(const std::string& version) {
        auto defaults = platform::UserDefaults::standardUserDefaults();
        defaults->setString("version", version);
        defaults->synchronize();
        Utils::writeStateWithState(1, "GuidePageHasShowed");
        auto setting = MISSetting::sharedSetting();
        setting->phoneNumber = kLaunchTeacherPhone;
        setting->password = "pa55word";
        auto activation = MISUserActiveProtocol::create();
        activation->userId = kLaunchTeacherId;
        activation->role = 1;
        platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyUserActive, activation);
        setting->loginSucess();
        ASSERT_TRUE(setting->isAutoLogin);
        setting.reset();
        restartApp();
    }

    size_t requestsTo(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : http.requests())
            if (r.path == path) ++n;
        return n;
    }

    testsupport::LoopbackHttpServer http;
    testsupport::FakeMessageServer server;
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<CountingContacts> contacts;
    std::shared_ptr<LaunchRecordingNotices> notices;
    Driver driver;
};

TEST_F(AppLaunchTest, LaunchRunsItsFifteenStepsInOrder) {
    // What the launch brings up, in the order it is made, among the SDK calls.
    const std::vector<std::pair<std::type_index, std::string>> watched = {
        {typeid(MISHeartBeatService), "MISHeartBeatService"},
        {typeid(QXAudioRecorder), "QXAudioRecorder"},
        {typeid(MISSetting), "MISSetting"},
        {typeid(MISUserLoginSetting), "MISUserLoginSetting"},
        {typeid(UIAppearance), "UIAppearance"},
    };
    platform::Singletons::setCreationObserver([&watched](std::type_index type) {
        std::string name;
        for (const auto& [t, n] : watched)
            if (t == type) name = n;
        // The reachability monitor's holder is private to it.
        if (name.empty() && demangled(type).find("SharedMonitor") != std::string::npos) name = "MISNetworkMonitor";
        if (name.empty()) return;
        auto heartbeat = platform::Singletons::existing<MISHeartBeatService>();
        CallLog::record("new " + name + " heartbeat=" + (heartbeat && heartbeat->isRunning() ? "on" : "off") +
                        " badge=" + std::to_string(UIApplication::sharedApplication()->applicationIconBadgeNumber()));
    });
    UIApplication::sharedApplication()->setApplicationIconBadgeNumber(5);

    ASSERT_TRUE(launch<RecordingAppDelegate>({{UIApplicationLaunchOptionsURLKey, partnerside::requestURL("partnerapp")}}));

    const std::vector<std::string> expected = {
        "URLCache.removeAllCachedResponses",
        "AppDelegate.markCurrentVersion badge=5 window=none",
        "AppDelegate.onRequest appID=partnerapp badge=5 window=none",
        "Analytics.startWithAppkey " + std::string(MISConfig::kAnalyticsAppKey),
        "CrashReporter.startWithAppId " + std::string(MISConfig::kCrashReportAppId),
        "new MISHeartBeatService heartbeat=off badge=5",
        "new QXAudioRecorder heartbeat=on badge=5",
        "new MISNetworkMonitor heartbeat=on badge=5",
        "new MISSetting heartbeat=on badge=5",
        "new MISUserLoginSetting heartbeat=on badge=5",
        "new UIAppearance heartbeat=on badge=0", // the app-wide style, after the badge
        "AppDelegate.shareToOthersPlatform badge=0 window=hidden",
        "SocialShare.registerApp " + std::string(MISConfig::kShareAppKey),
        "SocialShare.connectWeChat " + std::string(MISConfig::kWXAppId) + " " + MISConfig::kWXAppSecret,
        "AppDelegate.reigisterForShare badge=0 window=hidden",
        "SocialShare.importWeChatClass",
        "AppDelegate.registerAppToWX badge=0 window=hidden",
        "WXApi.registerApp " + std::string(MISConfig::kWXAppId) + " QLTeacherPVL",
        "AppDelegate.resetHasShowedSplashView badge=0 window=hidden",
        "AppDelegate.loadGuidePage badge=0 window=hidden",
    };
    EXPECT_EQ(CallLog::entries(), expected);

    // The window: the main screen's bounds, white, key and visible, the guide on it.
    ASSERT_TRUE(app->window);
    EXPECT_TRUE(app->window->isKeyWindow());
    EXPECT_EQ(app->window->frame(), (CGRect{{0, 0}, {375, 667}}));
    ASSERT_TRUE(app->window->backgroundColor());
    EXPECT_EQ(*app->window->backgroundColor(), UIColor::whiteColor());
    EXPECT_TRUE(rootIs<MISIntroductionPageViewController>());
    EXPECT_FALSE(MISSetting::sharedSetting()->hasShowedSplashView);
}

TEST_F(AppLaunchTest, FirstLaunchWritesTheVersionAndShowsTheGuideThenSplashOrSignIn) {
    for (bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "reachable" : "offline");
        platform::net::Reachability::setSimulatedStatus(reachable ? platform::net::NetworkStatus::ReachableViaWiFi
                                                                  : platform::net::NetworkStatus::NotReachable);
        ASSERT_TRUE(launch());
        EXPECT_EQ(storedVersion(), platform::Bundle::infoValue("CFBundleShortVersionString"));
        ASSERT_TRUE(rootIs<MISIntroductionPageViewController>());
        EXPECT_EQ(driver.snapshot(), "window 375x667\n"
                                     "  screen (MISIntroductionPageViewController)\n"
                                     "    scroll\n"
                                     "      image \"1-667h@2x\"\n"
                                     "    pages 1/4\n");

        std::static_pointer_cast<MISIntroductionPageViewController>(app->window->rootViewController())->gotoMain();
        driver.settle();
        EXPECT_TRUE(Utils::readStateWithKey("GuidePageHasShowed"));
        if (reachable)
            EXPECT_TRUE(rootIs<MISSplashViewController>());
        else
            EXPECT_TRUE(rootIs<MISLoginViewController>());
        EXPECT_EQ(requestsTo("/sid/searchInfo.do"), 0u); // nobody is signed in: no session id is asked for
        // Installed afresh for the next round.
        app.reset();
        restartApp();
        for (const auto& folder : {platform::paths::documents(), platform::paths::library()})
            for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    }
}

TEST_F(AppLaunchTest, LaunchAfterAnUpgradeWipesEverythingAndShowsTheGuideAgain) {
    earlierRunSignedIn("3.1.0");
    const std::string picture = Utils::cachePathForMedia("1.webp");
    std::ofstream(picture) << "picture";
    ASSERT_TRUE(fs::exists(Utils::usersFilePath(std::to_string(kLaunchTeacherId) + ".sqlite")));

    ASSERT_TRUE(launch());
    EXPECT_EQ(storedVersion(), platform::Bundle::infoValue("CFBundleShortVersionString"));
    EXPECT_FALSE(fs::exists(Utils::usersFilePath(std::to_string(kLaunchTeacherId) + ".sqlite")));
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_FALSE(Utils::readStateWithKey("GuidePageHasShowed"));
    auto setting = MISSetting::sharedSetting();
    EXPECT_EQ(setting->userId, 0);
    EXPECT_FALSE(setting->isAutoLogin);
    EXPECT_TRUE(rootIs<MISIntroductionPageViewController>());
    EXPECT_EQ(server.connectionsAccepted(), 0);
}

// What a launch finds in the preferences decides whether the last run's data stays: a
// file that cannot be read says nothing about the version, so it keeps everything and
// marks the version again; so does a missing one while the account's databases are
// there (a run that ended before it wrote the version back): that is no new install.
// Only a version that truly differs wipes, and a data folder that holds no database.
TEST_F(AppLaunchTest, ADamagedPreferencesFileKeepsTheDataAndOnlyAnotherVersionWipesIt) {
    const std::string current = platform::Bundle::infoValue("CFBundleShortVersionString");
    struct Case {
        const char* name;
        std::string earlierVersion;
        std::function<void(const std::string& preferences)> damage;
        bool kept;
        const char* logged; // why the data was kept
    };
    const char* unreadable = "preferences file could not be read";
    const char* noNewInstall = "No version is marked, but the data folder holds the accounts' databases";
    const std::vector<Case> cases = {
        {"cut to 50 bytes", current, [](const std::string& path) { fs::resize_file(path, 50); }, true, unreadable},
        {"emptied", current, [](const std::string& path) { fs::resize_file(path, 0); }, true, unreadable},
        {"not a property list", current,
         [](const std::string& path) { std::ofstream(path, std::ios::trunc) << "\x01\x02 not a plist"; }, true,
         unreadable},
        {"removed", current, [](const std::string& path) { fs::remove(path); }, true, noNewInstall},
        {"removed, and no database kept", current,
         [](const std::string& path) {
             fs::remove(path);
             for (const auto& entry : fs::directory_iterator(fs::path(Utils::usersFilePath("x")).parent_path()))
                 if (entry.path().filename().string().find(".sqlite") != std::string::npos) fs::remove(entry.path());
         },
         false, nullptr},
        {"an earlier version", "3.1.0", [](const std::string&) {}, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        earlierRunSignedIn(c.earlierVersion);
        const std::string database = Utils::usersFilePath(std::to_string(kLaunchTeacherId) + ".sqlite");
        const std::string picture = Utils::cachePathForMedia("1.webp");
        std::ofstream(picture) << "picture";
        const std::string preferences = platform::UserDefaults::filePath();
        ASSERT_TRUE(fs::exists(preferences));
        c.damage(preferences);
        restartApp();
        platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
        installHandlers();

        platform::log::Capture log;
        ASSERT_TRUE(launch());
        EXPECT_EQ(storedVersion(), current);
        EXPECT_EQ(fs::exists(database), c.kept);
        EXPECT_EQ(fs::exists(picture), c.kept);
        EXPECT_EQ(Utils::readStateWithKey("GuidePageHasShowed"), c.kept);
        auto setting = MISSetting::sharedSetting();
        EXPECT_EQ(setting->userId, c.kept ? kLaunchTeacherId : 0);
        EXPECT_EQ(setting->isAutoLogin, c.kept);
        for (const char* why : {unreadable, noNewInstall}) EXPECT_EQ(log.contains(why), c.logged == why) << why;
        // The version is on disk again: the next launch reads it and keeps the data too.
        app.reset();
        restartApp();
        EXPECT_EQ(platform::UserDefaults::standardUserDefaults()->fileStateAtLoad(),
                  platform::UserDefaults::FileState::Read);
        EXPECT_EQ(storedVersion(), current);

        for (const auto& folder : {platform::paths::documents(), platform::paths::library()})
            for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        restartApp();
    }
}

TEST_F(AppLaunchTest, APartnerURLAtLaunchAfterAnUpgradeFindsNobodySignedInAndWaits) {
    earlierRunSignedIn("3.1.0");
    ASSERT_TRUE(launch({{UIApplicationLaunchOptionsURLKey, partnerside::requestURL("partnerapp")}}));
    // The request is kept for the next sign-in, and nobody of the earlier version is signed in.
    auto kept = MISSupportAppHandler::handler()->request;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->appID, "partnerapp");
    EXPECT_EQ(kept->type, 1);
    auto setting = MISSetting::sharedSetting();
    EXPECT_EQ(setting->userId, 0);
    EXPECT_FALSE(setting->isAutoLogin);
    EXPECT_TRUE(rootIs<MISIntroductionPageViewController>());
    runUntil([] { return false; }, 0.2);
    EXPECT_EQ(http.requestCount(), 0u);
    EXPECT_EQ(server.connectionsAccepted(), 0);
}

TEST_F(AppLaunchTest, AutoLoginWithTheNetworkAsksForTheSidShowsTheSplashThenConnectsToTheMainPage) {
    earlierRunSignedIn(platform::Bundle::infoValue("CFBundleShortVersionString"));
    installHandlers();

    ASSERT_TRUE(launch());
    auto setting = MISSetting::sharedSetting();
    EXPECT_EQ(setting->userId, kLaunchTeacherId); // the same version keeps the user
    ASSERT_TRUE(rootIs<MISSplashViewController>());
    EXPECT_EQ(contacts->loads, 0);
    ASSERT_TRUE(runUntil([&] { return setting->sid == "abcd"; }));
    const auto sidRequests = http.requestsTo("/sid/searchInfo.do"); // the splash asks for its advert beside it
    ASSERT_EQ(sidRequests.size(), 1u);
    EXPECT_EQ(sidRequests[0].params.at("phonenumber"), kLaunchTeacherPhone);
    EXPECT_EQ(sidRequests[0].params.at("role"), "1");
    EXPECT_EQ(server.connectionsAccepted(), 0);

    // The splash ends: the second pass connects, loads the contacts and shows the main page.
    std::static_pointer_cast<MISSplashViewController>(app->window->rootViewController())->hidenSplashView();
    driver.settle();
    EXPECT_TRUE(setting->hasShowedSplashView);
    ASSERT_TRUE(rootIs<MISMainViewController>());
    EXPECT_EQ(contacts->loads, 1);
    EXPECT_EQ(notices->calls, (std::vector<std::string>{"getNoticeContacts", "fetchReceivedNHEDMessages"}));
    ASSERT_TRUE(runUntil([&] { return server.connectionsAccepted() == 1 && requestsTo("/api/ad.do") == 1; }));
    EXPECT_EQ(requestsTo("/sid/searchInfo.do"), 1u); // the stored id is not asked for again
}

TEST_F(AppLaunchTest, AutoLoginWithoutNetworkShowsTheMainPageAtOnce) {
    earlierRunSignedIn(platform::Bundle::infoValue("CFBundleShortVersionString"));
    installHandlers();
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);

    ASSERT_TRUE(launch());
    ASSERT_TRUE(rootIs<MISMainViewController>());
    EXPECT_EQ(contacts->loads, 1);
    EXPECT_EQ(notices->calls, (std::vector<std::string>{"getNoticeContacts", "fetchReceivedNHEDMessages"}));
    // The ad page lies over the main page, hidden until an advert comes.
    auto adView = MISAdViewController::sharedInstance()->view();
    EXPECT_EQ(adView->superview(), app->window->rootViewController()->view());
    EXPECT_TRUE(adView->isHidden());
    // The decision and the main page both ask while no id is stored: one request goes.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/sid/searchInfo.do") == 1 && requestsTo("/api/ad.do") == 1; }));
    ASSERT_TRUE(runUntil([&] { return server.connectionsAccepted() == 1; }));
    ASSERT_TRUE(runUntil([&] { return MISSetting::sharedSetting()->sid == "abcd"; }));
    EXPECT_EQ(requestsTo("/sid/searchInfo.do"), 1u);
    EXPECT_EQ(driver.snapshot(), testsupport::signedInMainPageSnapshot(testsupport::kNoAvatarEmptyListRows, true));
}

TEST_F(AppLaunchTest, AutoLoginWithNoServerReachableShowsOneAlertForTheSessionId) {
    earlierRunSignedIn(platform::Bundle::infoValue("CFBundleShortVersionString"));
    installHandlers();
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
    MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, testsupport::kClosedServerURL);

    ASSERT_TRUE(launch());
    ASSERT_TRUE(rootIs<MISMainViewController>());
    ASSERT_TRUE(runUntil([&] { return driver.topAlert() != nullptr; }));
    runUntil([] { return false; }, 0.3);
    driver.settle();
    EXPECT_EQ(driver.dialogs().size(), 1u);

    // Once it is answered, the next main page asks again, and a second failure alerts again.
    driver.pickButton("确定");
    app->loadLoginPage();
    app->loadMainPage();
    ASSERT_TRUE(runUntil([&] { return driver.topAlert() != nullptr; }));
    EXPECT_EQ(driver.dialogs().size(), 1u);
}

TEST_F(AppLaunchTest, WithoutAutoLoginTheSignInPageShowsWhenOffline) {
    Utils::writeStateWithState(1, "GuidePageHasShowed");
    platform::UserDefaults::standardUserDefaults()->setString("version",
                                                              platform::Bundle::infoValue("CFBundleShortVersionString"));
    restartApp();
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
    ASSERT_TRUE(launch());
    EXPECT_TRUE(rootIs<MISLoginViewController>());
    EXPECT_TRUE(Utils::readStateWithKey("GuidePageHasShowed")); // the same version keeps the flags
    EXPECT_EQ(http.requestCount(), 0u);
    EXPECT_EQ(server.connectionsAccepted(), 0);
}

TEST_F(AppLaunchTest, TheImagePickersAlbumsAreWarmedByTheLaunchWhenPhotoAccessIsGranted) {
    auto photos = platform::media::PhotoLibrary::shared();
    photos->fillWithSampleAlbums();
    photos->setAuthorizationStatus(3);
    ASSERT_TRUE(launch());
    // The camera roll and the class album; the empty album is not listed.
    EXPECT_TRUE(runUntil([] { return MISImagePickerManager::defaultManager()->albums.size() == 2; }));
}

// Whatever somebody left at a name the app keeps for itself in its data folder (a pipe,
// a folder, a link to nowhere or to a file outside, a file over its bound, a mode that
// shuts the owner out), the app starts and reaches its screens, meets the entry as it
// meets damage, and changes nothing outside the folder. A property list is set aside
// ("could not be read; the data is kept") and the data stays; a companion of the
// database is set aside and the account keeps what it held; the lock is set aside and
// made again; the database itself is repaired to 0600 when its mode shuts its owner
// out, and a link at its name (to a database outside, or to nowhere) is set aside like
// anything else there, never followed: a new one is made in the data folder and nothing
// outside is made or written. So is a link at the remembered logins, where the teacher
// stays signed in. The databases and their companions have no bound: no row of a file
// over it. A flag file that could not be read is no first
// start: no guide. A folder on the way (a file, a pipe, a link to nowhere or to a
// folder outside in its place) is set aside at launch and made again, never followed:
// nothing is wiped (the databases and an earlier set-aside copy stay, the version
// stays), and only what lay under it is missing. A folder whose mode shuts its owner out
// (0000, 0500) is given 0700 back and keeps all it held; no mode keeps root out, so for
// root the launch of those rows runs as nobody, in a data folder handed to nobody. With
// the preferences lost (the file, or Library, or Library/Preferences removed, as when a
// run ended before it wrote the version back) while the account's databases are there,
// the folder is no new install: nothing is wiped, and the version is marked again. The
// data folder itself shut to its owner is given 0700 back before the lock is taken in
// it. A companion of another user's (root's, the launch run as nobody) is set aside
// whole, its owner's still, and SQLite makes its own: what it holds is copied into a
// file of the app's own where it can be read, and the log says it stays in the file
// set aside where it cannot; no statement fails for it. So is a log with a second name
// past the bound of a copy, neither copied nor written (only root can make a file of
// another user's).
TEST_F(AppLaunchTest, AnEntryThatIsNotWhatTheAppPutThereIsMetAndTheAppStarts) {
    namespace fs = std::filesystem;
    using platform::ownfile::Entry;
    const std::string current = platform::Bundle::infoValue("CFBundleShortVersionString");
    const std::string outside = root() + "-outside";
    const bool asRoot = ::geteuid() == 0;
    std::string ranAsRoot; // why the rows of a folder's mode could not run as another user
    auto modeOf = [](const std::string& path) -> mode_t {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    };
    auto textOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto outsideFiles = [&] {
        std::map<std::string, std::pair<std::string, mode_t>> files;
        for (const auto& entry : fs::recursive_directory_iterator(outside)) {
            const std::string at = entry.path().string();
            files[at] = {fs::is_directory(entry.symlink_status()) ? "(folder)" : textOf(at), modeOf(at)};
        }
        return files;
    };

    enum class Kind { Pipe, Folder, DanglingLink, LinkOutside, OverTheBound, ModeShut, PlainFile, LinkToFolderOutside, HardLinkOutside,
                      ModeReadOnly, Removed, AnotherUsersReadable, AnotherUsersUnreadable, HardLinkPastTheCopysBound };
    enum class Place { PropertyList, Flags, Companion, Database, LoginDatabase, Lock, Folder, DataFolder, Temporary };
    struct Path {
        const char* name;
        std::function<std::string()> path;
        Place place;
    };
    const std::string database = std::to_string(kLaunchTeacherId) + ".sqlite";
    const std::vector<Path> paths = {
        {"the preferences", [] { return platform::UserDefaults::filePath(); }, Place::PropertyList},
        {"the keychain", [] { return platform::Keychain::filePath(); }, Place::PropertyList},
        {"the flags", [] { return Utils::usersFilePath("appInfo.plist"); }, Place::Flags},
        {"the write-ahead log", [&] { return Utils::usersFilePath(database + "-wal"); }, Place::Companion},
        {"the shared memory", [&] { return Utils::usersFilePath(database + "-shm"); }, Place::Companion},
        {"the journal", [&] { return Utils::usersFilePath(database + "-journal"); }, Place::Companion},
        {"the database", [&] { return Utils::usersFilePath(database); }, Place::Database},
        {"the remembered logins", [] { return Utils::usersFilePath("userLogin.sqlite"); }, Place::LoginDatabase},
        {"the lock", [&] { return root() + "/app.lock"; }, Place::Lock},
        {"the folder Library", [&] { return root() + "/Library"; }, Place::Folder},
        {"the folder Library/Preferences", [&] { return root() + "/Library/Preferences"; }, Place::Folder},
        {"the folder Library/Caches", [&] { return root() + "/Library/Caches"; }, Place::Folder},
        {"the folder Documents", [&] { return root() + "/Documents"; }, Place::Folder},
        {"the folder Documents/Users", [&] { return root() + "/Documents/Users"; }, Place::Folder},
        {"the folder Documents/Cache", [&] { return root() + "/Documents/Cache"; }, Place::Folder},
        {"the temporary folder", [&] { return root() + "/tmp"; }, Place::Folder},
        {"the data folder itself", [&] { return root(); }, Place::DataFolder},
        // Where a property list is written first: this process's own name.
        {"the preferences' temporary file",
         [] { return platform::UserDefaults::filePath() + ".tmp" + std::to_string(::getpid()); }, Place::Temporary},
        {"the keychain's temporary file",
         [] { return platform::Keychain::filePath() + ".tmp" + std::to_string(::getpid()); }, Place::Temporary},
        {"the flags' temporary file",
         [] { return Utils::usersFilePath("appInfo.plist") + ".tmp" + std::to_string(::getpid()); }, Place::Temporary},
    };
    const std::vector<std::pair<const char*, Kind>> kinds = {
        {"a pipe", Kind::Pipe},
        {"a folder", Kind::Folder},
        {"a link to nowhere", Kind::DanglingLink},
        {"a link to a file outside", Kind::LinkOutside},
        {"a file over the bound", Kind::OverTheBound},
        {"mode 0000", Kind::ModeShut},
        {"a plain file", Kind::PlainFile},
        {"a link to a folder outside", Kind::LinkToFolderOutside},
        {"a hard link to a file outside", Kind::HardLinkOutside},
        {"mode 0500", Kind::ModeReadOnly},
        {"removed", Kind::Removed},
        {"another user's file it may read", Kind::AnotherUsersReadable},
        {"another user's file it may not read", Kind::AnotherUsersUnreadable},
        {"a hard link to a file past the copy's bound", Kind::HardLinkPastTheCopysBound},
    };
    const auto metAtAFolder = [](Kind k) {
        return k == Kind::PlainFile || k == Kind::Pipe || k == Kind::DanglingLink || k == Kind::LinkToFolderOutside ||
               k == Kind::ModeShut || k == Kind::ModeReadOnly || k == Kind::Removed;
    };
    // The launch meets a folder's mode as the user it runs as does: root passes every
    // mode, so for root the launch runs as nobody, in a data folder handed to nobody.
    const auto shutFolder = [](Place place, Kind k) {
        return (place == Place::Folder || place == Place::DataFolder) &&
               (k == Kind::ModeShut || k == Kind::ModeReadOnly);
    };
    // A file of another user's is root's, in a data folder handed to nobody, the launch
    // run as nobody: only root can make one.
    const auto anotherUsers = [](Kind k) {
        return k == Kind::AnotherUsersReadable || k == Kind::AnotherUsersUnreadable;
    };
    std::string notRun; // why the rows of another user's file could not run
    const std::string aside = ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));

    for (const auto& p : paths)
        for (const auto& [kindName, kindValue] : kinds) {
            const Kind kind = kindValue;
            const bool aDatabase = p.place == Place::Database || p.place == Place::LoginDatabase;
            if ((aDatabase || p.place == Place::Companion) && kind == Kind::OverTheBound) continue;
            if (p.place == Place::Lock && kind == Kind::OverTheBound) continue;
            if (p.place == Place::Folder && !metAtAFolder(kind)) continue;
            if (p.place == Place::DataFolder && !shutFolder(p.place, kind)) continue;
            if (p.place != Place::Folder && p.place != Place::DataFolder &&
                (kind == Kind::PlainFile || kind == Kind::LinkToFolderOutside || kind == Kind::ModeReadOnly))
                continue;
            // Another user's file, and a log too long to copy, stand beside a database.
            if (anotherUsers(kind) && p.place != Place::Companion) continue;
            if (kind == Kind::HardLinkPastTheCopysBound && std::string(p.name) != "the write-ahead log") continue;
            if (anotherUsers(kind) && !asRoot) {
                notRun = "only root can make a file of another user's";
                continue;
            }
            // Without its preferences, or the folders that hold them, the account's data is
            // still there: no new install.
            if (kind == Kind::Removed && std::string(p.name) != "the preferences" &&
                std::string(p.name) != "the folder Library" && std::string(p.name) != "the folder Library/Preferences")
                continue;
            SCOPED_TRACE(std::string(p.name) + ", " + kindName);
            earlierRunSignedIn(current);
            fs::remove_all(outside);
            fs::create_directories(outside);
            std::ofstream(outside + "/file") << "outside";
            ::chmod((outside + "/file").c_str(), 0644);

            // What an earlier run kept besides the database: a copy it set aside, a picture.
            const std::string earlierCopy = Utils::usersFilePath("7.sqlite.damaged-1600000000");
            std::ofstream(earlierCopy) << "earlier";
            const std::string picture = Utils::cachePathForMedia("1.webp");
            std::ofstream(picture) << "picture";
            const std::string userDatabase = Utils::usersFilePath(database);

            // The entry, in place of whatever stood there.
            const std::string path = p.path();
            // A file past the bound of a copy, holding nothing on disk (sparse), outside
            // the folder: a log, given a second name in the folder.
            const std::string pastTheBound = root() + "-past-the-bound";
            if (aDatabase && kind == Kind::LinkOutside) {
                // A database outside, as SQLite would open it through the link.
                const std::string databaseOutside = outside + "/" + fs::path(path).filename().string();
                if (fs::exists(path))
                    fs::copy_file(path, databaseOutside);
                else
                    std::ofstream(databaseOutside) << "";
                ::chmod(databaseOutside.c_str(), 0644);
                fs::remove(path);
                fs::create_symlink(databaseOutside, path);
            } else if (shutFolder(p.place, kind)) {
                // The folder as the app left it (made where a run had not), with what it holds.
                fs::create_directories(path);
                ASSERT_EQ(::chmod(path.c_str(), kind == Kind::ModeShut ? 0 : 0500), 0);
            } else if (kind == Kind::ModeShut) {
                // The file as the app left it, or an empty one where there was none.
                if (!fs::exists(path)) std::ofstream(path) << "";
                ASSERT_EQ(::chmod(path.c_str(), 0), 0);
            } else if (anotherUsers(kind)) {
                // The file as the app left it, or one with some bytes where there was
                // none; made another user's below, as the folder is handed over.
                if (!fs::exists(path)) std::ofstream(path) << "another user's";
            } else {
                fs::remove_all(path);
                switch (kind) {
                case Kind::Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
                case Kind::Folder:
                    fs::create_directory(path);
                    std::ofstream(path + "/note") << "kept";
                    break;
                case Kind::DanglingLink: fs::create_symlink(outside + "/missing", path); break;
                case Kind::LinkOutside: fs::create_symlink(outside + "/file", path); break;
                case Kind::OverTheBound:
                    std::ofstream(path) << "<?xml version=\"1.0\"?><plist><dict>"
                                        << std::string(platform::ownfile::kMaxSettingsBytes, ' ') << "</dict></plist>";
                    break;
                case Kind::ModeShut: break;
                case Kind::PlainFile: std::ofstream(path) << "kept"; break;
                case Kind::LinkToFolderOutside:
                    fs::create_directory(outside + "/folder");
                    std::ofstream(outside + "/folder/note") << "outside";
                    fs::create_symlink(outside + "/folder", path);
                    break;
                case Kind::HardLinkOutside: fs::create_hard_link(outside + "/file", path); break;
                case Kind::HardLinkPastTheCopysBound:
                    std::ofstream(pastTheBound).close();
                    fs::resize_file(pastTheBound, MISDatabase::kMaxCopiedCompanionBytes + 1);
                    fs::create_hard_link(pastTheBound, path);
                    break;
                case Kind::AnotherUsersReadable: break;
                case Kind::AnotherUsersUnreadable: break;
                case Kind::ModeReadOnly: break;
                case Kind::Removed: break;
                }
            }
            const auto before = outsideFiles();
            const std::string bytesBefore = anotherUsers(kind) ? textOf(path) : std::string();
            // Root reads a file whatever its mode: a sound property list is then read.
            const bool readByRoot = kind == Kind::ModeShut && !shutFolder(p.place, kind) && asRoot &&
                                    fs::file_size(path) > 0;

            // A folder's mode is met as an unprivileged user meets it (see shutFolder), and
            // another user's file as nobody meets root's.
            std::optional<testsupport::AnotherUser> asNobody;
            const bool handedOver = (shutFolder(p.place, kind) || anotherUsers(kind)) && asRoot;
            if (handedOver) {
                ASSERT_TRUE(testsupport::AnotherUser::handOver(root(), testsupport::AnotherUser::kNobody));
                if (anotherUsers(kind)) {
                    ASSERT_EQ(::lchown(path.c_str(), 0, 0), 0);
                    ASSERT_EQ(::chmod(path.c_str(), kind == Kind::AnotherUsersReadable ? 0644 : 0600), 0);
                }
                asNobody.emplace(testsupport::AnotherUser::kNobody);
                if (!asNobody->held()) {
                    ranAsRoot = asNobody->why();
                    asNobody.reset();
                    if (anotherUsers(kind)) {
                        // As root, root's file is its own: nothing to see.
                        notRun = ranAsRoot;
                        ASSERT_TRUE(testsupport::AnotherUser::handOver(root(), 0));
                        for (const auto& folder : {platform::paths::documents(), platform::paths::library()})
                            for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
                        fs::remove_all(root() + "/app.lock");
                        restartApp();
                        continue;
                    }
                }
            }


            std::optional<testsupport::PipeWatch> watch;
            watch.emplace(root(), "the launch");
            restartApp();
            platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
            installHandlers();
            platform::log::Capture log;
            std::optional<platform::DataFolderLock> lock;
            lock.emplace(root()); // as the program's entry takes it before the launch
            EXPECT_TRUE(lock->held()) << lock->failure();
            ASSERT_TRUE(launch());
            // The device's identifier is read from the keychain as a message needs it.
            EXPECT_FALSE(Utils::uuidForCurrentDevice().empty());
            // Each property list is written once, as a sign-in writes them.
            auto defaults = platform::UserDefaults::standardUserDefaults();
            defaults->setString("written", "once");
            EXPECT_TRUE(defaults->synchronize());
            EXPECT_TRUE(platform::Keychain::setPassword("written", "once", "x"));
            Utils::writeStateWithState("once", "written");
            watch.reset();

            // The app reaches its screens, with the account it had; never the guide, and
            // the flag is there for the next launch.
            // A folder set aside, or removed, takes what lay under it; a shut one is mended
            // and keeps it.
            const auto under = [&](const std::string& file) {
                return p.place == Place::Folder && !shutFolder(p.place, kind) && file.starts_with(path + "/");
            };
            // A database set aside takes the settings it held with it: the teacher signs in again.
            const bool databaseSetAside = p.place == Place::Database && kind != Kind::ModeShut;
            // So does a folder on the way to the databases: nobody is signed in.
            const bool usersLost = under(userDatabase);
            if (databaseSetAside || usersLost)
                EXPECT_TRUE(rootIs<MISLoginViewController>()) << driver.snapshot();
            else
                EXPECT_TRUE(rootIs<MISMainViewController>()) << driver.snapshot();
            EXPECT_TRUE(Utils::readStateWithKey("GuidePageHasShowed"));
            auto setting = MISSetting::sharedSetting();
            EXPECT_EQ(setting->userId, usersLost ? 0 : kLaunchTeacherId);
            EXPECT_EQ(storedVersion(), current);
            // Nothing was wiped: what lay under no damaged folder is there.
            EXPECT_EQ(textOf(earlierCopy), under(earlierCopy) ? "" : "earlier");
            EXPECT_EQ(textOf(picture), under(picture) ? "" : "picture");
            EXPECT_EQ(fs::exists(userDatabase), !under(userDatabase));

            // The entry is met as damage is.
            const Entry now = platform::ownfile::examine(path);
            const bool moved = fs::exists(fs::symlink_status(path + aside));
            // A lost preferences file is no new install: the account's databases are there.
            if (kind == Kind::Removed) {
                EXPECT_FALSE(moved);
                EXPECT_TRUE(log.contains("No version is marked, but the data folder holds the accounts' databases"));
            }
            switch (p.place) {
            case Place::PropertyList:
            case Place::Flags:
                if (readByRoot || kind == Kind::Removed) {
                    EXPECT_FALSE(moved);
                    break;
                }
                EXPECT_TRUE(moved);
                EXPECT_TRUE(log.contains("could not be read (")) << kindName;
                EXPECT_TRUE(log.contains("the data is kept"));
                EXPECT_NE(now.kind, Entry::Kind::Link);
                EXPECT_NE(now.kind, Entry::Kind::Folder);
                EXPECT_NE(now.kind, Entry::Kind::Other);
                break;
            case Place::Companion:
                if (kind == Kind::ModeShut) {
                    EXPECT_FALSE(moved);
                    EXPECT_EQ(now.mode, 0600u);
                } else {
                    EXPECT_TRUE(moved);
                    EXPECT_TRUE(log.contains("moved to " + path + aside));
                }
                if (anotherUsers(kind) || kind == Kind::HardLinkPastTheCopysBound) {
                    // Set aside whole, and SQLite keeps its own file at the name: no
                    // statement fails for it.
                    const Entry kept = platform::ownfile::examine(path + aside);
                    EXPECT_EQ(kept.kind, Entry::Kind::File);
                    if (now.kind != Entry::Kind::Missing) {
                        EXPECT_EQ(now.owner, ::getuid());
                        EXPECT_EQ(now.names, 1u);
                    }
                    EXPECT_FALSE(log.contains("unable to open database file"));
                    EXPECT_FALSE(log.contains("readonly database"));
                    const bool holdsData = std::string(p.name) != "the shared memory";
                    if (anotherUsers(kind)) {
                        EXPECT_EQ(kept.owner, 0u);
                        // Whole (read where nobody may read it, by its size).
                        if (kind == Kind::AnotherUsersReadable) {
                            EXPECT_EQ(textOf(path + aside), bytesBefore);
                        } else {
                            EXPECT_EQ(kept.size, bytesBefore.size());
                        }
                        EXPECT_TRUE(log.contains("is another user's file (user 0): it was moved to " + path + aside));
                    }
                    if (kind == Kind::AnotherUsersReadable && holdsData) {
                        EXPECT_TRUE(log.contains("holds is kept in a copy of the app's own at its name"));
                    }
                    if (kind == Kind::AnotherUsersUnreadable && holdsData) {
                        EXPECT_TRUE(log.contains("holds stays in the file set aside (it cannot be opened: "));
                    }
                    if (kind == Kind::HardLinkPastTheCopysBound) {
                        // Not copied, nor written: the file outside holds nothing on disk still.
                        EXPECT_TRUE(log.contains("holds stays in the file set aside (it is " +
                                                 std::to_string(MISDatabase::kMaxCopiedCompanionBytes + 1) +
                                                 " bytes, more than the " +
                                                 std::to_string(MISDatabase::kMaxCopiedCompanionBytes) +
                                                 " a copy takes)"));
                        EXPECT_EQ(kept.names, 2u);
                        struct stat st {};
                        ASSERT_EQ(::stat(pastTheBound.c_str(), &st), 0);
                        EXPECT_EQ(static_cast<uint64_t>(st.st_size), MISDatabase::kMaxCopiedCompanionBytes + 1);
                        EXPECT_EQ(st.st_blocks, 0);
                    }
                }
                break;
            case Place::Database:
            case Place::LoginDatabase:
                if (kind == Kind::ModeShut) {
                    EXPECT_FALSE(moved);
                    EXPECT_EQ(now.kind, Entry::Kind::File);
                    EXPECT_EQ(now.mode, 0600u);
                } else {
                    EXPECT_TRUE(moved);
                    EXPECT_EQ(now.kind, Entry::Kind::File);
                    EXPECT_EQ(now.names, 1u);
                }
                break;
            case Place::Lock:
                EXPECT_EQ(now.kind, Entry::Kind::File);
                EXPECT_EQ(moved, kind != Kind::ModeShut);
                break;
            case Place::Temporary:
                // The file was made new there and took its list's name; a file of the
                // app's own with one name was replaced, anything else set aside.
                EXPECT_EQ(now.kind, Entry::Kind::Missing);
                EXPECT_EQ(moved, kind != Kind::ModeShut && kind != Kind::OverTheBound);
                break;
            case Place::Folder:
            case Place::DataFolder: {
                if (shutFolder(p.place, kind) || kind == Kind::Removed) {
                    // The same folder, given its owner's bits back with all it held, or
                    // made again.
                    EXPECT_FALSE(moved);
                    EXPECT_EQ(now.kind, Entry::Kind::Folder);
                    EXPECT_EQ(now.mode, 0700u);
                    if (kind != Kind::Removed) {
                        EXPECT_TRUE(log.contains(path + " was shut to its owner (mode " +
                                                 (kind == Kind::ModeShut ? "0000" : "0500") + "): it is 0700 again"));
                    }
                    break;
                }
                EXPECT_TRUE(moved);
                const std::string found = kind == Kind::PlainFile ? "is a file"
                                          : kind == Kind::Pipe    ? "is a pipe, a socket or a device"
                                                                  : "is a link";
                EXPECT_TRUE(log.contains(path + " " + found + " where the app keeps a folder: it was moved to " +
                                         path + aside));
                EXPECT_EQ(now.kind, Entry::Kind::Folder);
                EXPECT_EQ(now.mode, 0700u);
                break;
            }
            }
            if (moved && kind == Kind::PlainFile) { EXPECT_EQ(textOf(path + aside), "kept"); }
            if (moved && kind == Kind::Pipe) { EXPECT_EQ(platform::ownfile::examine(path + aside).kind, Entry::Kind::Other); }
            if (moved && kind == Kind::Folder) { EXPECT_EQ(textOf(path + aside + "/note"), "kept"); }
            if (moved && (kind == Kind::LinkOutside || kind == Kind::DanglingLink || kind == Kind::LinkToFolderOutside)) {
                EXPECT_TRUE(fs::is_symlink(path + aside));
            }
            if (moved && kind == Kind::HardLinkOutside) { EXPECT_EQ(platform::ownfile::examine(path + aside).names, 2u); }

            // Nothing outside the folder was made or changed.
            EXPECT_EQ(outsideFiles(), before);
            EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/missing")));

            app.reset();
            lock.reset();
            restartApp();
            asNobody.reset();
            if (handedOver) { ASSERT_TRUE(testsupport::AnotherUser::handOver(root(), 0)); }
            for (const auto& folder : {platform::paths::documents(), platform::paths::library()})
                for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
            fs::remove_all(root() + "/app.lock");
            for (const auto& entry : fs::directory_iterator(root()))
                if (entry.path().filename().string().find(".damaged-") != std::string::npos) fs::remove_all(entry.path());
            fs::remove(pastTheBound);
            restartApp();
        }
    fs::remove_all(outside);
    if (!notRun.empty())
        GTEST_SKIP() << "the rows of another user's file did not run (" << notRun << ")";
    if (!ranAsRoot.empty())
        GTEST_SKIP() << "the rows of a folder's mode ran as root, whom no mode keeps out (" << ranAsRoot
                     << "): only the mode's mending was seen";
}

// A folder the app keeps that is another user's is never the app's to keep its data in
// (its owner may read it, change its mode or put links in it), whether it shuts the app
// out (0700) or not (0777): the launch sets it aside whole, never deleted nor changed,
// and makes it again, and the app starts. What lay under it is out of reach, which is no
// first start: nothing else is wiped and the version stays; with the databases gone the
// teacher signs in again. Only root can make a folder of another user's: the launch runs
// as nobody, in a data folder handed to nobody but for that folder, which stays root's.
TEST_F(AppLaunchTest, AFolderOfAnotherUsersIsSetAsideWholeAndMadeAgainAndTheAppStarts) {
    namespace fs = std::filesystem;
    using platform::ownfile::Entry;
    using testsupport::AnotherUser;
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder of another user's and launch the app as this one";
    const std::string current = platform::Bundle::infoValue("CFBundleShortVersionString");
    const std::string aside = ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));
    auto textOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (const char* folder : {"Library", "Library/Preferences", "Library/Caches", "Documents", "Documents/Users",
                               "Documents/Cache", "tmp"})
        for (const mode_t mode : {0700, 0777}) {
            SCOPED_TRACE(std::string(folder) + (mode == 0700 ? ", shut to others" : ", open to all"));
            earlierRunSignedIn(current);
            const std::string database = Utils::usersFilePath(std::to_string(kLaunchTeacherId) + ".sqlite");
            const std::string picture = Utils::cachePathForMedia("1.webp");
            std::ofstream(picture) << "picture";
            const std::string path = root() + "/" + folder;
            fs::create_directories(path);
            std::ofstream(path + "/note") << "kept";
            const auto under = [&](const std::string& file) { return file.starts_with(path + "/"); };
            ASSERT_TRUE(AnotherUser::handOver(root(), AnotherUser::kNobody));
            ASSERT_EQ(::lchown(path.c_str(), 0, 0), 0);
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            {
                AnotherUser asNobody(AnotherUser::kNobody);
                if (!asNobody.held()) {
                    const std::string why = asNobody.why();
                    ASSERT_TRUE(AnotherUser::handOver(root(), 0));
                    GTEST_SKIP() << why;
                }
                restartApp();
                platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
                installHandlers();
                platform::log::Capture log;
                std::optional<platform::DataFolderLock> lock;
                lock.emplace(root());
                EXPECT_TRUE(lock->held()) << lock->failure();
                ASSERT_TRUE(launch());

                const bool usersLost = under(database);
                if (usersLost)
                    EXPECT_TRUE(rootIs<MISLoginViewController>()) << driver.snapshot();
                else
                    EXPECT_TRUE(rootIs<MISMainViewController>()) << driver.snapshot();
                EXPECT_EQ(MISSetting::sharedSetting()->userId, usersLost ? 0 : kLaunchTeacherId);
                EXPECT_EQ(storedVersion(), current);
                EXPECT_EQ(fs::exists(database), !usersLost);
                EXPECT_EQ(textOf(picture), under(picture) ? "" : "picture");
                EXPECT_TRUE(log.contains(path + " is another user's folder where the app keeps a folder: it was moved to " +
                                         path + aside + " and the folder made again"));
                const Entry now = platform::ownfile::examine(path);
                EXPECT_EQ(now.kind, Entry::Kind::Folder);
                EXPECT_EQ(now.owner, AnotherUser::kNobody);
                EXPECT_EQ(now.mode, 0700u);
                app.reset();
                lock.reset();
                restartApp();
            }
            // Whole at its new name, still its owner's, with what it held.
            const Entry kept = platform::ownfile::examine(path + aside);
            EXPECT_EQ(kept.kind, Entry::Kind::Folder);
            EXPECT_EQ(kept.owner, 0u);
            EXPECT_EQ(kept.mode, mode);
            EXPECT_EQ(textOf(path + aside + "/note"), "kept");
            if (under(database)) { EXPECT_TRUE(fs::exists(path + aside + database.substr(path.size()))); }

            ASSERT_TRUE(AnotherUser::handOver(root(), 0));
            for (const auto& entry : fs::directory_iterator(root())) fs::remove_all(entry.path());
            restartApp();
        }
}
