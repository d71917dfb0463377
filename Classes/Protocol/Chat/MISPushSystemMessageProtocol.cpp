#include "Protocol/Chat/MISPushSystemMessageProtocol.h"

#include "Protocol/MISMessagePacket.h"

#include <cstdio>

namespace {
std::string readText(MISMessagePacket& packet) { return packet.readUTF8String().value_or(""); }
} // namespace

void MISPushSystemMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    receiver = packet.readLong();
    title = readText(packet);
    message = readText(packet);
    notify_content = readText(packet);
    platform = readText(packet);
}

std::string MISPushSystemMessageProtocol::description() const {
    char head[96];
    std::snprintf(head, sizeof head, "<MISPushSystemMessageProtocol: %p> receiver=%lld", static_cast<const void*>(this),
                  static_cast<long long>(receiver));
    return std::string(head) + " title=" + title + " message=" + message + " notify_content=" + notify_content +
           " platform=" + platform;
}
