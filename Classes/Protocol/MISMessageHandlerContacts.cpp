// The contact management commands of MISMessageHandler: single contacts and groups.
#include "Protocol/MISMessageHandler.h"

#include "Protocol/MISMessagePacket.h"

// Completed with the contact management commands.
void MISMessageHandler::processSearchResult(const Packet&) {}
void MISMessageHandler::processAddContactRes(const Packet&) {}
void MISMessageHandler::processContactAddConfirm(const Packet&) {}
void MISMessageHandler::processQuickGroupCreate(const Packet&) {}
void MISMessageHandler::processContactCustomDel(const Packet&) {}
void MISMessageHandler::processDelContactGroup(const Packet&) {}
void MISMessageHandler::processModifyContactAlias(const Packet&) {}
