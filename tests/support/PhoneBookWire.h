#pragma once
// The phone-book replies as the server writes them: entries, the books of entries
// (0x5102 with roles, 0x5106) and the class book 0x5104 (classes, entries, kind).
#include "Protocol/MISMessagePacket.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// An entry; an empty mobile is written as "1390000" and the id's last four digits.
struct PhoneBookWireEntry {
    int64_t userId = 0;
    std::string name{};
    std::string mobile{};
    int32_t flag = 0;
    std::string pinyin = "pinyin";
    int8_t role = 2;

    void write(MISMessagePacket& p, bool withRole) const {
        p.appendLong(userId);
        p.appendUTF8String(name);
        p.appendUTF8String(mobile.empty() ? "1390000" + std::to_string(userId % 10000) : mobile);
        p.appendInt(flag);
        p.appendUTF8String(pinyin);
        p.appendUTF8String("http://a/" + std::to_string(userId) + ".jpg");
        if (withRole) p.appendByte(role);
    }
};

inline void writePhoneBookEntries(MISMessagePacket& p, const std::vector<PhoneBookWireEntry>& entries, bool withRole) {
    p.appendInt(static_cast<int32_t>(entries.size()));
    for (const auto& e : entries) e.write(p, withRole);
}

// The body of 0x5102 (with roles) or 0x5106.
inline std::vector<uint8_t> phoneBookBody(const std::vector<PhoneBookWireEntry>& entries, bool withRole) {
    MISMessagePacket p;
    writePhoneBookEntries(p, entries, withRole);
    return p.data();
}

// The body of 0x5104: classes, entries, kind (1 the class list).
inline std::vector<uint8_t> classPhoneBookBody(const std::vector<std::pair<int64_t, std::string>>& classes,
                                               const std::vector<PhoneBookWireEntry>& entries, int32_t type) {
    MISMessagePacket p;
    p.appendInt(static_cast<int32_t>(classes.size()));
    for (const auto& [id, name] : classes) {
        p.appendLong(id);
        p.appendUTF8String(name);
    }
    writePhoneBookEntries(p, entries, false);
    p.appendInt(type);
    return p.data();
}

} // namespace testsupport
