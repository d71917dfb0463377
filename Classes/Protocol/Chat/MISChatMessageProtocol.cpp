/*
 * Packs one text for receivers, classes and groups into a single request, decodes the reply into
 * message ids, a receive time and a status, and renders either side as text for debugging. Packing
 * and unpacking follow the wire order, so their statements can't be rearranged. Helpers keep the
 * id lists and the time within what their wire fields can hold.
 */
#include "Protocol/Chat/MISChatMessageProtocol.h"

#include "Protocol/MISMessagePacket.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// A count int16 and the ids; the count field holds at most 32767, and the ids
// written always match it.
void appendIds(MISMessagePacket& packet, const std::vector<int64_t>& ids) {
    // Clamped before the cast: 40000 ids send a count of 32767 and the first 32767 ids, where a
    // bare cast would write -25536.
    const size_t count = std::min<size_t>(ids.size(), INT16_MAX);
    packet.appendShort(static_cast<int16_t>(count));
    for (size_t i = 0; i < count; ++i) packet.appendLong(ids[i]);
}

// The double as an int64, truncated toward zero; out of range or not a number
// saturates (or gives 0) instead of being undefined.
int64_t truncated(double value) {
    // Tested first, because NaN fails both comparisons below and would reach the cast.
    if (std::isnan(value)) return 0;
    // As a double this literal rounds up to 2^63, the first value past int64, so >= stops exactly
    // what the cast can't take.
    if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Ids 7 and 9 give "(7, 9)"; an empty list gives "()".
std::string idList(const std::vector<int64_t>& ids) {
    std::string text = "(";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(ids[i]);
    }
    return text + ")";
}

} // namespace

void MISChatMessageProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendInt(chatType);
    packet.appendByte(receiverType);
    appendIds(packet, receiverIDs);
    appendIds(packet, classIDs);
    appendIds(packet, groupIDs);
    packet.appendInt(contentType);
    packet.appendUTF8String(content);
    packet.appendByte(timedtask ? 1 : 0);
    packet.appendLong(truncated(datetime));
    packet.appendInt(hiddentag);
}

void MISChatMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    originateMessageID = packet.readLong();
    const int16_t count = packet.readShort();
    terminateMessageIDs.clear();
    for (int i = 0; i < count; ++i) {
        // Read in its own statement, since C++ doesn't fix the order in which arguments are
        // evaluated, and key and value could swap.
        const int64_t key = packet.readLong();
        terminateMessageIDs.emplace_back(key, packet.readLong());
    }
    const int64_t ms = packet.readLong();
    // 1500 ms becomes 1.5 s, the division being done in double. A 0 also clears a time left from
    // an earlier reply.
    if (ms != 0)
        recvTime = platform::Date{static_cast<double>(ms) / 1000.0};
    else
        recvTime.reset();
    status = packet.readUTF8String().value_or("");
}

std::string MISChatMessageProtocol::description() const {
    char numbers[256];
    // Cut at 255 characters, which a huge datetime can reach because %f prints all its digits.
    std::snprintf(numbers, sizeof numbers,
                  "receiverType: %d\nchatType: %d\ncontentType: %d\ntimedtask: %d\ndatetime: %f\n",
                  static_cast<int>(receiverType), static_cast<int>(chatType), static_cast<int>(contentType),
                  timedtask ? 1 : 0, datetime);
    return "<MISChatMessageProtocol>\nrecevieIds: " + idList(receiverIDs) + "\nclassIDs: " + idList(classIDs) +
           "\ngroupIDs: " + idList(groupIDs) + "\n" + numbers + "content: " + content +
           "\nhiddentag: " + std::to_string(hiddentag);
}

std::string MISChatMessageProtocol::clientUnpackDescription() const {
    std::string pairs = "(";
    for (size_t i = 0; i < terminateMessageIDs.size(); ++i) {
        if (i) pairs += ", ";
        pairs += "{" + std::to_string(terminateMessageIDs[i].first) + " = " +
                 std::to_string(terminateMessageIDs[i].second) + "}";
    }
    pairs += ")";
    std::string time = "(null)";
    if (recvTime) {
        char seconds[40];
        std::snprintf(seconds, sizeof seconds, "%.3f", recvTime->timeIntervalSince1970());
        time = seconds;
    }
    return "<MISChatMessageProtocol>\noriginateMessageID: " + std::to_string(originateMessageID) +
           "\nterminateMessageIDs: " + pairs + "\nrecvTime: " + time + "\nstatus: " + status;
}
