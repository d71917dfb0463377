/*
 * Packs the group id and, on the reply, overwrites the same field with the id read back.
 */
#include "Protocol/Contacts/MISContactGroupDeleteProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISContactGroupDeleteProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(groupId); }

void MISContactGroupDeleteProtocol::clientUnpackImpl(MISMessagePacket& packet) { groupId = packet.readLong(); }
