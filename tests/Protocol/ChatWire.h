#pragma once
// Chat message records and the cloud-history bodies (0x2111, 0x2113/0x2115) written as
// the server writes them, for tests and benchmarks.
#include "Protocol/MISMessagePacket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace chatwire {

// One chat message record.
struct Record {
    int64_t id = 0;
    int64_t sender = 0;
    int64_t timeMS = 1600000000000;
    int32_t type = 1;
    std::string content = "hi";

    void write(MISMessagePacket& p) const {
        p.appendLong(id);
        p.appendLong(sender);
        p.appendByte(0);  // session type
        p.appendLong(0);  // session id
        p.appendInt(type);
        if (type & 4) p.appendInt(3);
        p.appendLong(timeMS);
        p.appendInt(static_cast<int32_t>(content.size()));
        p.appendData(reinterpret_cast<const uint8_t*>(content.data()), content.size());
        p.appendByte(0); // reply byte
        p.appendByte(0); // silent
    }
    std::vector<uint8_t> bytes() const {
        MISMessagePacket p;
        write(p);
        return p.data();
    }
};

// The records of a pull reply or a push, counted in a byte.
inline void appendRecords(MISMessagePacket& p, const std::vector<Record>& records) {
    p.appendByte(static_cast<int8_t>(records.size()));
    for (const auto& r : records) r.write(p);
}

// The body of a pull reply (0x2108) after its result code: how many still wait, then
// the records.
inline std::vector<uint8_t> pullBody(int32_t remain, const std::vector<Record>& records) {
    MISMessagePacket p;
    p.appendInt(remain);
    appendRecords(p, records);
    return p.data();
}

// The body of a push (0x2103) after its result code: the receiver, then the records.
inline std::vector<uint8_t> pushBody(int64_t receiver, const std::vector<Record>& records) {
    MISMessagePacket p;
    p.appendLong(receiver);
    appendRecords(p, records);
    return p.data();
}

// One list of the session list reply: a session count, then per session an id count
// and the ids.
struct SessionList {
    std::vector<std::vector<int64_t>> sessions;
    // Written in place of the number of sessions (0 and negative counts).
    std::optional<int32_t> count;

    SessionList(std::vector<std::vector<int64_t>> listed = {}) : sessions(std::move(listed)) {}
    static SessionList counted(int32_t count) {
        SessionList list;
        list.count = count;
        return list;
    }

    void write(MISMessagePacket& p) const {
        p.appendInt(count ? *count : static_cast<int32_t>(sessions.size()));
        for (const auto& ids : sessions) {
            p.appendInt(static_cast<int32_t>(ids.size()));
            for (int64_t id : ids) p.appendLong(id);
        }
    }
};

// The body of 0x2111 after its result code: person, class and group lists.
inline std::vector<uint8_t> sessionListBody(const SessionList& person, const SessionList& classes,
                                            const SessionList& groups) {
    MISMessagePacket p;
    person.write(p);
    classes.write(p);
    groups.write(p);
    return p.data();
}

// The body of 0x2113 or 0x2115 after its result code.
inline std::vector<uint8_t> cloudBody(int8_t sessionType, int32_t sessionIndex, const std::vector<Record>& records) {
    MISMessagePacket p;
    p.appendByte(sessionType);
    p.appendInt(sessionIndex);
    p.appendByte(static_cast<int8_t>(records.size()));
    for (const auto& r : records) r.write(p);
    return p.data();
}

} // namespace chatwire
