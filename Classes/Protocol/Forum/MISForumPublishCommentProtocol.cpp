/*
 * Packs a new comment and takes its id from the reply.
 */
#include "Protocol/Forum/MISForumPublishCommentProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISForumPublishCommentProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(forumId);
    packet.appendLong(topicId);
    packet.appendLong(commentId);
    packet.appendUTF8String(text);
}

// Replaces the id that was sent, so packing again would answer the new comment.
void MISForumPublishCommentProtocol::clientUnpackImpl(MISMessagePacket& packet) { commentId = packet.readLong(); }
