#include "Protocol/Chat/MISPushMessageProtocol.h"

#include "Data/Chat/MISMessage.h"
#include "Protocol/MISMessagePacket.h"

std::vector<std::shared_ptr<MISMessage>> MISPushMessageProtocol::readMessages(MISMessagePacket& packet) {
    const int8_t count = packet.readByte();
    // Grown record by record: the count is the sender's word, not a size to trust.
    std::vector<std::shared_ptr<MISMessage>> read;
    for (int i = 0; i < count; ++i) read.push_back(MISMessage::messageWithRecord(packet));
    return read;
}

void MISPushMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    receiver = packet.readLong();
    messages = readMessages(packet);
}
