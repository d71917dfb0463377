/*
 * Sends the search text and reads the found user's card back field by field.
 */
#include "Protocol/Contacts/MISContactSearchProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISContactSearchProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendUTF8String(search); }

void MISContactSearchProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    guest = packet.readLong();
    // Text that cannot be read becomes an empty string, so a bad avatar URL does not stop the
    // later fields from being read.
    avatarURL = packet.readUTF8String().value_or("");
    userName = packet.readUTF8String().value_or("");
    sex = packet.readByte();
    role = packet.readByte();
    signature = packet.readUTF8String().value_or("");
    bExist = packet.readByte() != 0;
    bAddFriendCheck = packet.readByte() != 0;
}
