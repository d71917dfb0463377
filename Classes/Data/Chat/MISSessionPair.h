#pragma once
// A cloud chat-history session as a delete request names it: its kind and, as id,
// its position in the server's list of that kind. A value: copied freely and
// usable as a map key.
#include <compare>
#include <cstdint>

class MISMessagePacket;

class MISSessionPair {
public:
    // 0 person, 1 class, 2 group.
    int8_t sessionType = 0;
    int64_t sessionID = 0;

    // sessionType int8, then sessionID int64 (9 bytes).
    void write(MISMessagePacket& packet) const;
    // The same two fields in the same order. Throws MISData::RangeError where the
    // packet ends first; the fields read before keep their values.
    void read(MISMessagePacket& packet);

    auto operator<=>(const MISSessionPair&) const = default;
};
