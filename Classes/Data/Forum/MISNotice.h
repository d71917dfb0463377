#pragma once
// A forum notice. A comment notice (somebody commented on or answered in a topic)
// fills every field but `type`; a topic notice (a new topic in a forum) only
// `forumID` and `topicID`.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MISNotice {
public:
    static std::shared_ptr<MISNotice> create() { return std::make_shared<MISNotice>(); }

    int64_t followerID = 0; // who commented
    std::string followerName;
    std::string followerAvatarURL;
    int64_t forumID = 0;
    int64_t topicID = 0;
    int8_t topicWithGfx = 0;  // non-zero: `topicContent` is the link of the topic's picture
    std::string topicContent; // the topic's text, or its picture's link
    int64_t commentID = 0;    // the comment answered
    int64_t commentAuthorID = 0;
    std::string commentAuthorName;
    int64_t replyID = 0; // the new comment: the key of a stored comment notice and of its acknowledgement
    std::string content; // the new comment's text
    std::optional<platform::Date> date; // whole seconds
    int8_t type = 0;
};
