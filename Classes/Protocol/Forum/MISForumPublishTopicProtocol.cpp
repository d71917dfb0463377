/*
 * Packs a topic post as its text and two counted lists, suffixes before picture bytes.
 */
#include "Protocol/Forum/MISForumPublishTopicProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISForumPublishTopicProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendByte(type);
    packet.appendLong(forumId);
    packet.appendUTF8String(text);
    // Each count comes from its own vector, so the caller must keep both the same length.
    packet.appendInt(static_cast<int32_t>(imageSuffixs.size()));
    for (const auto& suffix : imageSuffixs) packet.appendUTF8String(suffix);
    packet.appendInt(static_cast<int32_t>(image.size()));
    for (const auto& bytes : image) {
        packet.appendInt(static_cast<int32_t>(bytes.size()));
        packet.appendData(bytes);
    }
}
