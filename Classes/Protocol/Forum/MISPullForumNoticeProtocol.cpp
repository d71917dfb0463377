/*
 * Asks for a number of notices of each kind and decodes the page that comes back, topics first,
 * each kind as remainder, count and records.
 */
#include "Protocol/Forum/MISPullForumNoticeProtocol.h"

#include "Protocol/Forum/MISForumRecords.h"
#include "Protocol/MISMessagePacket.h"

void MISPullForumNoticeProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendByte(topicCount);
    // Only the low byte travels, so the count has to stay within 127.
    packet.appendByte(static_cast<int8_t>(commentCount));
}

void MISPullForumNoticeProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    topicRemain = packet.readInt();
    const int8_t topics = packet.readByte();
    if (topics > 0) {
        // Starts a fresh list; a count of 0 or less leaves the optional as it was.
        topicNotices.emplace();
        for (int i = 0; i < topics; ++i) topicNotices->push_back(topicNoticeUnpack(packet));
    }
    commentRemain = packet.readInt();
    const int8_t comments = packet.readByte();
    if (comments > 0) {
        commentNotices.emplace();
        for (int i = 0; i < comments; ++i) commentNotices->push_back(commentNoticeUnpack(packet));
    }
}

std::shared_ptr<MISNotice> MISPullForumNoticeProtocol::topicNoticeUnpack(MISMessagePacket& packet) {
    return MISForumRecords::readTopicNotice(packet);
}

std::shared_ptr<MISNotice> MISPullForumNoticeProtocol::commentNoticeUnpack(MISMessagePacket& packet) {
    return MISForumRecords::readCommentNotice(packet);
}
