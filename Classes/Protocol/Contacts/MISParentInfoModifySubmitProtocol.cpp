/*
 * Packs the relation change as five bytes, the type before the relation.
 */
#include "Protocol/Contacts/MISParentInfoModifySubmitProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISParentInfoModifySubmitProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendByte(type);
    packet.appendInt(relation);
}
