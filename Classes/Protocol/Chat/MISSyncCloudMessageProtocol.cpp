/*
 * Asks for part of one session's cloud history and decodes the answer, leaving its message records
 * to the reader of the push protocol.
 */
#include "Protocol/Chat/MISSyncCloudMessageProtocol.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Protocol/Chat/MISPushMessageProtocol.h"
#include "Protocol/MISMessagePacket.h"

void MISSyncCloudMessageProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendByte(sessionType);
    // Keeps the low 32 bits only: an index of 4294967297 goes out as 1.
    packet.appendInt(static_cast<int32_t>(static_cast<uint32_t>(sessionIndex)));
    packet.appendLong(date ? Utils::date2MS(*date) : 0);
    packet.appendByte(isAscending);
    packet.appendByte(length);
}

void MISSyncCloudMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    sessionType = packet.readByte();
    sessionIndex = packet.readInt();
    messages = MISPushMessageProtocol::readMessages(packet);
}
