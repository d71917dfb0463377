#pragma once
// A comment on a forum topic, or a reply to another comment of it.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MISComment {
public:
    static std::shared_ptr<MISComment> create() { return std::make_shared<MISComment>(); }

    // The longest text and name a comment keeps, in UTF-16 units; longer ones keep
    // their start. The app sends comments of at most 250 units and names are a few;
    // the cut keeps a comment line's layout within what a screen can show.
    static constexpr size_t kMaxContentLength = 500;
    static constexpr size_t kMaxNameLength = 64;

    int64_t topicId = 0; // not on the wire: stamped when the topic is stored
    int64_t aId = 0;     // the comment id; 0 until the server has accepted the comment
    int64_t author = 0;
    std::string authorName;
    int64_t replyID = 0; // the comment answered; 0 for a comment on the topic itself
    int64_t replier = 0; // user id of the author answered
    std::string replyName;
    std::string content;
    std::optional<platform::Date> time;
    int8_t oper = 0; // change code of a browse reply: 1 new or changed, 2 deleted; 0 elsewhere

    // A new comment with every field but `oper`, which is 0: the screens build a reply
    // by copying the comment answered and overwriting text and authors.
    std::shared_ptr<MISComment> copy() const;
};
