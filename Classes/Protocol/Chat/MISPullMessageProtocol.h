#pragma once
// Pull 0x2107 and its reply 0x2108: the chat messages that waited while the client
// was offline, up to `count` after the cursor, and how many still wait.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISMessage;

class MISPullMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISPullMessageProtocol> create() { return std::make_shared<MISPullMessageProtocol>(); }

    // ---- request ----
    // Messages asked for.
    int8_t count = 10;
    // The server id after which messages are wanted.
    int64_t receiverID = 0;

    // ---- reply ----
    // Messages still waiting after this batch.
    int32_t remain = 0;
    // Empty when the count is 0 or less, or when the batch is cut short (a `remain`
    // read before stays).
    std::vector<std::shared_ptr<MISMessage>> messages;

    // count int8, receiverID int64.
    void clientPackImpl(MISMessagePacket& packet) override;
    // remain int32, count int8, that many chat message records.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
