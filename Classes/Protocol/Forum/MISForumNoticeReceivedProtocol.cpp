/*
 * Packs the two acknowledged id lists, each behind its own count, so an empty list still sends a
 * 0.
 */
#include "Protocol/Forum/MISForumNoticeReceivedProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISForumNoticeReceivedProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendInt(static_cast<int32_t>(topicIDs.size()));
    for (int64_t id : topicIDs) packet.appendLong(id);
    packet.appendInt(static_cast<int32_t>(commentIDs.size()));
    for (int64_t id : commentIDs) packet.appendLong(id);
}
