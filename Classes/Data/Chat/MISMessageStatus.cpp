#include "Data/Chat/MISMessageStatus.h"

#include "Data/Chat/MISMessage.h"
#include "Protocol/MISMessagePacket.h"

void MISMessageStatus::read(MISMessagePacket& packet) {
    messageID = packet.readLong();
    receiver = packet.readLong();
    isReceived = packet.readByte() != 0;
    isReply = static_cast<int64_t>(MISReplyStateFromByte(packet.readByte()));
    const bool hasText = packet.readByte() != 0;
    // Bytes that are not UTF-8 make no text, as every string field of the codec.
    content = hasText ? packet.readUTF8String().value_or("") : "";
}

void MISMessageStatus::write(MISMessagePacket&) const {}
