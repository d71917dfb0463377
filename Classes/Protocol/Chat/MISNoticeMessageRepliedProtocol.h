#pragma once
// The body of push 0x2118 (a receiver replied to a message). The session announces
// the push without reading it; this is its form.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISNoticeMessageRepliedProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISNoticeMessageRepliedProtocol> create() {
        return std::make_shared<MISNoticeMessageRepliedProtocol>();
    }

    int64_t messageID = 0;
    // Empty when the flag says there is none.
    std::string content;

    // messageID int64, a flag int8, and the content as a string only when the flag is
    // greater than 0.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
