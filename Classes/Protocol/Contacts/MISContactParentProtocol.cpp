/*
 * Packs the two request bytes and hands the whole reply body to the contact list reader shared by
 * the list forms, passing itself as the object whose lists are to be filled.
 */
#include "Protocol/Contacts/MISContactParentProtocol.h"

#include "Protocol/Contacts/MISContactParentProtocolParent.h"
#include "Protocol/Contacts/MISContactParentProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactParentProtocolStudent.h"
#include "Protocol/Contacts/MISContactParentProtocolTeacher.h"
#include "Protocol/Contacts/MISContactRecords.h"
#include "Protocol/MISMessagePacket.h"

void MISContactParentProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendByte(synType);
    packet.appendByte(bPush);
}

void MISContactParentProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    MISContactRecords::readContactLists(packet, *this);
}
