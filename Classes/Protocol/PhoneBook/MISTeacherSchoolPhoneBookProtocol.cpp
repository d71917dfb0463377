/*
 * Fills the colleague list through the shared entry reader, expecting no role byte.
 */
#include "Protocol/PhoneBook/MISTeacherSchoolPhoneBookProtocol.h"

#include "Data/Contacts/MISPhoneBookContact.h"
#include "Protocol/PhoneBook/MISPhoneBookRecords.h"

void MISTeacherSchoolPhoneBookProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    MISPhoneBookRecords::readEntries(packet, contacts, false);
}
