/*
 * Requests one page of sent items and reads the page that comes back, adding each item to the list
 * only once it is fully read.
 */
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"

#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Protocol/MISMessagePacket.h"

void MISNoticeSendedMessageProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(zuqid);
    packet.appendByte(mode);
    packet.appendLong(msgId);
    packet.appendByte(count);
    packet.appendInt(type);
}

void MISNoticeSendedMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    mode = packet.readByte();
    const int8_t items = packet.readByte();
    // The count is signed, so a byte of 0x80 or above adds nothing.
    for (int8_t i = 0; i < items; ++i) {
        auto message = MISNoticeSendedMessage::create();
        message->readWithPacket(packet);
        messages.push_back(std::move(message));
    }
}
