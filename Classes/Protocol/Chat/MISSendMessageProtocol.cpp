#include "Protocol/Chat/MISSendMessageProtocol.h"

#include "Data/Chat/MISMessage.h"
#include "Protocol/MISMessagePacket.h"

#include <algorithm>
#include <cstdint>

void MISSendMessageProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(clientMessageID);
    packet.appendByte(receiverType);
    // The count field holds at most 32767: the ids written always match it.
    const size_t count = std::min<size_t>(receiverIDs.size(), INT16_MAX);
    packet.appendShort(static_cast<int16_t>(count));
    for (size_t i = 0; i < count; ++i) packet.appendLong(receiverIDs[i]);
    packet.appendInt(contentType);
    // Pictures and voice name their file type; only voice has a length.
    if (contentType & (static_cast<int32_t>(MISMessageContentType::Picture) |
                       static_cast<int32_t>(MISMessageContentType::Voice)))
        packet.appendUTF8String(suffix);
    if (contentType & static_cast<int32_t>(MISMessageContentType::Voice)) packet.appendInt(length);
    packet.appendInt(static_cast<int32_t>(content.size()));
    packet.appendData(content);
    packet.appendInt(msgtype);
    packet.appendUTF8String(umid);
}

void MISSendMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    clientMessageID = packet.readLong();
    originateMessageID = packet.readLong();
    sessionType = packet.readByte();
    sessionID = packet.readLong();
    const int16_t count = packet.readShort();
    // The map is set only once every pair is read.
    std::map<int64_t, int64_t> ids;
    for (int i = 0; i < count; ++i) {
        const int64_t receiver = packet.readLong();
        ids[receiver] = packet.readLong();
    }
    terminateMessageIDs = std::move(ids);
    recvTime = platform::Date{static_cast<double>(packet.readLong() / 1000)};
}
