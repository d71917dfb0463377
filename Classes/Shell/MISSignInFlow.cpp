#include "Shell/MISSignInFlow.h"

#include "Core/MISCountdownManager.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISJSON.h"
#include "Core/MISSetting.h"
#include "Core/MISUMEvent.h"
#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISNetworkMonitor.h"
#include "Protocol/MISTCPHandler.h"
#include "Shell/MISHUD.h"
#include "Shell/UIActionSheet+Block.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

using namespace platform::ui;

namespace {

constexpr char kPlatform[] = "ios";
constexpr char kSheetTitle[] = "该账密对应对多个账户，请选择登录";
constexpr char kCodeNoticeTitle[] = "友请提示";
constexpr char kCodeNoticeMessage[] = "保障您的帐户安全,我们已向您的手机发送短信验证码,请注意查收并填写。";

// The reply as a dictionary; nullopt for anything else (empty, not JSON, an array).
// A sign-in reply: a JSON dictionary whose lists (the identities) keep their first
// kMaxIdentities entries.
std::optional<nlohmann::json> replyDictionary(const std::string& data) {
    auto reply = MISJSON::JSONValue(data, MISSignInFlow::kMaxIdentities);
    if (!reply.is_object()) return std::nullopt;
    return reply;
}

// The text form of an identity's value: a text as it is, a number in decimal, a
// missing value or null as the empty text.
std::string identityText(const MISMutiIdentifyModel::Value& value) { return TolerantValue::stringValue(value.get()); }

bool missingOrNull(const MISMutiIdentifyModel::Value& value) { return !value || value->is_null(); }

std::string withoutLineFeeds(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

// "%@" of the format replaced by the number.
std::string formatSeconds(const std::string& format, int64_t seconds) {
    std::string text = format;
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, std::to_string(seconds));
    return text;
}

const UIColor kCountingColor = UIColor::rgb(147, 160, 174);

} // namespace

std::shared_ptr<MISSignInFlow> MISSignInFlow::create(std::weak_ptr<MISSignInFlowHost> host, Style style) {
    return std::shared_ptr<MISSignInFlow>(new MISSignInFlow(std::move(host), std::move(style)));
}

MISSignInFlow::MISSignInFlow(std::weak_ptr<MISSignInFlowHost> host, Style style)
    : host_(std::move(host)), style_(std::move(style)) {}

MISSignInFlow::~MISSignInFlow() { endConnectAttempt(); }

static_assert(MISSignInFlow::kConnectTimeout == MISTCPHandler::kSilenceTimeout);

void MISSignInFlowHost::doLogin() { flow_->doLogin(); }
void MISSignInFlowHost::loginWithVerifyCode() { flow_->loginWithVerifyCode(); }
void MISSignInFlowHost::handlerMutiIdentity() { flow_->handlerMutiIdentity(); }
void MISSignInFlowHost::selectMoreIdentity() { flow_->selectMoreIdentity(); }
void MISSignInFlowHost::write2Setting() { flow_->write2Setting(); }
void MISSignInFlowHost::loginAndGetSid() { flow_->loginAndGetSid(); }
void MISSignInFlowHost::doLoginTCP() { flow_->doLoginTCP(); }
void MISSignInFlowHost::doFetchVerifyCode() { flow_->doFetchVerifyCode(); }

// ---- Overlays -------------------------------------------------------------------------------------

std::shared_ptr<UIViewController> MISSignInFlow::overlayScreen() const {
    auto host = host_.lock();
    auto* screen = host ? host->overlayScreen() : nullptr;
    return screen ? std::shared_ptr<UIViewController>(host, screen) : nullptr;
}

bool MISSignInFlow::overlaysOnWindow() const { return !overlayScreen(); }

void MISSignInFlow::showWaitMessage(const std::string& message) {
    if (auto screen = overlayScreen())
        MISHUD::showWaitMessage(*screen, message);
    else
        Utils::showWaitWithMessage(message);
}

void MISSignInFlow::showWait() {
    if (auto screen = overlayScreen())
        MISHUD::showWait(*screen);
    else
        Utils::showWait();
}

void MISSignInFlow::hideWait() {
    if (auto screen = overlayScreen())
        MISHUD::hideWait(*screen);
    else
        Utils::hideWait();
}

void MISSignInFlow::hideWindowWait() {
    if (!overlaysOnWindow()) Utils::hideWait();
}

void MISSignInFlow::showErrorMessage(const std::string& message) {
    if (auto screen = overlayScreen())
        MISHUD::showErrorMessage(*screen, message);
    else
        Utils::showFailedWithMessage(message);
}

void MISSignInFlow::showSucessMessage(const std::string& message) {
    if (auto screen = overlayScreen())
        MISHUD::showSucessMessage(*screen, message);
    else
        Utils::showSucessWithMessage(message);
}

// ---- Replies -------------------------------------------------------------------------------------------

bool MISSignInFlow::acceptedReply(const std::string& data) {
    const auto reply = replyDictionary(data);
    if (!reply) {
        Utils::showAlert(std::string(kUnreadableReplyText));
        return false;
    }
    if (Utils::intValueFromObj(*reply, "error_code") != 0) {
        Utils::showAlert(Utils::stringValueFromObj(*reply, "error_msg"));
        return false;
    }
    return true;
}

std::function<void(const platform::net::HTTPError&)> MISSignInFlow::transportFailureHandler(bool windowWaitToo) {
    std::weak_ptr<MISSignInFlow> weak = shared_from_this();
    return [weak, windowWaitToo](const platform::net::HTTPError& error) {
        auto flow = weak.lock();
        if (!flow) return;
        flow->hideWait();
        if (windowWaitToo) flow->hideWindowWait();
        Utils::showAlert(error.localizedDescription);
    };
}

// ---- Signing in -------------------------------------------------------------------------------------

void MISSignInFlow::doLogin() {
    auto host = host_.lock();
    if (!host) return;
    auto self = shared_from_this();

    if (role == kParentRole)
        platform::sdk::Analytics::event(std::string(MISUMEventParentLogin));
    else if (role == kStudentRole)
        platform::sdk::Analytics::event(std::string(MISUMEventStudentLogin));
    else
        platform::sdk::Analytics::event(std::string(MISUMEventTeacherLogin));

    host->viewEndEdit();

    const std::string phone = host->signInPhoneText();
    const std::string password = host->signInPasswordText();
    if (MISNetworkMonitor::currentNetworkStatus() == 0) return showErrorMessage("没有连接网络");
    if (phone.empty()) return showErrorMessage("手机号码不能为空");
    if (!Utils::validatePhone(phone)) return showErrorMessage("请输入正确的手机号码");
    if (password.empty()) return showErrorMessage("密码不能为空");

    // Whatever session was there goes before a new one starts; the session's connect
    // then activates the account, as auto-login is off. What that account owes the
    // server stays in its database for its next sign-in (this one, as a rule).
    auto setting = MISSetting::sharedSetting();
    setting->logout(false);
    setting->phoneNumber = phone;
    setting->password = password;
    host->didStoreCredentials();

    if (isHasVerfyCode) {
        loginWithVerifyCode();
        return;
    }

    resultArray.clear();
    identityArray.clear();
    showWaitMessage(std::string(kLoggingInText));
    std::weak_ptr<MISSignInFlow> weak = self;
    MISHttpEngine::loginWithMoblie(
        setting->phoneNumber, role, password,
        [weak](const std::string& data) {
            if (auto flow = weak.lock()) flow->passwordLoginReplied(data);
        },
        transportFailureHandler());
}

void MISSignInFlow::passwordLoginReplied(const std::string& data) {
    hideWait();
    auto host = host_.lock();
    if (!host) return;
    auto setting = MISSetting::sharedSetting();
    setting->phoneNumber = host->signInPhoneText();
    setting->password = host->signInPasswordText();

    const auto reply = replyDictionary(data);
    if (!reply) {
        isHasVerfyCode = false;
        Utils::showAlert(std::string(kUnreadableReplyText));
        return;
    }
    const int32_t errorCode = Utils::intValueFromObj(*reply, "error_code");
    const std::string errorMessage = Utils::stringValueFromObj(*reply, "error_msg");
    const bool isCode = Utils::boolValueFromObj(*reply, "isCode");
    ticket = Utils::stringValueFromObj(*reply, "ticket");
    resultArray.clear();
    if (auto result = Utils::arrayFromObj(*reply, "result"); result && result->is_array())
        resultArray.assign(result->begin(), result->end());
    // A code step only comes with a successful reply: an error that says "isCode" has
    // left no ticket with the engine, and a pending step would make the next press
    // check an empty code instead of sending the password again.
    isHasVerfyCode = errorCode == 0 && isCode;

    identityArray.clear();
    for (const auto& entry : resultArray)
        identityArray.push_back(identityRowText(*MISMutiIdentifyModel::initWithDictionary(entry), role));

    if (errorCode != 0) {
        Utils::showAlert(errorMessage);
    } else if (isCode) {
        Utils::alertWithTitle(kCodeNoticeTitle, kCodeNoticeMessage, host->codeNoticeDelegate(), std::nullopt,
                              {"确定"})
            ->show();
    } else {
        handlerMutiIdentity();
    }
}

void MISSignInFlow::loginWithVerifyCode() {
    auto host = host_.lock();
    if (!host) return;
    showWaitMessage(std::string(kLoggingInText));
    std::weak_ptr<MISSignInFlow> weak = shared_from_this();
    MISHttpEngine::checkVerifyCodeWithCode(
        host->signInCodeText(),
        [weak](const std::string& data) {
            auto flow = weak.lock();
            if (!flow) return;
            flow->hideWait();
            if (acceptedReply(data)) flow->handlerMutiIdentity();
        },
        transportFailureHandler());
}

void MISSignInFlow::handlerMutiIdentity() {
    if (resultArray.size() > 1) {
        selectMoreIdentity();
        return;
    }
    // The single identity goes as it came; without one, an identity with no values.
    currentIdentify = resultArray.empty() ? MISMutiIdentifyModel::create()
                                          : MISMutiIdentifyModel::initWithDictionary(resultArray.front());
    write2Setting();
    loginAndGetSid();
}

void MISSignInFlow::selectMoreIdentity() {
    auto host = host_.lock();
    if (!host) return;
    // A row per identity, then "取消" last.
    auto sheet = Utils::sheetWithTitle(kSheetTitle, nullptr, std::string("取消"), std::nullopt, identityArray);
    std::weak_ptr<MISSignInFlow> weak = shared_from_this();
    Block::showInView(sheet, host->identitySheetView(), [weak](int64_t buttonIndex) {
        auto flow = weak.lock();
        if (!flow || buttonIndex < 0 || static_cast<size_t>(buttonIndex) >= flow->resultArray.size()) return;
        auto identity = MISMutiIdentifyModel::initWithDictionary(flow->resultArray[static_cast<size_t>(buttonIndex)]);
        if (missingOrNull(identity->zuq_userId)) identity->zuq_userId = MISMutiIdentifyModel::textValue("0");
        flow->currentIdentify = identity;
        flow->write2Setting();
        flow->loginAndGetSid();
    });
}

void MISSignInFlow::write2Setting() { MISSetting::sharedSetting()->mutiIdentifyModel = currentIdentify; }

void MISSignInFlow::loginAndGetSid() {
    Utils::showWaitWithMessage(std::string(kLoggingInText));
    auto setting = MISSetting::sharedSetting();
    const auto identity = currentIdentify ? currentIdentify : MISMutiIdentifyModel::create();
    std::weak_ptr<MISSignInFlow> weak = shared_from_this();
    MISHttpEngine::loginWithMoblie(
        setting->phoneNumber, role, identityText(identity->schoolName), identityText(identity->zuq_userId), kPlatform,
        identityText(identity->name), ticket,
        [weak](const std::string& data) {
            if (auto flow = weak.lock()) flow->sidReplied(data);
        },
        transportFailureHandler(true));
}

void MISSignInFlow::sidReplied(const std::string& data) {
    hideWait();
    const auto reply = replyDictionary(data);
    if (!reply) {
        hideWindowWait();
        Utils::showAlert(std::string(kUnreadableReplyText));
        return;
    }
    auto setting = MISSetting::sharedSetting();
    setting->sid = withoutLineFeeds(Utils::stringValueFromObj(*reply, "sid"));
    if (setting->mutiIdentifyModel)
        setting->mutiIdentifyModel->zuq_userId =
            MISMutiIdentifyModel::textValue(Utils::stringValueFromObj(*reply, "zuq_userid"));
    if (Utils::intValueFromObj(*reply, "error_code") != 0) {
        hideWindowWait();
        Utils::showAlert(Utils::stringValueFromObj(*reply, "error_msg"));
        return;
    }
    // The key window's overlay stays while the session starts; the session hides it.
    doLoginTCP();
}

void MISSignInFlow::doLoginTCP() {
    endConnectAttempt();
    // The connect is started by the wait below (awaitConnection), once: a second one
    // here would replace a first refused at once, before its close was heard, and
    // the backoff would count that attempt twice.
    // Sign-in turned auto-login off, so the session does not reconnect by itself: the
    // flow keeps trying until the session answers the activation or the login.
    std::weak_ptr<MISSignInFlow> weak = weak_from_this();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (std::string_view answer : {MISNotifyLoginSucess, MISNotifyLoginFailed, MISUserActiveFaildNotifaction})
        center.addObserver(this, answer, [weak](const platform::Notification&) {
            if (auto flow = weak.lock()) flow->endConnectAttempt();
        });
    center.addObserver(this, platform::kReachabilityChangedNotification, [weak](const platform::Notification&) {
        if (auto flow = weak.lock()) flow->networkChanged();
    });
    armConnectDeadline(kConnectTimeout);
    awaitConnection();
}

void MISSignInFlow::armConnectDeadline(double seconds) {
    std::weak_ptr<MISSignInFlow> weak = weak_from_this();
    connectDeadline_ = platform::RunLoop::main().scheduleTimer(
        seconds, false,
        [weak](platform::Timer&) {
            if (auto flow = weak.lock()) flow->connectTimedOut();
        },
        platform::RunLoopMode::Common);
}

void MISSignInFlow::awaitConnection(bool retry) {
    std::weak_ptr<MISSignInFlow> weak = weak_from_this();
    MISMessageHandler::handler()->awaitSignIn(
        connectWait_,
        [weak] {
            if (auto flow = weak.lock()) flow->connectionLost();
        },
        retry ? MISMessageHandler::Backoff::Keep : MISMessageHandler::Backoff::Anew);
}

void MISSignInFlow::connectionLost() {
    if (!isConnectingToServer()) return;
    // The time to reach the server ran out while a sign-in was out, or the last attempt
    // is lost: it is over now.
    if (lastAttempt_ || !connectDeadline_->isValid()) return giveUpConnecting();
    // While the network is away an attempt would only fail, and count as one more: the
    // next is made when it comes back.
    if (!MISNetworkMonitor::isReachable()) return;
    // Tried again after the session's backed-off delay, as the session itself would.
    std::weak_ptr<MISSignInFlow> weak = weak_from_this();
    connectRetry_ = platform::RunLoop::main().scheduleTimer(
        MISMessageHandler::handler()->reconnectDelay(), false,
        [weak](platform::Timer&) {
            if (auto flow = weak.lock()) flow->retryConnection();
        },
        platform::RunLoopMode::Common);
}

void MISSignInFlow::retryConnection() {
    connectRetry_.reset();
    // Connects again unless the session already is (once the activation was accepted
    // the session reconnects by itself as well). One press is one attempt: the retries
    // keep the session's backoff.
    awaitConnection(true);
}

void MISSignInFlow::networkChanged() {
    if (!isConnectingToServer()) return;
    if (!MISNetworkMonitor::isReachable()) {
        // No attempt while the network is away (one under way fails with it).
        if (connectRetry_) connectRetry_->invalidate();
        connectRetry_.reset();
        return;
    }
    // An attempt under way goes on; otherwise the network that came back is tried at
    // once, as the session does, with the backoff started anew.
    if (connectWait_.isWaiting()) return;
    if (connectRetry_) connectRetry_->invalidate();
    connectRetry_.reset();
    awaitConnection();
}

void MISSignInFlow::endConnectAttempt() {
    lastAttempt_ = false;
    connectWait_.end();
    if (connectDeadline_) connectDeadline_->invalidate();
    connectDeadline_.reset();
    if (connectRetry_) connectRetry_->invalidate();
    connectRetry_.reset();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISSignInFlow::connectTimedOut() {
    // The server was reached and the sign-in is out within its own deadline: a slow
    // server is given that time (the session ends the connection should it pass), and
    // the flow gives up only when that sign-in is lost.
    if (MISMessageHandler::handler()->isSigningIn() && connectWait_.isWaiting()) return;
    // The last attempt falls at the end of the time, not past it where the backoff may
    // have put the next one: a server that came back meanwhile is reached. An attempt
    // under way (connecting) is that attempt. Either has kLastAttemptTime to connect.
    if (!lastAttempt_ && MISNetworkMonitor::isReachable()) {
        lastAttempt_ = true;
        if (connectRetry_) connectRetry_->invalidate();
        connectRetry_.reset();
        armConnectDeadline(kLastAttemptTime);
        if (!connectWait_.isWaiting()) awaitConnection(true);
        return;
    }
    giveUpConnecting();
}

void MISSignInFlow::giveUpConnecting() {
    endConnectAttempt();
    // As after a refused login: no session left that would reconnect behind the page.
    MISSetting::sharedSetting()->isAutoLogin = false;
    MISMessageHandler::handler()->disconnect();
    hideWait();
    hideWindowWait();
    Utils::showAlert(std::string(kServerUnreachableText));
}

void MISSignInFlow::loginFaildNotifaction(const platform::Notification& note) {
    hideWait();
    // The server's error text; anything else shows as an empty message.
    std::string text;
    if (auto* s = std::any_cast<std::string>(&note.object))
        text = *s;
    else if (auto* c = std::any_cast<const char*>(&note.object); c && *c)
        text = *c;
    Utils::showAlert(text);
}

// ---- Requesting a code ---------------------------------------------------------------------------------

void MISSignInFlow::doFetchVerifyCode() {
    auto host = host_.lock();
    if (!host) return;
    const std::string phone = host->signInPhoneText();
    auto alert = [](const char* message) {
        Utils::alertWithTitle("提示", message, nullptr, std::string("确定"))->show();
    };
    if (phone.empty()) return alert("手机号码不能为空");
    if (!Utils::validatePhone(phone)) return alert("请输入正确的手机号");

    host->resignCodeField();
    showWait();
    const std::string number = style_.codeForPhoneField ? phone : MISSetting::sharedSetting()->phoneNumber;
    std::weak_ptr<MISSignInFlow> weak = shared_from_this();
    MISHttpEngine::getVerifyCodeWithMoblie(
        number,
        [weak](const std::string& data) {
            auto flow = weak.lock();
            if (!flow) return;
            flow->hideWait();
            if (!acceptedReply(data)) return;
            MISCountdownManager::manager()->startTaskWithID(kVerifyCodeTaskID);
            flow->showSucessMessage("验证码已发送到您的手机上");
        },
        transportFailureHandler());
}

// ---- The code button -------------------------------------------------------------------------------------

void MISSignInFlow::bindCountdown(const std::shared_ptr<UIButton>& button) {
    std::weak_ptr<UIButton> weakButton = button;
    std::weak_ptr<MISSignInFlow> weak = shared_from_this();
    MISCountdownManager::manager()->registerTaskWithID(kVerifyCodeTaskID, kVerifyCodeSeconds,
                                                       [weak, weakButton](int64_t seconds) {
                                                           auto flow = weak.lock();
                                                           auto b = weakButton.lock();
                                                           if (flow && b) flow->showCountdown(*b, seconds);
                                                       });
}

void MISSignInFlow::resetCountdown(UIButton& button) const {
    MISCountdownManager::manager()->stopTaskWithID(kVerifyCodeTaskID);
    showCountdown(button, 0);
}

void MISSignInFlow::showCountdown(UIButton& button, int64_t seconds) const {
    if (seconds != 0) {
        const std::string title = formatSeconds(style_.countdownTitleFormat, seconds);
        button.setTitle(title, UIControlStateNormal);
        button.setTitle(title, UIControlStateDisabled);
        button.setBackgroundColor(kCountingColor);
        button.setEnabled(false);
    } else {
        button.setTitle(std::string(kIdleCodeTitle), UIControlStateNormal);
        button.setTitle(std::string(kIdleCodeTitle), UIControlStateDisabled);
        button.setBackgroundColor(style_.idleColor);
        button.setEnabled(true);
    }
}

// ---- Identities ------------------------------------------------------------------------------------------

std::string MISSignInFlow::identityRowText(const MISMutiIdentifyModel& identity, int64_t role) {
    std::string label = role == kParentRole ? "家长" : role == kStudentRole ? "学生" : "老师";
    if (identity.isAdmin == 1) label = "管理员";
    return identityText(identity.name) + "," + label + "," + identityText(identity.mobile) + "," +
           identityText(identity.schoolName);
}
