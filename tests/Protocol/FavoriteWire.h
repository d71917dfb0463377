#pragma once
// Favourites reply bodies (0x1228) written as the server writes them, for tests.
#include "Protocol/MISMessagePacket.h"
#include "support/FakeMessageServer.h"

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

// A favourites request as readable text: "6 folder message flag", "7 folder [ids]", …
inline std::string describeRequest(const testsupport::FakeMessageServer::Request& request) {
    auto p = request.body();
    std::string text;
    MISMessagePacket::readGuarded([&] {
        const int8_t type = p->readByte();
        text = std::to_string(type);
        auto ids = [&] {
            const int32_t n = p->readInt();
            std::string list = " [";
            for (int32_t i = 0; i < n; ++i) list += (i ? " " : "") + std::to_string(p->readLong());
            return list + "]";
        };
        switch (type) {
        case 2: text += ids(); break;
        case 3: text += " " + p->readUTF8String().value_or("?"); break;
        case 4:
            text += " " + std::to_string(p->readLong());
            text += " " + p->readUTF8String().value_or("?");
            break;
        case 5: text += " " + std::to_string(p->readLong()); break;
        case 6:
            text += " " + std::to_string(p->readLong());
            text += " " + std::to_string(p->readLong());
            text += " " + std::to_string(p->readByte());
            break;
        case 7:
            text += " " + std::to_string(p->readLong());
            text += ids();
            break;
        default: break;
        }
    });
    return text;
}

} // namespace favoritewire
