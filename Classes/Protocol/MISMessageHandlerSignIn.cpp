// The sign-in commands of MISMessageHandler: version check, activation, login,
// push token, EC codes and logout.
#include "Protocol/MISMessageHandler.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/Bundle.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UILabel.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/SignIn/MISClientUpgradeCheckProtocol.h"
#include "Protocol/SignIn/MISIOSTokenProtocol.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"
#include "Protocol/SignIn/MISUserGetBySchoolEcCodeProtocol.h"
#include "Protocol/SignIn/MISUserLoginProtocol.h"
#include "Shell/UIAlertView+Block.h"

#include <any>

namespace {

// The client protocol version sent in the sign-in bodies.
constexpr int32_t kClientProtocolVersion = 0x01020001;
// This app signs in teachers only.
constexpr int8_t kTeacherRole = 1;

// Used by both the version check and the login, so the two report the same version string.
std::string shortVersionString() { return platform::Bundle::infoValue("CFBundleShortVersionString"); }

// The upgrade alert's kinds.
constexpr int8_t kUpgradeNow = 1;
// With this kind the alert has a second button for putting the upgrade off. A kind other than
// these two shows no alert at all.
constexpr int8_t kUpgradeLater = 2;

} // namespace

// Carries only the protocol version and the app version, no account data.
// processClientVersionCheck takes the answer apart.
void MISMessageHandler::clientVersionCheck() {
    auto body = MISClientUpgradeCheckProtocol::create();
    body->version = kClientProtocolVersion;
    body->versionNum = shortVersionString();
    // Lost: nothing; every connection asks again.
    sendBackgroundRequest("clientVersionCheck", body, nullptr);
}

// Names the account by phone number, where login() names it by user id; both take their values
// from MISSetting at the time of the call.
void MISMessageHandler::activeAccount() {
    auto setting = MISSetting::sharedSetting();
    auto body = MISUserActiveProtocol::create();
    body->phoneNumber = setting->phoneNumber;
    // The stored password is optional: without one the request still goes out, with an empty
    // string in the field.
    body->password = setting->password.value_or("");
    body->version = kClientProtocolVersion;
    body->role = kTeacherRole;
    // Lost: the road ends the connection and the next one signs in again.
    sendBackgroundRequest("activeAccount", body, nullptr);
}

void MISMessageHandler::login() {
    auto setting = MISSetting::sharedSetting();
    auto body = MISUserLoginProtocol::create();
    body->userId = setting->userId;
    body->password = setting->password.value_or("");
    body->version = kClientProtocolVersion;
    body->currentDeviceId = Utils::UUID();
    body->clientVersion = shortVersionString();
    body->phoneModel = platform::Device::model();
    // Name and version are joined by a space: "iOS" and "16.4" give "iOS 16.4".
    body->systemVersion = platform::Device::systemName() + " " + platform::Device::systemVersion();
    body->role = kTeacherRole;
    // Lost: the road ends the connection and the next one signs in again.
    sendBackgroundRequest("login", body, nullptr);
}

void MISMessageHandler::updateDeviceToken() {
    auto setting = MISSetting::sharedSetting();
    // Without a signed-in user id or a token nothing is sent. The test also makes the dereference
    // of the optional token below valid.
    if (setting->userId <= 0 || !setting->deviceToken) return;
    auto body = MISIOSTokenProtocol::create();
    body->userId = setting->userId;
    body->token = Utils::base64Encode(*setting->deviceToken);
    sendRequest("updateDeviceToken", body.get());
}

// Sends the same body type as updateDeviceToken() but leaves its token as create() made it. Only
// the user id is needed, so this works with no device token stored.
void MISMessageHandler::clearDeviceToken() {
    auto setting = MISSetting::sharedSetting();
    if (setting->userId <= 0) return;
    auto body = MISIOSTokenProtocol::create();
    body->userId = setting->userId;
    sendRequest("clearDeviceToken", body.get());
}

// Lost: the codes held stay; the next sign-in asks again.
void MISMessageHandler::requestECCode() { sendBackgroundRequest("requestECCode", nullptr, nullptr); }

// Lost: nothing; the sign-out on this device stands.
void MISMessageHandler::logout() { sendBackgroundRequest("logout", nullptr, nullptr); }

// Reads the packet in order: the result code first, then either the error text or the body. The
// reads share one cursor, so this order cannot change.
void MISMessageHandler::processClientVersionCheck(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISClientUpgradeCheckProtocol::create();
    body->unpackFrom(*packet);
    auto setting = MISSetting::sharedSetting();
    // Both URLs are stored before the upgrade test, so they are refreshed even when no upgrade is
    // offered.
    setting->appURL = body->appURL;
    setting->pxURL = body->pxURL;
    if (body->bUpgrade == 0) return;

    // Kept in the handler because the alert's callback reads it when the button is tapped, after
    // this method has returned. A later reply that offers an upgrade replaces it for an alert
    // still open, too.
    versionURL = body->upgradeURL;
    std::shared_ptr<platform::ui::UIAlertView> alert;
    int64_t upgradeButton = 0;
    if (body->upgradeType == kUpgradeNow) {
        alert = Utils::alertWithTitle("升级提示", body->upgradeText, nullptr, std::nullopt, {"立即升级"});
    } else if (body->upgradeType == kUpgradeLater) {
        alert = Utils::alertWithTitle("升级提示", body->upgradeText, nullptr, std::string("以后再说"),
                                      {"立即升级"});
        // The put-off button takes index 0 here, which moves the upgrade button to 1. In the other
        // kind the upgrade button stands alone at index 0.
        upgradeButton = 1;
    } else {
        return;
    }
    // The release notes read better left-aligned.
    const auto subviews = alert->subviews();
    // Relies on the message label being the second subview. If the alert is laid out otherwise,
    // the size test or the cast fails and the alignment stays as it was.
    if (subviews.size() >= 2)
        if (auto label = std::dynamic_pointer_cast<platform::ui::UILabel>(subviews[1]))
            label->setTextAlignment(platform::ui::NSTextAlignment::Left);
    // Sign-in goes on meanwhile; the alert blocks nothing.
    std::weak_ptr<MISMessageHandler> weak = weak_from_this();
    // The callback holds the handler weakly, so an open alert does not keep it alive; once the
    // handler is gone, a tap opens nothing.
    Block::showWithCompletion(alert, [weak, upgradeButton](int64_t buttonIndex) {
        auto self = weak.lock();
        if (self && buttonIndex == upgradeButton) platform::ui::UIApplication::sharedApplication()->openURL(self->versionURL);
    });
}

void MISMessageHandler::processECCode(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        // A refusal is announced as well, so an observer learns of either outcome. The codes
        // already in MISSetting stay untouched.
        post(MISUserGetBySchoolEcCodeFaildNotify);
        return;
    }
    auto body = MISUserGetBySchoolEcCodeProtocol::create();
    body->unpackFrom(*packet);
    // The body travels with the notification, so observers can take the codes from it; MISSetting
    // gets them only after post() returns.
    post(MISUserGetBySchoolEcCodeSucessNotify, body);
    MISSetting::sharedSetting()->ecCodeInfos = body->infoArray;
}

// Announces the logout only for result code 0. After a refusal the error text is read and nothing
// is posted.
void MISMessageHandler::processLogout(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    post(MISNotifyLogout);
}
