#include "Protocol/Chat/MISSafflowerRecordsProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISSafflowerRecordsProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendInt(position);
    packet.appendByte(length);
    packet.appendLong(parentID);
}

void MISSafflowerRecordsProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    length = packet.readByte();
    // A record joins both lists once it is read whole, so they stay parallel; a list
    // cut short keeps the records before the cut.
    for (int i = 0; i < length; ++i) {
        std::string text = packet.readUTF8String().value_or("");
        const int64_t ms = packet.readLong();
        contents.push_back(std::move(text));
        dates.push_back(platform::Date{static_cast<double>(ms / 1000)});
    }
}
