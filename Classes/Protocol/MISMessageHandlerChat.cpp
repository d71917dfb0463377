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
    sendRequest("pullMsg", body.get());
}

void MISMessageHandler::syncMessageSession() { sendRequest("syncMessageSession"); }

void MISMessageHandler::getNoticeTimeSetting() { sendRequest("getNoticeTimeSetting"); }

void MISMessageHandler::getSmartSilent() { sendRequest("getSmartSilent"); }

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
