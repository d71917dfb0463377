/*
 * Sends a single class id and reads a reply that holds both a class list and an entry list,
 * whichever of them was asked for.
 */
#include "Protocol/PhoneBook/MISTeacherClassPhoneBookProtocol.h"

#include "Data/Contacts/MISClassInfo.h"
#include "Data/Contacts/MISPhoneBookContact.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/PhoneBook/MISPhoneBookRecords.h"

void MISTeacherClassPhoneBookProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(classId); }

void MISTeacherClassPhoneBookProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    MISPhoneBookRecords::readClasses(packet, classes);
    MISPhoneBookRecords::readEntries(packet, contacts, false);
    // The kind follows both lists, so it is known only after they have been read.
    type = packet.readInt();
}
