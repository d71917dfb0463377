/*
 * Sends a parent's id and decodes the flower total; the reply doesn't repeat the id.
 */
#include "Protocol/Chat/MISSafflowerCountProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISSafflowerCountProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(parentID); }

void MISSafflowerCountProtocol::clientUnpackImpl(MISMessagePacket& packet) { totalCount = packet.readInt(); }
