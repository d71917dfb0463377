/*
 * Asks for topic changes around a boundary topic and turns the reply into brief records built by
 * the shared forum readers.
 */
#include "Protocol/Forum/MISForumBrowseProtocol.h"

#include "Protocol/Forum/MISForumRecords.h"
#include "Protocol/MISMessagePacket.h"

void MISForumBrowseProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(forumId);
    packet.appendByte(mode);
    packet.appendLong(topicId);
}

void MISForumBrowseProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    mode = packet.readByte();
    const int8_t count = packet.readByte();
    // The count byte is signed, so 0x80 to 0xFF read as negative and, like 0, leave `topics` as it
    // was.
    if (count <= 0) return;
    // Starts a fresh list, so records of an earlier reply are dropped.
    topics.emplace();
    for (int i = 0; i < count; ++i) topics->push_back(topicUnPack(packet));
}

std::shared_ptr<MISForumTopic> MISForumBrowseProtocol::topicUnPack(MISMessagePacket& packet) {
    return MISForumRecords::readBriefTopic(packet);
}

std::shared_ptr<MISComment> MISForumBrowseProtocol::commentUnPack(MISMessagePacket& packet) {
    return MISForumRecords::readBriefComment(packet);
}
