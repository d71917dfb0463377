#pragma once
// Quick reply 0x2116 to a received chat message, and its reply 0x2117.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISReplyMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISReplyMessageProtocol> create() { return std::make_shared<MISReplyMessageProtocol>(); }

    // The server id of the message answered (request and reply).
    int64_t messageID = 0;
    // The reply text.
    std::string content;

    // messageID int64; one byte: the content's length in UTF-16 units modulo 256
    // (0 for no content); then the content as a string when there is one.
    void clientPackImpl(MISMessagePacket& packet) override;
    // messageID int64.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
