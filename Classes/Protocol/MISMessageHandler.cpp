// The session half of MISMessageHandler: connecting and reconnecting, the sign-in
// exchange on every new connection, the loading chain after a successful login,
// and the forced sign-out.
#include "Protocol/MISMessageHandler.h"

#include "Core/AppDelegate.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISSyncSessionManager.h"
#include "Data/Chat/SessionInfo.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIAlertView.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISNetworkMonitor.h"
#include "Protocol/MISOwedChanges.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/MISTCPHandler.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"
#include "Protocol/SignIn/MISUserLoginProtocol.h"
#include "Shell/UIAlertView+Block.h"

#include <algorithm>
#include <any>

namespace {

constexpr char kLoginTimeFormat[] = "MM月dd日 HH:mm";
// Contact list requests: the changes since the last sync, or the whole list.
constexpr int8_t kSynChangedContacts = 1;
constexpr int8_t kHandlerSynAllContacts = 2;

// The page loaders; nothing when the application's delegate is not the app's own.
std::shared_ptr<AppDelegate> appDelegate() { return std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate()); }

void showLoginPage() {
    if (auto app = appDelegate()) app->loadLoginPage();
}

} // namespace

// ---- Creation -----------------------------------------------------------------------

std::shared_ptr<MISMessageHandler> MISMessageHandler::handler() {
    return platform::Singletons::get<MISMessageHandler>([] { return create(); });
}

std::shared_ptr<MISMessageHandler> MISMessageHandler::create() {
    std::shared_ptr<MISMessageHandler> session(new MISMessageHandler());
    session->setUp();
    return session;
}

void MISMessageHandler::setUp() {
    handler_ = MISTCPHandler::create();
    MISMessagePacket::setPacketVersion(kPacketVersion);

    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<MISMessageHandler> weak = weak_from_this();
    auto on = [&](std::string_view name, void (MISMessageHandler::*action)()) {
        center.addObserver(this, name, [weak, action](const platform::Notification&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
    };
    on(platform::kReachabilityChangedNotification, &MISMessageHandler::reachabilityChanged);
    on(platform::UIApplicationDidBecomeActiveNotification, &MISMessageHandler::becameActive);
    on(MISTCPDidConnectToHostNotifaction, &MISMessageHandler::didConnectToHost);
    on(MISTCPDidDisconnectNotifaction, &MISMessageHandler::didDisconnect);
    center.addObserver(this, MISTCPDidReceivePacketNotifaction, [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->didReceivePacketNotifaction(n);
    });
}

MISMessageHandler::~MISMessageHandler() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (tryTimer_) tryTimer_->invalidate();
}

bool MISMessageHandler::isCurrentUser(const void* object) const {
    auto current = currentUser.lock();
    return object && current.get() == object;
}

// ---- Connection -----------------------------------------------------------------------

void MISMessageHandler::connectToServer() {
    if (!handler_) return;
    const bool idle = !isConnected();
    // The last connection's close may not have been heard yet: once this one starts,
    // the transport drops it as stale. What that connection was asked ends here.
    if (idle && connectionLive_) connectionEnded();
    const bool started =
        handler_->connectToHost(MISConfig::messageServerHost(), static_cast<uint16_t>(MISConfig::messageServerPort()));
    // One that did not start ends in no close.
    if (idle) connectionLive_ = started;
}

void MISMessageHandler::disconnect() {
    signedIn_ = false;
    connectionLive_ = false;
    stopTryTimer();
    // Idle until a sign-in or a launch connects again, which tries at once.
    road_->disconnected();
    isSyncHistoryMessage = false;
    // Nor do the pulls: the next sign-in starts them anew.
    resetMsgPull();
    noticePullRunning_ = false;
    cancelLoadingStep();
    if (handler_) handler_->disconnect();
    // A closed connection reports no close of its own. On the next turn, so that no
    // page's wait ends inside whatever closed it.
    platform::RunLoop::main().post([] { post(MISNotifyRequestsLost); });
}

void MISMessageHandler::awaitSignIn(MISRequestWait& wait, std::function<void()> lost, Backoff backoff) {
    // A sign-in the teacher asks for is tried at once, and anew.
    if (backoff == Backoff::Anew) road_->startBackoffAnew();
    // A connect refused at once may be over already, its close still on its way: it is
    // this sign-in's attempt all the same, and is not made again (a second connect would
    // drop that close as stale and count the attempt twice).
    if (!isConnected() && !connectionLive_) connectToServer();
    // The activation or login goes out as the connection is made, and the wait ends with
    // the connection's close: once the close was heard and the refused attempt counted
    // in the backoff, not before.
    wait.begin(std::move(lost), connectionLive_);
}

bool MISMessageHandler::isConnected() const { return handler_ && handler_->isConnected(); }

void MISMessageHandler::prepareReconnect() {
    if (!MISNetworkMonitor::isReachable()) return;
    if (!MISSetting::sharedSetting()->isAutoLogin) return;
    if (isConnected()) return;
    startTryTimer();
}

void MISMessageHandler::startTryTimer() {
    stopTryTimer();
    std::weak_ptr<MISMessageHandler> weak = weak_from_this();
    // Common modes: the attempt is made while the user scrolls, too.
    tryTimer_ = platform::RunLoop::main().scheduleTimer(
        reconnectDelay(), false,
        [weak](platform::Timer&) {
            if (auto self = weak.lock()) self->connectToServer();
        },
        platform::RunLoopMode::Common);
}

void MISMessageHandler::stopTryTimer() {
    if (tryTimer_) tryTimer_->invalidate();
    tryTimer_.reset();
}

void MISMessageHandler::didConnectToHost() {
    signedIn_ = false; // a new connection signs in afresh
    stopTryTimer();
    resetMsgPull();
    post(MISNotifySocketConnectStatusChange);
    // Both go out at once; login does not wait for the version check's reply.
    clientVersionCheck();
    if (MISSetting::sharedSetting()->isAutoLogin)
        login();
    else
        activeAccount();
}

void MISMessageHandler::didDisconnect() {
    connectionEnded();
    post(MISNotifySocketConnectStatusChange);
    prepareReconnect();
    // No next connection on its way (no network, or signed out): nothing can carry them.
    if (!tryTimer_ || !tryTimer_->isValid()) road_->loseCarried();
}

void MISMessageHandler::connectionEnded() {
    connectionLive_ = false;
    // What the closed connection was asked is never answered; what waited unsent goes
    // on the next one only when the road ended this one to ask again. One that ended
    // before its sign-in completed the loading chain makes the next attempt wait longer.
    road_->connectionEnded();
    isSyncHistoryMessage = false;
    // Nor the pulls: what waits on the server is asked for again after the next sign-in.
    resetMsgPull();
    noticePullRunning_ = false;
    signedIn_ = false;
    // A manual contact reload waits for no reply from a closed connection: its wait
    // hears of it from the requests-lost post below.
    isManualSynContact = false;
    // Nor does the loading chain: the next sign-in runs it again from the start.
    cancelLoadingStep();
    post(MISNotifyRequestsLost);
}

void MISMessageHandler::becameActive() {
    // What failed while the app was away says nothing of the server now: the next attempt
    // is made after the first delay, not after the backed-off one.
    road_->startBackoffAnew();
    prepareReconnect();
}

void MISMessageHandler::reachabilityChanged() {
    post(MISNotifySocketConnectStatusChange);
    // A network that comes back is tried at once, not after the backed-off delay; while
    // it is away, an attempt would only fail (and count as one more).
    if (MISNetworkMonitor::isReachable())
        road_->startBackoffAnew();
    else
        stopTryTimer();
    prepareReconnect();
}

// ---- Sign-in replies ---------------------------------------------------------------------

void MISMessageHandler::processActive(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        Utils::hideWait();
        MISSetting::sharedSetting()->isAutoLogin = false;
        disconnect();
        post(MISUserActiveFaildNotifaction, readErrorText(*packet));
        return;
    }
    auto body = MISUserActiveProtocol::create();
    body->unpackFrom(*packet);
    // The current user takes the account over (and opens its database) before the post returns.
    post(MISNotifyUserActive, body);
    login();
}

void MISMessageHandler::processLogin(const Packet& packet) {
    auto setting = MISSetting::sharedSetting();
    if (readResultCode(*packet) != 0) {
        Utils::hideWait();
        // Off, so that the closed connection is not made again.
        setting->isAutoLogin = false;
        disconnect();
        showLoginPage();
        post(MISNotifyLoginFailed, readErrorText(*packet));
        return;
    }
    setting->isAutoLogin = true;
    // Before the loading chain: the main page it may show asks for lists at once.
    signedIn_ = true;
    auto body = MISUserLoginProtocol::create();
    body->unpackFrom(*packet);
    startLoadSetting(*body);
    startLoadContact(*body);
    requestECCode();
    post(MISNotifyLoginSucess);
    // What the account owes the server of changes whose answers were lost (this run's, or
    // kept from the last) is settled on this connection.
    MISOwedChanges::manager()->settle();
    // What waited on the connection the road ended to ask again goes now.
    road_->signedIn();
}

// ---- The loading chain ----------------------------------------------------------------------

void MISMessageHandler::startLoadSetting(const MISUserLoginProtocol& body) {
    auto setting = MISSetting::sharedSetting();
    setting->loginSucess();
    setting->loginDate = platform::Date::now();
    setting->writeLoginUserInfoToDB();
    setting->isAutoLogin = true;
    setting->isHiden = body.hiden != 0;
    setting->hasOrderedPB = body.userstatus != 0;
    if (auto app = appDelegate()) app->registerForRemoteNotification();
    isSameDevice = body.lastDeviceId.empty() || body.lastDeviceId == Utils::UUID();
    lastLoginDate = body.lastLoginTime;
    getSmartSilent();
    getNoticeTimeSetting();
}

void MISMessageHandler::startLoadContact(const MISUserLoginProtocol& body) {
    // A manual reload left pending by the last session would take this sign-in's
    // list for its own.
    isManualSynContact = false;
    cancelLoadingStep();
    auto contacts = MISContactDataHandler::handler();
    contacts->loadContact();
    bSynContactSign = body.bSynContactSign != 0;
    bSynSign = body.bSynSign != 0;
    if (!bSynContactSign && contacts->isAvailable()) {
        // The contact reply goes on with the cloud-history step.
        if (bSynSign) {
            getContactTeacher(kSynChangedContacts, false);
            awaitLoadingStep(LoadingStep::ContactList);
        } else {
            startSyncCloudMessage();
        }
        return;
    }
    Utils::hideWait();
    if (auto app = appDelegate()) app->loadSycContactPage(0.0);
    getContactTeacher(kHandlerSynAllContacts, false);
    awaitLoadingStep(LoadingStep::ContactList);
}

void MISMessageHandler::startSyncCloudMessage() {
    endLoadingStep(LoadingStep::ContactList);
    auto manager = MISSyncSessionManager::instance();
    manager->loadSessions();
    // A session counts as downloaded once its first page is stored (its topicId is
    // no longer -1): a download cut short (a dropped connection, an unreadable reply,
    // the app ended) goes on at the next sign-in with the sessions still missing.
    // Their ids come only with the server's list, which is therefore asked for again.
    const bool missing = std::any_of(manager->sessions.begin(), manager->sessions.end(),
                                     [](const auto& s) { return s && s->topicId == -1; });
    if (manager->sessions.empty() || missing)
        syncMessageSession();
    else
        startLoadMainPage();
}

void MISMessageHandler::startLoadMainPage() {
    // The sign-in is complete: the next drop reconnects after the first delay again.
    road_->chainCompleted();
    Utils::hideWait();
    if (auto app = appDelegate()) app->loadMainPage();
    startPullMessageAndNotice();
    if (!isSameDevice) {
        const std::string when = Utils::stringFromDate(lastLoginDate, kLoginTimeFormat);
        Utils::showAlert("账号于" + when + "在其他设备登录, 请妥善保管密码。");
    }
}

void MISMessageHandler::startPullMessageAndNotice() {
    pullMsg();
    MISNoticeDataHandler::handler()->reloadData();
    pullUnReadNotice();
}

// ---- The step the chain waits for ------------------------------------------------------------------

void MISMessageHandler::awaitLoadingStep(LoadingStep step) { loadingStep_ = step; }

bool MISMessageHandler::endLoadingStep(LoadingStep step) {
    if (loadingStep_ != step) return false;
    cancelLoadingStep();
    return true;
}

void MISMessageHandler::cancelLoadingStep() { loadingStep_ = LoadingStep::None; }

std::function<void()> MISMessageHandler::loadingStepLoss(std::string method) {
    std::weak_ptr<MISMessageHandler> weak = weak_from_this();
    return [weak, method = std::move(method)] {
        if (auto self = weak.lock()) self->loadingStepLost(method);
    };
}

void MISMessageHandler::loadingStepLost(const std::string& method) {
    // Only while the chain waits for it: a closed connection ended the wait, and the next
    // sign-in runs the chain again.
    switch (loadingStep_) {
    case LoadingStep::ContactList:
        // The stored contacts stay; the cloud-history step follows as after a refusal.
        if (method == "getContactTeacher" || method == "getContactFamily" || method == "getContactStudent")
            startSyncCloudMessage();
        break;
    case LoadingStep::SessionList:
        if (method == "syncMessageSession") {
            endLoadingStep(LoadingStep::SessionList);
            sessionListFailed();
        }
        break;
    case LoadingStep::SessionPage:
        if (method == "syncCloudMessage") {
            // The next page is of the kind this connection asks no more: the sessions
            // still missing their page wait for the next sign-in, and the sync ends here.
            endLoadingStep(LoadingStep::SessionPage);
            auto manager = MISSyncSessionManager::instance();
            manager->syncIndex = static_cast<int64_t>(manager->sessions.size());
            syncCloudMessage();
        }
        break;
    case LoadingStep::None:
        break;
    }
}

// ---- Forced sign-out --------------------------------------------------------------------------

void MISMessageHandler::processConnectionDrop(const Packet&) {
    // Honoured whatever the packet holds. The teacher did not choose it: what the account
    // owes the server is kept for its next sign-in.
    MISSetting::sharedSetting()->logout(false);
    const std::string now = Utils::stringFromDate(platform::Date::now(), kLoginTimeFormat);
    auto alert = Utils::alertWithTitle(
        "提示", "您的帐号" + now + "在其它设备上登录，请重新登录，请妥善保管密码", nullptr, std::nullopt, {"确定"});
    Block::showWithCompletion(alert, [](int64_t) {
        MISSetting::sharedSetting()->isAutoLogin = false;
        showLoginPage();
    });
}
