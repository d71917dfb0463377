/*
 * Sends a user id, then reads the reply's id and topic count in that order.
 */
#include "Protocol/Account/MISHomePageTopicCountProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISHomePageTopicCountProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(userId); }

void MISHomePageTopicCountProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    userId = packet.readLong();
    topicCount = packet.readInt();
}
