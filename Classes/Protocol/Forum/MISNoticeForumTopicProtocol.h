#pragma once
// Topic notice push 0x4128: a new topic in one of the user's forums.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISNoticeForumTopicProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISNoticeForumTopicProtocol> create() {
        return std::make_shared<MISNoticeForumTopicProtocol>();
    }

    int64_t forumID = 0;
    int64_t topicID = 0;

    // forumID int64, topicID int64.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
