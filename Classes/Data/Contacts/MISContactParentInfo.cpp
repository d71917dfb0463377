/*
 * Fills one parent record from consecutive reads of a packet; each read starts where the last
 * ended, so their order is the wire layout, and absent texts become empty.
 */
#include "Data/Contacts/MISContactParentInfo.h"

#include "Protocol/MISMessagePacket.h"

void MISContactParentInfo::clientUnpackImpl(MISMessagePacket& packet) {
    parentID = packet.readLong();
    parentAvatarURL = packet.readUTF8String().value_or("");
    parentName = packet.readUTF8String().value_or("");
    parentSex = packet.readByte();
    parentPhone = packet.readUTF8String().value_or("");
    pinyin = packet.readUTF8String().value_or("");
    parentFriendState = packet.readByte();
    friendCheckFlag = packet.readByte();
    contactID = packet.readLong();
}
