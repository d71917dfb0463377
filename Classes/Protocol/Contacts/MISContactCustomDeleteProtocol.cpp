/*
 * Packs the relation id and, on the reply, overwrites the same field with the id read back.
 */
#include "Protocol/Contacts/MISContactCustomDeleteProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISContactCustomDeleteProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(contactId); }

void MISContactCustomDeleteProtocol::clientUnpackImpl(MISMessagePacket& packet) { contactId = packet.readLong(); }
