#pragma once
// Homepage feed 0x4115 and its reply 0x4116: which topics of one user, in the given
// forums, newer or older than a boundary topic, are new, changed or deleted.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MISComment;
class MISForumTopic;

class MISForumHomepageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISForumHomepageProtocol> create() { return std::make_shared<MISForumHomepageProtocol>(); }

    // ---- request ----
    std::vector<int64_t> forumIds;
    int8_t mode = 0; // 1 refresh, 2 load more; also read back from the reply
    int64_t topicId = 0;
    int64_t userId = 0; // the page's owner

    // ---- reply: change records, as the feed's; set only for a count of 1 or more ----
    std::optional<std::vector<std::shared_ptr<MISForumTopic>>> topics;

    // forum count int32, the forum ids int64, mode int8, topicId int64, userId int64.
    void clientPackImpl(MISMessagePacket& packet) override;
    // mode int8, topic count int8, that many change records.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    std::shared_ptr<MISForumTopic> topicUnPack(MISMessagePacket& packet);
    std::shared_ptr<MISComment> commentUnPack(MISMessagePacket& packet);
};
