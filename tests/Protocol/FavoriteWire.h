#pragma once
// Favourites reply bodies (0x1228) written as the server writes them, for tests.
#include "Protocol/MISMessagePacket.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace favoritewire {

struct SavedMessage {
    int64_t id = 0;
    int8_t identity = 1; // 0 own, 1 a contact's
    int64_t contactId = 0;
    std::string avatar;
    std::string alias;
    int8_t type = 1;
    int32_t voiceLength = 0;
    int64_t timeMs = 0;
    std::string content; // its bytes, whatever they are

    void write(MISMessagePacket& p) const {
        p.appendLong(id);
        p.appendByte(identity);
        p.appendLong(contactId);
        p.appendUTF8String(avatar);
        p.appendUTF8String(alias);
        p.appendByte(type);
        p.appendInt(voiceLength);
        p.appendLong(timeMs);
        p.appendInt(static_cast<int32_t>(content.size()));
        p.appendData(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    }
};

struct Folder {
    int64_t id = 0;
    std::string name;
    int8_t preset = 0;
    std::vector<SavedMessage> messages;
};

// The body of a fetch reply: type 2, the folder count, the folders.
inline std::vector<uint8_t> fetchReply(const std::vector<Folder>& folders) {
    MISMessagePacket p;
    p.appendByte(2);
    p.appendInt(static_cast<int32_t>(folders.size()));
    for (const auto& f : folders) {
        p.appendLong(f.id);
        p.appendUTF8String(f.name);
        p.appendByte(f.preset);
        p.appendInt(static_cast<int32_t>(f.messages.size()));
        for (const auto& m : f.messages) m.write(p);
    }
    return p.data();
}

// The body of a check reply: type 1, the folder count, per folder its id and message ids.
inline std::vector<uint8_t> checkReply(const std::vector<std::pair<int64_t, std::vector<int64_t>>>& folders) {
    MISMessagePacket p;
    p.appendByte(1);
    p.appendInt(static_cast<int32_t>(folders.size()));
    for (const auto& [id, messages] : folders) {
        p.appendLong(id);
        p.appendInt(static_cast<int32_t>(messages.size()));
        for (int64_t m : messages) p.appendLong(m);
    }
    return p.data();
}

// The body of a reply of types 3 to 7: the type, the folder id, then `rest`.
inline std::vector<uint8_t> folderReply(int8_t type, int64_t favoriteId, const std::vector<int64_t>& ids = {},
                                        bool withCount = false) {
    MISMessagePacket p;
    p.appendByte(type);
    p.appendLong(favoriteId);
    if (withCount) p.appendInt(static_cast<int32_t>(ids.size()));
    for (int64_t id : ids) p.appendLong(id);
    return p.data();
}

} // namespace favoritewire
