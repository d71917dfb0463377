/*
 * Packs the delete request, whose whole body is one topic id.
 */
#include "Protocol/Forum/MISForumDeletePublishProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISForumDeletePublishProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(topicId); }
