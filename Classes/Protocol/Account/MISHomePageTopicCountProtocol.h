#pragma once
// Topic count 0x1259 and its reply 0x1260: how many forum topics a user has.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISHomePageTopicCountProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISHomePageTopicCountProtocol> create() {
        return std::make_shared<MISHomePageTopicCountProtocol>();
    }

    // The user asked about (request), and the user the reply is about.
    int64_t userId = 0;
    // ---- reply ----
    int32_t topicCount = 0;

    // userId int64.
    void clientPackImpl(MISMessagePacket& packet) override;
    // userId int64, topicCount int32.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // What a reply says of the request it answers: the user counted.
    std::string answerName() const { return std::to_string(userId); }
};
