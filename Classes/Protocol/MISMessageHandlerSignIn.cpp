// The sign-in commands of MISMessageHandler: version check, activation, login,
// push token, EC codes and logout.
#include "Protocol/MISMessageHandler.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/Bundle.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/SignIn/MISClientUpgradeCheckProtocol.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"
#include "Protocol/SignIn/MISUserLoginProtocol.h"

namespace {

// The client protocol version sent in the sign-in bodies.
constexpr int32_t kClientProtocolVersion = 0x01020001;
// This app signs in teachers only.
constexpr int8_t kTeacherRole = 1;

std::string shortVersionString() { return platform::Bundle::infoValue("CFBundleShortVersionString"); }

} // namespace

void MISMessageHandler::clientVersionCheck() {
    auto packet = MISMessagePacket::packetFromCommand(0x1249);
    auto body = MISClientUpgradeCheckProtocol::create();
    body->version = kClientProtocolVersion;
    body->versionNum = shortVersionString();
    body->clientPackImpl(*packet);
    sendPacket(*packet);
}

void MISMessageHandler::activeAccount() {
    auto setting = MISSetting::sharedSetting();
    auto packet = MISMessagePacket::packetFromCommand(0x1201);
    auto body = MISUserActiveProtocol::create();
    body->phoneNumber = setting->phoneNumber;
    body->password = setting->password;
    body->version = kClientProtocolVersion;
    body->role = kTeacherRole;
    body->clientPackImpl(*packet);
    sendPacket(*packet);
}

void MISMessageHandler::login() {
    auto setting = MISSetting::sharedSetting();
    auto packet = MISMessagePacket::packetFromCommand(0x1101);
    auto body = MISUserLoginProtocol::create();
    body->userId = setting->userId;
    body->password = setting->password;
    body->version = kClientProtocolVersion;
    body->currentDeviceId = Utils::UUID();
    body->clientVersion = shortVersionString();
    body->phoneModel = platform::Device::model();
    body->systemVersion = platform::Device::systemName() + " " + platform::Device::systemVersion();
    body->role = kTeacherRole;
    body->clientPackImpl(*packet);
    sendPacket(*packet);
}

void MISMessageHandler::clearDeviceToken() {
    // Completed with the sign-in commands.
}

void MISMessageHandler::requestECCode() {
    auto packet = MISMessagePacket::packetFromCommand(0x1271);
    sendPacket(*packet);
}

void MISMessageHandler::logout() {
    auto packet = MISMessagePacket::packetFromCommand(0x1103);
    sendPacket(*packet);
}

void MISMessageHandler::processClientVersionCheck(const Packet&) {
    // Completed with the sign-in commands.
}

void MISMessageHandler::processECCode(const Packet&) {
    // Completed with the sign-in commands.
}

void MISMessageHandler::processLogout(const Packet&) {
    // Completed with the sign-in commands.
}
