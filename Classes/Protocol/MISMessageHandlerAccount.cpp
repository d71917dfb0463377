// The account and public-account commands of MISMessageHandler.
#include "Protocol/MISMessageHandler.h"

#include "Protocol/Account/MISUserInfoGetProtocol.h"

void MISMessageHandler::getUserInfo(const std::shared_ptr<MISUserInfoGetProtocol>&) {
    // Completed with the account commands.
}

void MISMessageHandler::getUserTopicCountWithUserId(int64_t) {
    // Completed with the account commands.
}

void MISMessageHandler::processCancelAttentionPubAccount(const Packet&) {}
void MISMessageHandler::processUserGetAdInfo(const Packet&) {}
void MISMessageHandler::processPrivacySetting(const Packet&) {}
void MISMessageHandler::processGetUserInfo(const Packet&) {}
void MISMessageHandler::processGetUserTopicCount(const Packet&) {}
void MISMessageHandler::processUserInfoUpdate(const Packet&) {}
void MISMessageHandler::processSearchPubAccount(const Packet&) {}
void MISMessageHandler::processPayAttentionToPubAccount(const Packet&) {}
