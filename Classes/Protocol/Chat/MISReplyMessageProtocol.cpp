#include "Protocol/Chat/MISReplyMessageProtocol.h"

#include "Core/Utils.h"
#include "Protocol/MISMessagePacket.h"

void MISReplyMessageProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(messageID);
    // The server reads the count of characters; the texts offered are short phrases.
    packet.appendByte(static_cast<int8_t>(static_cast<uint8_t>(Utils::utf16Length(content) % 256)));
    if (!content.empty()) packet.appendUTF8String(content);
}

void MISReplyMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) { messageID = packet.readLong(); }
