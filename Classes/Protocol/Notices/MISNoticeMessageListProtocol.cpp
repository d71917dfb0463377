/*
 * Requests one page of received items and reads the page that comes back. A reply is matched to
 * its request by kind and paging direction, which the server repeats in it. Since the kind stands
 * behind the items, finding the name means stepping over each of them first, in the same layout
 * the full reading uses.
 */
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"

#include "Data/Notices/MISNoticeMessage.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdio>

void MISNoticeMessageListProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(zuqid);
    packet.appendByte(mode);
    packet.appendLong(msgId);
    packet.appendByte(count);
    packet.appendInt(type);
}

void MISNoticeMessageListProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    mode = packet.readByte();
    const int8_t items = packet.readByte();
    // A negative count byte runs no rounds, and the two fields after the items are still read.
    for (int8_t i = 0; i < items; ++i) {
        auto message = MISNoticeMessage::create();
        message->readWithPacket(packet);
        messages.push_back(std::move(message));
    }
    noReadNum = packet.readInt();
    type = packet.readInt();
}

std::vector<std::string> MISNoticeMessageListProtocol::readReplyAnswerNames(MISMessagePacket& packet) {
    // A scratch object collects the fields so that answerName builds the text in one place: type 3
    // with mode 2 gives "3/2".
    MISNoticeMessageListProtocol named;
    const bool whole = MISMessagePacket::readGuarded([&] {
        named.mode = packet.readByte();
        const int8_t items = packet.readByte();
        for (int8_t i = 0; i < items; ++i) MISNoticeMessage::skipInPacket(packet);
        named.noReadNum = packet.readInt();
        named.type = packet.readInt();
    });
    if (!whole) return {};
    return {named.answerName()};
}

std::string MISNoticeMessageListProtocol::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<MISNoticeMessageListProtocol: ") + address + ">\nupload params\nzuqid: " +
           std::to_string(zuqid) + "\nmode: " + std::to_string(mode) + "\nmsgId: " + std::to_string(msgId) +
           "\ncount: " + std::to_string(count) + "\ntype: " + std::to_string(type);
}
