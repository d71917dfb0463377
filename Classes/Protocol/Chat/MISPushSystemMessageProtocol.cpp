/*
 * Decodes a system message of one receiver and four texts, and prints it for debugging. The texts
 * carry no tags, so only their order tells them apart.
 */
#include "Protocol/Chat/MISPushSystemMessageProtocol.h"

#include "Protocol/MISMessagePacket.h"

#include <cstdio>

namespace {
} // namespace

void MISPushSystemMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    receiver = packet.readLong();
    title = packet.readUTF8StringOrEmpty();
    message = packet.readUTF8StringOrEmpty();
    notify_content = packet.readUTF8StringOrEmpty();
    platform = packet.readUTF8StringOrEmpty();
}

std::string MISPushSystemMessageProtocol::description() const {
    char head[96];
    // Only the address and the number go through the fixed buffer; the texts are joined as
    // strings, so their length doesn't matter.
    std::snprintf(head, sizeof head, "<MISPushSystemMessageProtocol: %p> receiver=%lld", static_cast<const void*>(this),
                  static_cast<long long>(receiver));
    return std::string(head) + " title=" + title + " message=" + message + " notify_content=" + notify_content +
           " platform=" + platform;
}
