/*
 * Reads, writes and prints one chat-context entry. The packet has no field names, so read and
 * write must keep the same order and widths.
 */
#include "Data/Chat/MISChatMessageContext.h"

#include "Protocol/MISMessagePacket.h"

#include <cstdio>

void MISChatMessageContext::read(MISMessagePacket& packet) {
    messageID = packet.readLong();
    sender = packet.readLong();
    contentType = packet.readInt();
    // The value itself is not used: any time stands for "now".
    if (packet.readLong() != 0)
        date = platform::Date::now();
    else
        date.reset();
    // A string the packet gives as nullopt is stored as empty text.
    content = packet.readUTF8String().value_or("");
}

void MISChatMessageContext::write(MISMessagePacket& packet) const {
    packet.appendLong(messageID);
    packet.appendLong(sender);
    packet.appendInt(contentType);
    // The date is not carried over: an entry written here and read back has none, even if this one
    // does.
    packet.appendLong(0);
    packet.appendUTF8String(content);
}

std::string MISChatMessageContext::description() const {
    // Room for the longest case: with an 18-character pointer and the widest numbers the text
    // takes 150 characters plus the terminator. content has no such limit, so it is appended to
    // the std::string instead.
    char head[160];
    std::snprintf(head, sizeof head,
                  "<MISChatMessageContext: %p> messageID=%lld sender=%lld receiverType=%d contentType=%d date=",
                  static_cast<const void*>(this), static_cast<long long>(messageID), static_cast<long long>(sender),
                  static_cast<int>(receiverType), static_cast<int>(contentType));
    std::string text = head;
    if (date) {
        char seconds[40];
        std::snprintf(seconds, sizeof seconds, "%.3f", date->timeIntervalSince1970());
        text += seconds;
    } else {
        text += "(null)";
    }
    return text + " content=" + content;
}
