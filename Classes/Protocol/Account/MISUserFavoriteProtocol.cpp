#include "Protocol/Account/MISUserFavoriteProtocol.h"

#include "Core/Utils.h"
#include "Protocol/MISMessagePacket.h"

#include <algorithm>
#include <limits>

namespace {


// The int32 count (0 for none), then the ids.
// An int32 count and that many ids; a count of 0 or less reads none. The ids are
// appended one by one, so a packet that ends early keeps those read.
void readFavoriteIds(MISMessagePacket& packet, std::vector<int64_t>& ids) {
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) ids.push_back(packet.readLong());
}

} // namespace

void MISUserFavoriteProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendByte(operaType);
    switch (static_cast<MISFavoriteOperaType>(operaType)) {
    case MISFavoriteOperaType::Check: break;
    case MISFavoriteOperaType::Fetch: packet.appendIdList(favoriteIDs); break;
    case MISFavoriteOperaType::AddFolder: packet.appendUTF8String(favoriteName); break;
    case MISFavoriteOperaType::RenameFolder:
        packet.appendLong(favoriteID);
        packet.appendUTF8String(favoriteName);
        break;
    case MISFavoriteOperaType::DeleteFolder: packet.appendLong(favoriteID); break;
    case MISFavoriteOperaType::AddMessage:
        packet.appendLong(favoriteID);
        packet.appendLong(messageID);
        packet.appendByte(messageType);
        break;
    case MISFavoriteOperaType::RemoveMessages:
        packet.appendLong(favoriteID);
        packet.appendIdList(messageDelIDs);
        break;
    case MISFavoriteOperaType::MoveMessages:
        packet.appendLong(srcFavoriteID);
        packet.appendLong(destFavoriteID);
        packet.appendIdList(messageReAllotIDs);
        break;
    default: break;
    }
}

// Reply layouts after the type:
//   1  folder count int32; per folder: id int64, message count int32, the message ids.
//   2  folder count int32; per folder: id int64, name string, preset int8, message
//      count int32; per message: id int64, user identity int8, contact user id int64,
//      avatar URL string, alias string, content type int8, voice length int32, time
//      int64 milliseconds, content length int32 and that many bytes (none for 0 or less).
//   3, 4, 5  favoriteID.
//   6  favoriteID, messageID.
//   7  favoriteID, count int32 and the messageDelIDs.
void MISUserFavoriteProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    operaType = packet.readByte();
    switch (static_cast<MISFavoriteOperaType>(operaType)) {
    case MISFavoriteOperaType::Check: {
        const int32_t folders = packet.readInt();
        for (int32_t i = 0; i < folders; ++i) {
            const int64_t id = packet.readLong();
            favoriteIDs.push_back(id);
            messageIDs.emplace_back();
            readFavoriteIds(packet, messageIDs.back());
        }
        break;
    }
    case MISFavoriteOperaType::Fetch: {
        const int32_t folders = packet.readInt();
        for (int32_t i = 0; i < folders; ++i) {
            const int64_t id = packet.readLong();
            std::string name = packet.readUTF8StringOrEmpty();
            const int8_t preset = packet.readByte();
            const int32_t messages = packet.readInt();
            favoriteIDs.push_back(id);
            favoriteNames.push_back(std::move(name));
            favoritePreset.push_back(preset);
            messageIDs.emplace_back();
            messageUserIdentitys.emplace_back();
            contactUserIDs.emplace_back();
            contactUserAvatarURLs.emplace_back();
            contactUserAlias.emplace_back();
            types.emplace_back();
            contentLengths.emplace_back();
            dateTimes.emplace_back();
            contents.emplace_back();
            for (int32_t j = 0; j < messages; ++j) {
                const int64_t messageId = packet.readLong();
                const int8_t identity = packet.readByte();
                const int64_t contactId = packet.readLong();
                std::string avatar = packet.readUTF8StringOrEmpty();
                std::string alias = packet.readUTF8StringOrEmpty();
                const int8_t type = packet.readByte();
                const int32_t voiceLength = packet.readInt();
                const platform::Date time = Utils::dateFromMS(packet.readLong());
                const int32_t length = packet.readInt();
                std::vector<uint8_t> content = length > 0 ? packet.readData(length) : std::vector<uint8_t>{};
                messageIDs.back().push_back(messageId);
                messageUserIdentitys.back().push_back(identity);
                contactUserIDs.back().push_back(contactId);
                contactUserAvatarURLs.back().push_back(std::move(avatar));
                contactUserAlias.back().push_back(std::move(alias));
                types.back().push_back(type);
                contentLengths.back().push_back(voiceLength);
                dateTimes.back().push_back(time);
                contents.back().push_back(std::move(content));
            }
        }
        break;
    }
    case MISFavoriteOperaType::AddFolder:
    case MISFavoriteOperaType::RenameFolder:
    case MISFavoriteOperaType::DeleteFolder: favoriteID = packet.readLong(); break;
    case MISFavoriteOperaType::AddMessage:
        favoriteID = packet.readLong();
        messageID = packet.readLong();
        break;
    case MISFavoriteOperaType::RemoveMessages:
        favoriteID = packet.readLong();
        readFavoriteIds(packet, messageDelIDs);
        break;
    default: break; // 8 and unknown types carry nothing more
    }
}

std::string MISUserFavoriteProtocol::answerName() const {
    const std::string operation = std::to_string(operaType);
    switch (static_cast<MISFavoriteOperaType>(operaType)) {
    case MISFavoriteOperaType::RenameFolder:
    case MISFavoriteOperaType::DeleteFolder: return operation + ":" + std::to_string(favoriteID);
    case MISFavoriteOperaType::AddMessage:
        return operation + ":" + std::to_string(favoriteID) + ":" + std::to_string(messageID);
    case MISFavoriteOperaType::RemoveMessages: {
        std::string name = operation + ":" + std::to_string(favoriteID) + ":";
        for (int64_t id : messageDelIDs) name += std::to_string(id) + ",";
        return name;
    }
    default: return operation;
    }
}
