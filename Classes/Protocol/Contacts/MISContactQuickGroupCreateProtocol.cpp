#include "Protocol/Contacts/MISContactQuickGroupCreateProtocol.h"

#include "Protocol/MISMessagePacket.h"

#include <algorithm>
#include <cstdint>

void MISContactQuickGroupCreateProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendUTF8String(groupName);
    // The count field is 32 bits: no more ids are written than it can announce.
    const size_t count = std::min<size_t>(contactIds.size(), INT32_MAX);
    packet.appendInt(static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) packet.appendLong(contactIds[i]);
}

void MISContactQuickGroupCreateProtocol::clientUnpackImpl(MISMessagePacket& packet) { groupId = packet.readLong(); }
