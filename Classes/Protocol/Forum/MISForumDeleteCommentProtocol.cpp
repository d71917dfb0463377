/*
 * Packs the delete request, whose whole body is one comment id.
 */
#include "Protocol/Forum/MISForumDeleteCommentProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISForumDeleteCommentProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(commentId); }
