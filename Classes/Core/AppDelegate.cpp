#include "Core/AppDelegate.h"

#include "Campus/MISAdViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISJSON.h"
#include "Core/MISSetting.h"
#include "Core/MISSupportAppHandler.h"
#include "Core/MISUserLoginSetting.h"
#include "Core/Utils.h"
#include "Core/WXApiManager.h"
#include "Core/ZUQClientApi.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Media/Audio/QXAudioRecorder.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/UserDefaults.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/net/URLCache.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/sdk/CrashReporter.h"
#include "Platform/sdk/SocialShare.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"
#include "Protocol/MISHeartBeatService.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISNetworkMonitor.h"
#include "Shell/MISAppStyle.h"
#include "Shell/MISIntroductionPageViewController.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISSplashViewController.h"
#include "Shell/MISSyncUserDataViewController.h"
#include "Shell/MISVisitorMainViewController.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <typeindex>

using namespace platform::ui;
namespace sdk = platform::sdk;

namespace {
// Badge, sound and alert.
constexpr unsigned kRemoteNotificationTypes =
    UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert;
// The role the web session id is asked for: a teacher.
constexpr int64_t kSidRole = 1;
constexpr char kVersionKey[] = "version";
constexpr char kGuidePageHasShowedKey[] = "GuidePageHasShowed";

template <class Page>
bool rootIs(const std::shared_ptr<UIWindow>& window) {
    return window && std::dynamic_pointer_cast<Page>(window->rootViewController()) != nullptr;
}

// The launch URL may come as either kind of text.
std::string launchURL(const LaunchOptions& options) {
    auto it = options.find(UIApplicationLaunchOptionsURLKey);
    if (it == options.end()) return {};
    if (auto* s = std::any_cast<std::string>(&it->second)) return *s;
    if (auto* c = std::any_cast<const char*>(&it->second); c && *c) return *c;
    return {};
}
} // namespace

// ---- Launch ------------------------------------------------------------------------------

bool AppDelegate::didFinishLaunchingWithOptions(UIApplication& application, const LaunchOptions& options) {
    // Before anything is read or written through them: a file or a link in the place of
    // one of the app's folders would have every file under it found missing (a first
    // start, wiped by the version mark) or read and written elsewhere.
    Utils::settleFolders();
    platform::net::URLCache::sharedURLCache()->removeAllCachedResponses();
    markCurrentVersion();
    // Only now: a partner's request reads the current user, and after an upgrade the
    // version mark has just wiped the one of the last run.
    ZUQClientApi::handleOpenURL(launchURL(options), weak_from_this().lock());

    sdk::Analytics::startWithAppkey(MISConfig::kAnalyticsAppKey);
    sdk::CrashReporter::startWithAppId(MISConfig::kCrashReportAppId);

    MISHeartBeatService::service()->startHearBeat();
    // Its thread exists before the first recording.
    QXAudioRecorder::shareRecorder();
    MISNetworkMonitor::startNotifier();
    MISSetting::sharedSetting();
    MISUserLoginSetting::sharedSetting();

    application.setApplicationIconBadgeNumber(0);
    MISAppStyle::setupStyle();

    window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    window->setBackgroundColor(UIColor::whiteColor());

    shareToOthersPlatform();
    registerAppToWX();
    resetHasShowedSplashView();

    // The app writes its flag file only once the guide was gone through: one that stood
    // there but could not be read (or whose folder was no folder) is no first start. The
    // guide does not show again, and the flag is written back.
    const auto guideShowed = Utils::readStateIfReadable(kGuidePageHasShowedKey);
    if (!guideShowed) {
        platform::log::error("AppDelegate", "The flag file could not be read; the guide was gone through, and its "
                                            "flag is written again");
        Utils::writeStateWithState(1, kGuidePageHasShowedKey);
    }
    if (guideShowed.value_or(true))
        loadPages();
    else
        loadGuidePage();

    window->makeKeyAndVisible();
    return true;
}

void AppDelegate::markCurrentVersion() {
    const std::string version = platform::Bundle::infoValue("CFBundleShortVersionString");
    auto defaults = platform::UserDefaults::standardUserDefaults();
    const auto stored = defaults->stringForKey(kVersionKey);
    if (stored == version) return;
    // Only a version that was read and differs wipes, and a new install, whose data
    // folder holds no database yet. Without a mark that was read, the data stays and the
    // mark is written again: a preferences file that is there but cannot be read (cut
    // short, garbled) tells nothing of the last version, and one that is missing beside
    // the account's databases was lost (its folder removed, or a run that ended before
    // it wrote the mark back); wiping would lose every account's history.
    if (!stored) {
        std::string kept;
        if (defaults->fileStateAtLoad() == platform::UserDefaults::FileState::Unreadable)
            kept = "The preferences file could not be read; the data is kept and the version is marked again: " +
                   platform::UserDefaults::filePath();
        else if (Utils::usersFolderHoldsData())
            kept = "No version is marked, but the data folder holds the accounts' databases: it is no new install, "
                   "the data is kept and the version is marked again: " + platform::UserDefaults::filePath();
        if (!kept.empty()) {
            platform::log::error("AppDelegate", kept);
            defaults->setString(kVersionKey, version);
            defaults->synchronize();
            return;
        }
    }
    Utils::clearAllSqlite();
    Utils::clearMediaCache();
    defaults->setString(kVersionKey, version);
    defaults->synchronize();
}

// ---- Root pages --------------------------------------------------------------------------

void AppDelegate::installRootPage(const std::shared_ptr<UIViewController>& page) {
    if (window) window->setRootViewController(page);
}

void AppDelegate::loadPages() {
    if (MISSetting::sharedSetting()->isAutoLogin) {
        getSid();
        if (Utils::isShowSplashView()) {
            loadSplashPage();
        } else {
            MISMessageHandler::handler()->connectToServer();
            MISContactDataHandler::handler()->loadContact();
            loadMainPage();
        }
    } else if (Utils::isShowSplashView()) {
        loadSplashPage();
    } else {
        loadLoginPage();
    }
}

void AppDelegate::loadGuidePage() { installRootPage(MISIntroductionPageViewController::create()); }

void AppDelegate::loadSplashPage() {
    if (!rootIs<MISSplashViewController>(window)) installRootPage(MISSplashViewController::create());
}

void AppDelegate::loadLoginPage() {
    if (!rootIs<MISLoginViewController>(window)) installRootPage(MISLoginViewController::create());
}

void AppDelegate::loadVisitorMainPage() {
    if (!rootIs<MISVisitorMainViewController>(window)) installRootPage(MISVisitorMainViewController::create());
}

void AppDelegate::loadMainPage() {
    if (!window || rootIs<MISMainViewController>(window)) return;
    auto main = MISMainViewController::create();
    installRootPage(main);

    auto ad = MISAdViewController::sharedInstance();
    auto adView = ad->view();
    if (!adView->superview()) {
        adView->setFrame(CGRect{{0, 0}, UIScreen::mainScreen()->bounds().size});
        main->view()->addSubview(adView);
    }
    ad->requestAndShowAd();
    getSid();
    getNoticeContactAndReceivedMessage();
}

void AppDelegate::loadSycContactPage(double progress) {
    if (!window) return;
    auto root = window->rootViewController();
    // A late report never pulls the user back from the main page.
    if (std::dynamic_pointer_cast<MISMainViewController>(root)) return;
    auto page = std::dynamic_pointer_cast<MISSyncUserDataViewController>(root);
    if (!page) {
        page = MISSyncUserDataViewController::create();
        installRootPage(page);
    }
    page->updateProgress(static_cast<float>(progress));
}

std::shared_ptr<UIViewController> AppDelegate::currentViewController() const {
    if (!window) return nullptr;
    auto root = window->rootViewController();
    if (std::dynamic_pointer_cast<MISLoginViewController>(root)) return root;
    auto main = std::dynamic_pointer_cast<MISMainViewController>(root);
    if (!main) return nullptr;
    auto selected = main->selectedViewController();
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(selected)) return nav->topViewController();
    return selected;
}

// ---- Services ------------------------------------------------------------------------------

void AppDelegate::getSid() {
    auto setting = MISSetting::sharedSetting();
    if (!setting->sid.empty()) return;
    // The start-page decision and the main page both ask at launch: one request for the
    // number is enough, and a failure shows one alert, not one per ask.
    if (sidRequestedFor_ == setting->phoneNumber) return;
    sidRequestedFor_ = setting->phoneNumber;
    MISHttpEngine::getSidWithMoblie(
        setting->phoneNumber, kSidRole,
        [weak = weak_from_this(), phone = setting->phoneNumber](const std::string& data) {
            auto self = weak.lock();
            if (self) self->sidRequestEnded(phone);
            // Someone else signed in while the request was out: the id is not theirs.
            if (MISSetting::sharedSetting()->phoneNumber != phone) return;
            if (self) self->sidReplyReceived(data);
        },
        [weak = weak_from_this(), phone = setting->phoneNumber](const platform::net::HTTPError& error) {
            if (auto self = weak.lock()) self->sidRequestEnded(phone);
            Utils::showAlert(error.localizedDescription);
        });
}

void AppDelegate::sidRequestEnded(const std::string& phoneNumber) {
    if (sidRequestedFor_ == phoneNumber) sidRequestedFor_.reset();
}

void AppDelegate::sidReplyReceived(const std::string& data) {
    // Only a dictionary is a reply: read tolerantly, anything else would look like
    // success with an empty id.
    const auto reply = MISJSON::JSONObject(data);
    if (!reply || !reply->is_object() || Utils::intValueFromObj(*reply, "error_code") != 0) return;
    std::string sid = Utils::stringValueFromObj(*reply, "sid");
    sid.erase(std::remove(sid.begin(), sid.end(), '\n'), sid.end());
    MISSetting::sharedSetting()->sid = std::move(sid);
}

void AppDelegate::getNoticeContactAndReceivedMessage() {
    auto notices = MISMasterNoticeHandler::handler();
    notices->getNoticeContacts();
    notices->fetchReceivedNHEDMessages();
}

void AppDelegate::registerForRemoteNotification() {
    auto app = UIApplication::sharedApplication();
    if (std::atof(platform::Device::systemVersion().c_str()) >= 8.0) {
        app->registerUserNotificationSettings(kRemoteNotificationTypes);
        app->registerForRemoteNotifications();
    } else {
        app->registerForRemoteNotificationTypes(kRemoteNotificationTypes);
    }
}

void AppDelegate::resetHasShowedSplashView() { MISSetting::sharedSetting()->hasShowedSplashView = false; }

void AppDelegate::shareToOthersPlatform() {
    sdk::SocialShare::registerApp(MISConfig::kShareAppKey);
    sdk::SocialShare::connectWeChatWithAppId(MISConfig::kWXAppId, MISConfig::kWXAppSecret, typeid(sdk::WXApi));
    reigisterForShare();
}

void AppDelegate::reigisterForShare() { sdk::SocialShare::importWeChatClass(typeid(sdk::WXApi)); }

void AppDelegate::registerAppToWX() { sdk::WXApi::registerApp(MISConfig::kWXAppId, MISConfig::kWXAppDescription); }

std::optional<std::vector<std::shared_ptr<MISTipsMessage>>>
AppDelegate::handlerNoticeMessageWithData(const std::string& data) {
    // A body that is not a JSON dictionary (an error page, a cut-off reply) is a
    // failure: reading it tolerantly would give status 0 and an empty list, which
    // would look like a server with no notices.
    const auto reply = MISJSON::JSONObject(data);
    if (!reply || !reply->is_object()) return std::nullopt;
    if (Utils::intValueFromObj(*reply, "status") != 0) return std::nullopt;

    std::vector<std::shared_ptr<MISTipsMessage>> messages;
    if (auto result = Utils::arrayFromObj(*reply, "result")) {
        for (const auto& element : *result)
            if (auto message = MISTipsMessage::initWithDictionary(element, 4)) messages.push_back(std::move(message));
    }
    MISSQLiteHandler::handler()->insertTipsWithNoticeMessages(messages);
    return messages;
}

// ---- The platform's callbacks ----------------------------------------------------------------

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::string& deviceToken) {
    MISSetting::sharedSetting()->deviceToken = deviceToken;
    MISMessageHandler::handler()->updateDeviceToken();
}

std::optional<bool> AppDelegate::openURL(UIApplication&, const std::string& url, const std::string& sourceApplication,
                                         const std::any& annotation) {
    auto self = weak_from_this().lock();
    ZUQClientApi::handleOpenURL(url, self);
    sdk::WXApi::handleOpenURL(url, WXApiManager::sharedManager());
    return sdk::SocialShare::handleOpenURL(url, sourceApplication, annotation, self);
}

std::optional<bool> AppDelegate::handleOpenURL(UIApplication&, const std::string& url) {
    return sdk::SocialShare::handleOpenURL(url, weak_from_this().lock());
}

void AppDelegate::applicationDidEnterBackground(UIApplication&) { QXAudioRecorder::shareRecorder()->cancelRecord(); }

void AppDelegate::applicationWillEnterForeground(UIApplication& application) {
    application.setApplicationIconBadgeNumber(0);
}

void AppDelegate::onRequest(const std::shared_ptr<ZUQRequest>& request) {
    MISSupportAppHandler::handler()->retainRequest(request);
}
