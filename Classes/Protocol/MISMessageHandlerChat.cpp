// The chat commands of MISMessageHandler: the pull request and the setting queries
// sent after login.
#include "Protocol/MISMessageHandler.h"

#include "Core/MISSetting.h"
#include "Protocol/Chat/MISPullMessageProtocol.h"
#include "Protocol/MISMessagePacket.h"

namespace {
// Messages asked for by one pull.
constexpr int8_t kPullCount = 10;
} // namespace

void MISMessageHandler::pullMsg() {
    msgPages_ = 0;
    pullNextMsgPage();
}

void MISMessageHandler::pullNextMsgPage() {
    auto body = MISPullMessageProtocol::create();
    body->count = kPullCount;
    // The server id after which messages are wanted.
    body->receiverID = MISSetting::sharedSetting()->lastReceivedMsgID;
    sendBackgroundRequest("pullMsg", body);
}

void MISMessageHandler::getNoticeTimeSetting() { sendRequest("getNoticeTimeSetting"); }

void MISMessageHandler::getSmartSilent() { sendRequest("getSmartSilent"); }
