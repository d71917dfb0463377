#pragma once
// A saved message: the copy of a chat message kept in one or more favourites
// folders, keyed by the chat message's server id.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MISFavoriteMessage {
public:
    static std::shared_ptr<MISFavoriteMessage> create() { return std::make_shared<MISFavoriteMessage>(); }

    // The chat message's server id (mOriginateMessageID).
    int64_t favoriteMsgId = 0;
    // 0 the teacher's own message, 1 a message of the other party.
    int8_t favoriteMsgUserIdentity = 0;
    // The other party: the sender of a received message, the only receiver of an own
    // one; 0 for an own message to several receivers.
    int64_t favoriteMsgContactId = 0;
    std::string favoriteMsgContactAvatar;
    std::string favoriteMsgContactAlas;
    // The chat content type (MISMessageContentType).
    int16_t favoriteMsgContentType = 0;
    // The text, the media file name, or the text of a news item.
    std::string favoriteMsgContent;
    std::optional<platform::Date> favoriteMsgTime;
    // Voice length in seconds.
    int32_t favoriteMsgLength = 0;
};
