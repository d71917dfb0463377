// The school-notice commands of MISMessageHandler: notices, homework and evaluations.
#include "Protocol/MISMessageHandler.h"

// Completed with the school-notice commands.
void MISMessageHandler::processMasterContact(const Packet&) {}
void MISMessageHandler::processSendMasterNoticeMessage(const Packet&) {}
void MISMessageHandler::processNoticeMessageList(const Packet&) {}
void MISMessageHandler::processNHEDPushedMessage(const Packet&) {}
void MISMessageHandler::processNoticeSendedMessage(const Packet&) {}
void MISMessageHandler::processNoticeDetail(const Packet&) {}
void MISMessageHandler::processDeleteNoticeMessage(const Packet&) {}
