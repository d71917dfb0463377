/*
 * Packs the teaching text first and the type byte after it.
 */
#include "Protocol/Contacts/MISTeachingInfoProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISTeachingInfoProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendUTF8String(contactInfo);
    packet.appendByte(type);
}
