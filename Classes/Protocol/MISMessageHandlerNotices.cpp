// The school-notice commands of MISMessageHandler: notices, homework and evaluations.
#include "Protocol/MISMessageHandler.h"

#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"
#include "Protocol/Notices/MISSendNoticeMessageProtocol.h"

// ---- Requests ---------------------------------------------------------------------------

void MISMessageHandler::getMasterContactsWithZuqId(int64_t zuqId, int32_t messageType) {
    auto body = MISMasterContactProtocol::create();
    body->zuqid = zuqId;
    body->messageType = messageType;
    sendRequest("getMasterContactsWithZuqId", body.get());
}

void MISMessageHandler::sendMasterNoticeMessageWithProtocol(const std::shared_ptr<MISSendNoticeMessageProtocol>& body) {
    if (body) sendRequest("sendMasterNoticeMessageWithProtocol", body.get());
}

void MISMessageHandler::getNoticeMessageListWithProtocol(const std::shared_ptr<MISNoticeMessageListProtocol>& body) {
    if (body) sendRequest("getNoticeMessageListWithProtocol", body.get());
}

void MISMessageHandler::getNoticeSendedMessageWithProtocol(const std::shared_ptr<MISNoticeSendedMessageProtocol>& body) {
    if (body) sendRequest("getNoticeSendedMessageWithProtocol", body.get());
}

void MISMessageHandler::getNoticeDetailWithProtocol(const std::shared_ptr<MISNoticeDetailProtocol>& body) {
    if (body) sendRequest("getNoticeDetailWithProtocol", body.get());
}

void MISMessageHandler::deleteNoticeWithProtocol(const std::shared_ptr<MISDeleteNoticeProtocol>& body) {
    if (body) sendRequest("deleteNoticeWithProtocol", body.get());
}

// ---- Replies and the push --------------------------------------------------------------------

// Completed with the notice handler, which observes what they post.
void MISMessageHandler::processMasterContact(const Packet&) {}
void MISMessageHandler::processSendMasterNoticeMessage(const Packet&) {}
void MISMessageHandler::processNoticeMessageList(const Packet&) {}
void MISMessageHandler::processNHEDPushedMessage(const Packet&) {}
void MISMessageHandler::processNoticeSendedMessage(const Packet&) {}
void MISMessageHandler::processNoticeDetail(const Packet&) {}
void MISMessageHandler::processDeleteNoticeMessage(const Packet&) {}
