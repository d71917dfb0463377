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
    sendRequest(0x2107, body.get());
}

void MISMessageHandler::syncMessageSession() { sendRequest(0x2110); }

void MISMessageHandler::getNoticeTimeSetting() { sendRequest(0x211D); }

void MISMessageHandler::getSmartSilent() { sendRequest(0x2122); }

// Completed with the cloud history.
void MISMessageHandler::processSyncMessageSession(const Packet&) {}
void MISMessageHandler::processSyncCloudMessage(const Packet&) {}
void MISMessageHandler::processPreviewCloudMessage(const Packet&) {}
