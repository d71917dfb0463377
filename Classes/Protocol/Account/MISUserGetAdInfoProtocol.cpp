/*
 * Requests a user's ad record, unpacks its fields in wire order and formats them for logs.
 */
#include "Protocol/Account/MISUserGetAdInfoProtocol.h"

#include "Protocol/MISMessagePacket.h"

#include <cstdio>

void MISUserGetAdInfoProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(userId); }

void MISUserGetAdInfoProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    id = packet.readInt();
    imageUrl = packet.readUTF8String().value_or("");
    url = packet.readUTF8String().value_or("");
    // Keeps the low byte only: 1 stays 1, 256 becomes 0 and 255 becomes -1.
    isOpen = static_cast<int8_t>(packet.readInt() & 0xFF);
    title = packet.readUTF8String().value_or("");
}

std::string MISUserGetAdInfoProtocol::description() const {
    char address[32];
    // The size passed makes snprintf cut longer text instead of overrunning the buffer.
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("\n{ ") + address + ":MISUserGetAdInfoProtocol\n iamgeURL:" + imageUrl + "\n url:" + url +
           "\n isOpen:" + std::to_string(isOpen) + "\n title:" + title + "\n}";
}
