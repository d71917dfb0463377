// The contact commands of MISMessageHandler: the contact lists and their pushes,
// and the management of single contacts and groups.
#include "Protocol/MISMessageHandler.h"

#include "Protocol/MISMessagePacket.h"

void MISMessageHandler::getContactTeacher(int8_t synType, bool isPush) {
    auto packet = requestPacket("getContactTeacher");
    if (!packet) return;
    packet->appendByte(synType);
    packet->appendByte(isPush ? 1 : 0);
    sendPacket(*packet);
}

void MISMessageHandler::syncAllContacts() {
    isManualSynContact = true;
    getContactTeacher(2, false);
}

// Completed with contact synchronisation and the contact management commands.
void MISMessageHandler::processContactTeacher(const Packet&) {}
void MISMessageHandler::processContactSynResult(const Packet&) {}
void MISMessageHandler::processSearchResult(const Packet&) {}
void MISMessageHandler::processAddContactRes(const Packet&) {}
void MISMessageHandler::processContactFamily(const Packet&) {}
void MISMessageHandler::processContactAddConfirm(const Packet&) {}
void MISMessageHandler::processContactPushTeacher(const Packet&) {}
void MISMessageHandler::processContactPushFamily(const Packet&) {}
void MISMessageHandler::processQuickGroupCreate(const Packet&) {}
void MISMessageHandler::processContactCustomDel(const Packet&) {}
void MISMessageHandler::processDelContactGroup(const Packet&) {}
void MISMessageHandler::processModifyContactAlias(const Packet&) {}
void MISMessageHandler::processUpdateLocalContact(const Packet&) {}
void MISMessageHandler::processContactStudent(const Packet&) {}
void MISMessageHandler::processContactPushStudent(const Packet&) {}
