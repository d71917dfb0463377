#include "Protocol/Chat/MISMassMessageStatusProtocol.h"

#include "Data/Chat/MISMessageStatus.h"
#include "Protocol/MISMessagePacket.h"

void MISMassMessageStatusProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(messageID);
    packet.appendUTF8String(umid);
}

void MISMassMessageStatusProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    messageID = packet.readLong();
    const int32_t count = packet.readInt();
    // Grown record by record (the count is the sender's word) and kept only when whole.
    std::vector<std::shared_ptr<MISMessageStatus>> read;
    for (int32_t i = 0; i < count; ++i) {
        auto line = MISMessageStatus::create();
        line->read(packet);
        read.push_back(std::move(line));
    }
    status = std::move(read);
}
