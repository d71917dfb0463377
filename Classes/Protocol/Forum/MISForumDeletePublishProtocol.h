#pragma once
// Topic deletion 0x4111 and its reply 0x4112 (nothing after the result code).
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISForumDeletePublishProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISForumDeletePublishProtocol> create() {
        return std::make_shared<MISForumDeletePublishProtocol>();
    }

    int64_t topicId = 0;

    // topicId int64.
    void clientPackImpl(MISMessagePacket& packet) override;
};
