/*
 * Reads the two ids of a topic push straight into the members.
 */
#include "Protocol/Forum/MISNoticeForumTopicProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISNoticeForumTopicProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    forumID = packet.readLong();
    topicID = packet.readLong();
}
