// The chat commands of MISMessageHandler: the pull request, the setting queries
// sent after login, and cloud history.
#include "Protocol/MISMessageHandler.h"

#include "Core/MISSetting.h"
#include "Protocol/Chat/MISPullMessageProtocol.h"
#include "Protocol/MISMessagePacket.h"

namespace {
// Messages asked for by one pull.
constexpr int8_t kPullCount = 10;
} // namespace

void MISMessageHandler::pullMsg() {
    auto body = MISPullMessageProtocol::create();
    body->count = kPullCount;
    // The server id after which messages are wanted.
    body->receiverID = MISSetting::sharedSetting()->lastReceivedMsgID;
    sendRequest("pullMsg", body.get());
}

void MISMessageHandler::syncMessageSession() { sendRequest("syncMessageSession"); }

void MISMessageHandler::getNoticeTimeSetting() { sendRequest("getNoticeTimeSetting"); }

void MISMessageHandler::getSmartSilent() { sendRequest("getSmartSilent"); }

// Completed with the cloud history.
void MISMessageHandler::processSyncMessageSession(const Packet&) {}
void MISMessageHandler::processSyncCloudMessage(const Packet&) {}
void MISMessageHandler::processPreviewCloudMessage(const Packet&) {}
