/*
 * Sends three lists of things to delete and decodes three maps of result bytes in the same order.
 * Each map is built in a local and assigned once it is whole, so a reply that ends early keeps the
 * maps finished before the cut and leaves the others as they were.
 */
#include "Protocol/Chat/MISDeleteMessageProtocol.h"

#include "Protocol/MISMessagePacket.h"

#include <algorithm>
#include <cstdint>

namespace {

// A count int32 and that many (id int64, result int8); kept only when whole.
std::map<int64_t, int8_t> readIdResults(MISMessagePacket& packet) {
    std::map<int64_t, int8_t> results;
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        const int64_t id = packet.readLong();
        results[id] = packet.readByte();
    }
    return results;
}

} // namespace

void MISDeleteMessageProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendIdList(originateMessageIDs);
    packet.appendIdList(terminateMessageIDs);
    // Limited so that the count written fits an int32 and matches the pairs that follow.
    const size_t count = std::min<size_t>(sessions.size(), INT32_MAX);
    packet.appendInt(static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) sessions[i].write(packet);
}

void MISDeleteMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    originateResults = readIdResults(packet);
    terminateResults = readIdResults(packet);
    std::map<MISSessionPair, int8_t> results;
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        MISSessionPair pair;
        pair.read(packet);
        results[pair] = packet.readByte();
    }
    // A count of 0 or less also gets here, and replaces the field with an empty map.
    sessionResults = std::move(results);
}
