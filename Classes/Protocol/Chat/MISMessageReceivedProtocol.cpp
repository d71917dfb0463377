/*
 * Writes and reads the same single id, so a packed body unpacks to the same value.
 */
#include "Protocol/Chat/MISMessageReceivedProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISMessageReceivedProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(terminateID); }

void MISMessageReceivedProtocol::clientUnpackImpl(MISMessagePacket& packet) { terminateID = packet.readLong(); }
