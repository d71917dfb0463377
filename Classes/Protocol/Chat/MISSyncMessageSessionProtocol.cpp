#include "Protocol/Chat/MISSyncMessageSessionProtocol.h"

#include "Protocol/MISMessagePacket.h"

namespace {

// One list; nullopt for the count 0. Grown id by id: the counts are the sender's
// word, and a cut list throws before anything is kept.
std::optional<std::vector<std::vector<int64_t>>> readSessions(MISMessagePacket& packet) {
    const int32_t count = packet.readInt();
    if (count == 0) return std::nullopt;
    std::vector<std::vector<int64_t>> sessions;
    for (int32_t i = 0; i < count; ++i) {
        std::vector<int64_t> ids;
        const int32_t idCount = packet.readInt();
        for (int32_t j = 0; j < idCount; ++j) ids.push_back(packet.readLong());
        sessions.push_back(std::move(ids));
    }
    return sessions;
}

} // namespace

void MISSyncMessageSessionProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    personSessions = readSessions(packet);
    classSessions = readSessions(packet);
    groupSessions = readSessions(packet);
}
