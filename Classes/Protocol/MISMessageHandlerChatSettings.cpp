// The chat commands of MISMessageHandler that keep server-side state in step with
// the device: deleting from the cloud history, the notification window, the
// smart-silent switch, and the red-flower records of a parent.
#include "Protocol/MISMessageHandler.h"

#include "Core/MISSetting.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISSessionPair.h"
#include "Data/Chat/MISSyncSessionManager.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/SessionInfo.h"
#include "Protocol/Chat/MISDeleteMessageProtocol.h"
#include "Protocol/Chat/MISGetMessageNoticeTimeProtocol.h"
#include "Protocol/Chat/MISGetMessageSmartSilentProtocol.h"
#include "Protocol/Chat/MISSafflowerCountProtocol.h"
#include "Protocol/Chat/MISSafflowerRecordsProtocol.h"
#include "Protocol/Chat/MISSetMessageNoticeTimeProtocol.h"
#include "Protocol/Chat/MISSetMessageSmartSilentProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISRequestWait.h"

// ---- Deleting from the cloud history ------------------------------------------------------

void MISMessageHandler::deleteMessage(std::shared_ptr<MISMessage> message) {
    if (!message || message->mOriginateMessageID() == 0) return;
    auto body = MISDeleteMessageProtocol::create();
    const std::vector<int64_t> ids{message->mOriginateMessageID()};
    if (message->mSenderId == MISSetting::sharedSetting()->userId)
        body->originateMessageIDs = ids;
    else
        body->terminateMessageIDs = ids;
    sendRequest("deleteMessage", body.get());
}

void MISMessageHandler::deleteSession(const std::shared_ptr<MISTopic>& topic) {
    // An unsaved conversation (-1), or none stored (0), has no session of its own:
    // asking for its id would find sessions never linked to any conversation.
    if (!topic || topic->mTopicId < 1) return;
    auto session = MISSyncSessionManager::instance()->getSessionByTopic(topic);
    if (!session) return;
    MISSessionPair pair;
    pair.sessionType = session->sessionType;
    pair.sessionID = session->sessionIndex;
    auto body = MISDeleteMessageProtocol::create();
    body->sessions = {pair};
    sendRequest("deleteSession", body.get());
}

void MISMessageHandler::processDeleteMessage(const Packet& packet) {
    // The local deletion has happened already; the server's answer changes nothing.
    if (readResultCode(*packet) != 0) return;
    MISDeleteMessageProtocol::create()->unpackFrom(*packet);
}

void MISMessageHandler::processDeleteSession(const Packet& packet) { processDeleteMessage(packet); }

// ---- The notification window ------------------------------------------------------------------

void MISMessageHandler::processGetNoticeTimeSetting(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISGetMessageNoticeTimeProtocol::create();
    body->unpackFrom(*packet);
    // One byte each, from the most significant: start hour, start minute, end hour, end minute.
    auto byte = [](int8_t value) { return static_cast<int64_t>(static_cast<uint8_t>(value)); };
    MISSetting::sharedSetting()->notifyTime = byte(body->startHour) << 24 | byte(body->startMinute) << 16 |
                                              byte(body->endHour) << 8 | byte(body->endMinute);
}

void MISMessageHandler::setNoticeTimeSetting() {
    const int64_t notifyTime = MISSetting::sharedSetting()->notifyTime;
    auto body = MISSetMessageNoticeTimeProtocol::create();
    body->startHour = static_cast<int8_t>(static_cast<uint8_t>(notifyTime >> 24));
    body->startMinute = static_cast<int8_t>(static_cast<uint8_t>(notifyTime >> 16));
    body->endHour = static_cast<int8_t>(static_cast<uint8_t>(notifyTime >> 8));
    body->endMinute = static_cast<int8_t>(static_cast<uint8_t>(notifyTime));
    sendRequest("setNoticeTimeSetting", body.get());
}

// ---- The smart-silent switch ----------------------------------------------------------------

void MISMessageHandler::processGetSmartSilent(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISGetMessageSmartSilentProtocol::create();
    body->unpackFrom(*packet);
    MISSetting::sharedSetting()->isFilterConfirmMsg = body->isSilent != 0;
}

void MISMessageHandler::setSmartSilent() {
    auto body = MISSetMessageSmartSilentProtocol::create();
    body->isSilent = MISSetting::sharedSetting()->isFilterConfirmMsg ? 1 : 0;
    sendRequest("setSmartSilent", body.get());
}

void MISMessageHandler::processSetSmartSilent(const Packet& packet) {
    if (readResultCode(*packet) != 0) readErrorText(*packet);
}

// ---- Red flowers --------------------------------------------------------------------------------

std::shared_ptr<MISSafflowerCountProtocol> MISMessageHandler::safflowerCount(int64_t parentId) {
    auto body = MISSafflowerCountProtocol::create();
    body->parentID = parentId;
    return sendBackgroundRequest("safflowerCount", body, announceLoss(body)) ? body : nullptr;
}

void MISMessageHandler::processSafflowerCount(const Packet& packet) {
    // The count says nothing of whose it is: it answers the one request in flight, and
    // a refusal ends that request too.
    auto request = std::static_pointer_cast<MISSafflowerCountProtocol>(answeredRequest().request);
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    if (!request) return;
    request->unpackFrom(*packet);
    post(MISNotifyMISSafflowerCount, request);
}

void MISMessageHandler::safflowerRecords(const std::shared_ptr<MISSafflowerRecordsProtocol>& body, MISRequestWait& wait, std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    sendWaitedRequest("safflowerRecords", body, wait, std::move(lost));
}

void MISMessageHandler::processSafflowerRecords(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        post(MISNotifyMISSafflowerRecordsFailed, readErrorText(*packet));
        return;
    }
    auto body = MISSafflowerRecordsProtocol::create();
    body->unpackFrom(*packet);
    post(MISNotifyMISSafflowerRecords, body);
}
