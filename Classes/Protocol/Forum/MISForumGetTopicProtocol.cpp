/*
 * Requests a capped batch of topics by id and reads full topics back; in both directions a count
 * of 0 ends the body before the mode byte.
 */
#include "Protocol/Forum/MISForumGetTopicProtocol.h"

#include "Protocol/Forum/MISForumRecords.h"
#include "Protocol/MISMessagePacket.h"

#include <algorithm>

void MISForumGetTopicProtocol::clientPackImpl(MISMessagePacket& packet) {
    // The cap keeps the count positive as int8: 200 ids send the first 127, where 200 itself would
    // turn into -56.
    const size_t count = std::min(topicIds.size(), kMaxTopicIds);
    packet.appendByte(static_cast<int8_t>(count));
    if (count == 0) return;
    packet.appendByte(mode);
    for (size_t i = 0; i < count; ++i) packet.appendLong(topicIds[i]);
}

void MISForumGetTopicProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    const int8_t count = packet.readByte();
    // With no topics, `mode` and `topics` keep their earlier values.
    if (count <= 0) return;
    mode = packet.readByte();
    topics.emplace();
    for (int i = 0; i < count; ++i) topics->push_back(topicUnPack(packet));
}

std::shared_ptr<MISForumTopic> MISForumGetTopicProtocol::topicUnPack(MISMessagePacket& packet) {
    return MISForumRecords::readFullTopic(packet);
}

std::shared_ptr<MISComment> MISForumGetTopicProtocol::commentUnPack(MISMessagePacket& packet) {
    return MISForumRecords::readFullComment(packet);
}
