/*
 * Puts a session's kind and id on the wire and reads them back in the same order.
 */
#include "Data/Chat/MISSessionPair.h"

#include "Protocol/MISMessagePacket.h"

void MISSessionPair::write(MISMessagePacket& packet) const {
    packet.appendByte(sessionType);
    packet.appendLong(sessionID);
}

void MISSessionPair::read(MISMessagePacket& packet) {
    sessionType = packet.readByte();
    sessionID = packet.readLong();
}
