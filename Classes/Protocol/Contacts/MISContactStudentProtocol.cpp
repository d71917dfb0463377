/*
 * Packs the two-byte list request and leaves the reply body to the shared five-list reader.
 */
#include "Protocol/Contacts/MISContactStudentProtocol.h"

#include "Protocol/Contacts/MISContactParentProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactRecords.h"
#include "Protocol/Contacts/MISContactStudentProtocolStudent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolParent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolTeacher.h"
#include "Protocol/MISMessagePacket.h"

void MISContactStudentProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendByte(synType);
    packet.appendByte(bPush ? 1 : 0);
}

void MISContactStudentProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    // The reader finds the lists by field name, so those names must stay; it appends records, so a
    // reused object keeps its earlier ones.
    MISContactRecords::readContactLists(packet, *this);
}
