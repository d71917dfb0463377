/*
 * Requests one user's topic changes across several forums and reads the reply as a mode, a signed
 * count and brief records.
 */
#include "Protocol/Forum/MISForumHomepageProtocol.h"

#include "Protocol/Forum/MISForumRecords.h"
#include "Protocol/MISMessagePacket.h"

void MISForumHomepageProtocol::clientPackImpl(MISMessagePacket& packet) {
    // The id list varies in length, so its count leads; with two forums the mode byte follows 4 +
    // 16 = 20 bytes.
    packet.appendInt(static_cast<int32_t>(forumIds.size()));
    for (int64_t id : forumIds) packet.appendLong(id);
    packet.appendByte(mode);
    packet.appendLong(topicId);
    packet.appendLong(userId);
}

void MISForumHomepageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    mode = packet.readByte();
    const int8_t count = packet.readByte();
    // An empty reply has already updated `mode` by this point, while `topics` stays untouched.
    if (count <= 0) return;
    topics.emplace();
    for (int i = 0; i < count; ++i) topics->push_back(topicUnPack(packet));
}

std::shared_ptr<MISForumTopic> MISForumHomepageProtocol::topicUnPack(MISMessagePacket& packet) {
    return MISForumRecords::readBriefTopic(packet);
}

std::shared_ptr<MISComment> MISForumHomepageProtocol::commentUnPack(MISMessagePacket& packet) {
    return MISForumRecords::readBriefComment(packet);
}
