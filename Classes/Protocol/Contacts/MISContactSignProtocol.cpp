/*
 * Packs the acknowledged ids behind their count; an empty list sends just a zero count.
 */
#include "Protocol/Contacts/MISContactSignProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISContactSignProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendInt(static_cast<int32_t>(contactIds.size()));
    for (int64_t id : contactIds) packet.appendLong(id);
}
