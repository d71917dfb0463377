/*
 * Fills the contact list by handing the reply to the shared entry reader, with the role byte
 * switched on.
 */
#include "Protocol/PhoneBook/MISParentPhoneBookProtocol.h"

#include "Data/Contacts/MISPhoneBookContact.h"
#include "Protocol/PhoneBook/MISPhoneBookRecords.h"

void MISParentPhoneBookProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    MISPhoneBookRecords::readEntries(packet, contacts, true);
}
