/*
 * Decodes a message id and an optional text; a flag of 0 or below leaves content untouched.
 */
#include "Protocol/Chat/MISNoticeMessageRepliedProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISNoticeMessageRepliedProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    messageID = packet.readLong();
    if (packet.readByte() > 0) content = packet.readUTF8String().value_or("");
}
