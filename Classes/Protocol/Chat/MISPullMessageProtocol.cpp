/*
 * Asks for a batch of waiting messages and decodes it with the reader that pushed messages use, so
 * both share one record format.
 */
#include "Protocol/Chat/MISPullMessageProtocol.h"

#include "Data/Chat/MISMessage.h"
#include "Protocol/Chat/MISPushMessageProtocol.h"
#include "Protocol/MISMessagePacket.h"

void MISPullMessageProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendByte(count);
    packet.appendLong(receiverID);
}

void MISPullMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    remain = packet.readInt();
    messages = MISPushMessageProtocol::readMessages(packet);
}
