#pragma once
// New comment 0x4107 and its reply 0x4108: a comment on a topic, or an answer to one
// of its comments.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISForumPublishCommentProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISForumPublishCommentProtocol> create() {
        return std::make_shared<MISForumPublishCommentProtocol>();
    }

    // ---- request ----
    int64_t forumId = 0;
    int64_t topicId = 0;
    // Request: 0 for a comment on the topic itself, else the comment answered.
    // Reply: the id the server gave the new comment.
    int64_t commentId = 0;
    std::string text;

    // forumId, topicId, commentId (int64), text string.
    void clientPackImpl(MISMessagePacket& packet) override;
    // commentId int64.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
