// The chat commands of MISMessageHandler: sending and receiving chat messages,
// delivery reports, cloud history, message settings and red flowers.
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

// Completed with the chat send path, cloud history and message settings.
void MISMessageHandler::processSendMsg(const Packet&) {}
void MISMessageHandler::processNoticeMsgSend(const Packet&) {}
void MISMessageHandler::processNoticeMsgReceived(const Packet&) {}
void MISMessageHandler::processSafflowerCount(const Packet&) {}
void MISMessageHandler::processSafflowerRecords(const Packet&) {}
void MISMessageHandler::processSyncMessageSession(const Packet&) {}
void MISMessageHandler::processSyncCloudMessage(const Packet&) {}
void MISMessageHandler::processPreviewCloudMessage(const Packet&) {}
void MISMessageHandler::processMsgMassStatus(const Packet&) {}
void MISMessageHandler::processDeleteMessage(const Packet&) {}
void MISMessageHandler::processGetNoticeTimeSetting(const Packet&) {}
void MISMessageHandler::processGetSmartSilent(const Packet&) {}
void MISMessageHandler::processSetSmartSilent(const Packet&) {}
void MISMessageHandler::processSendChatMessage(const Packet&) {}
