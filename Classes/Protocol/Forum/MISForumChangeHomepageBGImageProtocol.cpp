/*
 * Packs the homepage cover like a forum cover, but without a forum id.
 */
#include "Protocol/Forum/MISForumChangeHomepageBGImageProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISForumChangeHomepageBGImageProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendUTF8String(imageSuffix);
    // A 300-byte picture writes 300 here, then its bytes.
    packet.appendInt(static_cast<int32_t>(image.size()));
    packet.appendData(image);
}
