/*
 * Sends a contact's new alias, then overwrites both request fields with the reply's values.
 */
#include "Protocol/Contacts/MISContactAliasModifyProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISContactAliasModifyProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(contactId);
    packet.appendUTF8String(alias);
}

void MISContactAliasModifyProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    // Must still be read: it moves the packet on to the id.
    packet.readUTF8String();
    contactId = packet.readLong();
    alias = packet.readUTF8String().value_or("");
}
