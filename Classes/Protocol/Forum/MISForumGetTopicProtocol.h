#pragma once
// Topics by id 0x4121 and its reply 0x4122: the full topics with their pictures and
// comments.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MISComment;
class MISForumTopic;

class MISForumGetTopicProtocol : public MISProtocol {
public:
    // The id count travels as one signed byte.
    static constexpr size_t kMaxTopicIds = 127;

    static std::shared_ptr<MISForumGetTopicProtocol> create() { return std::make_shared<MISForumGetTopicProtocol>(); }

    // ---- request ----
    std::vector<int64_t> topicIds;
    int8_t mode = 0; // left 0 by the requesters; read back from the reply

    // ---- reply: full topics; set only for a count of 1 or more ----
    std::optional<std::vector<std::shared_ptr<MISForumTopic>>> topics;

    // id count int8; only when it is above 0: mode int8, then the ids int64. Ids past
    // the 127th are not sent (a feed reply never names more).
    void clientPackImpl(MISMessagePacket& packet) override;
    // topic count int8; only when it is above 0: mode int8, then the full topics.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    std::shared_ptr<MISForumTopic> topicUnPack(MISMessagePacket& packet);
    std::shared_ptr<MISComment> commentUnPack(MISMessagePacket& packet);
};
