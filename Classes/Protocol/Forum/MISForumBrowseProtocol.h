#pragma once
// Forum feed 0x4103 and its reply 0x4104: which topics of one forum, newer or older
// than a boundary topic, are new, changed or deleted.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MISComment;
class MISForumTopic;

class MISForumBrowseProtocol : public MISProtocol {
public:
    // `mode` values.
    static constexpr int8_t kRefresh = 1;  // topics newer than `topicId`
    static constexpr int8_t kLoadMore = 2; // topics older than `topicId`

    static std::shared_ptr<MISForumBrowseProtocol> create() { return std::make_shared<MISForumBrowseProtocol>(); }

    // ---- request ----
    int64_t forumId = 0;
    int8_t mode = 0; // also read back from the reply
    int64_t topicId = 0;

    // ---- reply: change records (ids and `oper`); set only for a count of 1 or more ----
    std::optional<std::vector<std::shared_ptr<MISForumTopic>>> topics;

    // forumId int64, mode int8, topicId int64.
    void clientPackImpl(MISMessagePacket& packet) override;
    // mode int8, topic count int8, that many change records.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // One change record of a topic, and of a comment.
    std::shared_ptr<MISForumTopic> topicUnPack(MISMessagePacket& packet);
    std::shared_ptr<MISComment> commentUnPack(MISMessagePacket& packet);
};
