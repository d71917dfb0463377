/*
 * Packs a forum's new cover picture behind the forum id and image suffix.
 */
#include "Protocol/Forum/MISForumChangeBGImageProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISForumChangeBGImageProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(forumId);
    packet.appendUTF8String(imageSuffix);
    // The length goes first to mark where the picture ends.
    packet.appendInt(static_cast<int32_t>(image.size()));
    packet.appendData(image);
}
