// The sending side of the chat commands of MISMessageHandler: a chat message out
// (0x2101) and its acknowledgement, the two delivery reports, the group-send status
// and the second send format 0x2128.
#include "Protocol/MISMessageHandler.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Protocol/Chat/MISChatMessageProtocol.h"
#include "Protocol/Chat/MISMassMessageStatusProtocol.h"
#include "Protocol/Chat/MISNoticeMessageReceivedProtocol.h"
#include "Protocol/Chat/MISNoticeMessageSentProtocol.h"
#include "Protocol/Chat/MISSendMessageProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISRequestWait.h"

// ---- Sending --------------------------------------------------------------------------------

void MISMessageHandler::sendMessage(const std::shared_ptr<MISMessage>& message, const std::vector<int64_t>& receiverIds,
                                    int8_t receiverType) {
    if (!message) return;
    auto body = MISSendMessageProtocol::create();
    body->receiverType = receiverType;
    body->receiverIDs = receiverIds;
    body->clientMessageID = message->msgId;
    body->contentType = static_cast<int32_t>(message->mType);
    body->msgtype = static_cast<int32_t>(message->msgtype);
    switch (message->mType) {
    case MISMessageContentType::Text:
        body->content.assign(message->mContent.begin(), message->mContent.end());
        break;
    case MISMessageContentType::Picture:
        body->content = message->webPData;
        body->suffix = "webp";
        break;
    case MISMessageContentType::Voice:
        // A voice file missing from the media cache goes out with no content.
        if (auto bytes = Utils::contentsOfFile(Utils::cachePathForMedia(Utils::fileNameByPath(message->mContent))))
            body->content.assign(bytes->begin(), bytes->end());
        body->suffix = "amr";
        body->length = message->length;
        break;
    case MISMessageContentType::Flower:
        body->content.assign(message->mContent.begin(), message->mContent.end());
        // Flowers are awarded to preset parents only; one sent to a class or group
        // keeps its one id.
        if (receiverType == 0) {
            auto contacts = MISContactDataHandler::handler();
            std::vector<int64_t> parents;
            for (int64_t id : receiverIds) {
                auto contact = contacts->getContact(id);
                if (contact && contact->isPreset &&
                    contact->contactType == static_cast<int8_t>(MISContactType::Parent))
                    parents.push_back(id);
            }
            body->receiverIDs = std::move(parents);
        }
        break;
    default:
        break;
    }
    // Lost: nothing here; the message's delivery check marks its receivers.
    sendBackgroundRequest("sendMessage", body, nullptr);
}

void MISMessageHandler::processSendMsg(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        // No acknowledgement: the message's delivery check marks its receivers.
        readErrorText(*packet);
        return;
    }
    auto body = MISSendMessageProtocol::create();
    body->unpackFrom(*packet);
    // Without the server's id (a reply cut right after the client id) nothing was
    // acknowledged: taking it would mark every receiver accepted. The message's
    // delivery check marks it instead.
    if (body->originateMessageID == 0) return;
    MISMessageDataHandler::handler()->processSendMessageProtocol(body);
}

// ---- Delivery reports -------------------------------------------------------------------------

void MISMessageHandler::processNoticeMsgSend(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISNoticeMessageSentProtocol::create();
    body->unpackFrom(*packet);
    MISMessageDataHandler::handler()->setMessageState(body->terminateID, 3);
}

void MISMessageHandler::processNoticeMsgReceived(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        readErrorText(*packet);
        return;
    }
    auto body = MISNoticeMessageReceivedProtocol::create();
    body->unpackFrom(*packet);
    MISMessageDataHandler::handler()->setMessageState(body->terminateID, 4);
}

// ---- Group-send status ----------------------------------------------------------------------

void MISMessageHandler::checkMsgMassStatus(const std::shared_ptr<MISMessage>& message, MISRequestWait& wait, std::function<void()> lost) {
    if (!message) return wait.begin(std::move(lost), false);
    auto body = MISMassMessageStatusProtocol::create();
    body->messageID = message->mOriginateMessageID();
    body->umid = message->messageUID;
    sendWaitedRequest("checkMsgMassStatus", body, wait, std::move(lost));
}

void MISMessageHandler::requestMessageState(const std::shared_ptr<MISMessage>& message) {
    if (!message) return;
    auto body = MISMassMessageStatusProtocol::create();
    body->messageID = message->mOriginateMessageID();
    askInBackground("requestMessageState", body, announceLoss(body));
}

void MISMessageHandler::processMsgMassStatus(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        post(MISNotifyMessageMassStatusFaild, readErrorText(*packet));
        return;
    }
    auto body = MISMassMessageStatusProtocol::create();
    body->unpackFrom(*packet);
    post(MISNotifyMessageMassStatusSucess, body);
}

// ---- The second send format -----------------------------------------------------------------

void MISMessageHandler::sendChatMessageWithProtocol(const std::shared_ptr<MISChatMessageProtocol>& body) {
    if (body) askInBackground("sendChatMessageWithProtocol", body, announceLoss(body));
}

void MISMessageHandler::processSendChatMessage(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        post(MISSendChatMessageErrorNotify, readErrorText(*packet));
        return;
    }
    auto body = MISChatMessageProtocol::create();
    body->unpackFrom(*packet);
    post(MISSendChatMessageSuccessNotify, body);
}
