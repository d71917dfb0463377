#pragma once
// Push 0x2103: chat messages the server delivers as they arrive.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISMessage;

class MISPushMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISPushMessageProtocol> create() { return std::make_shared<MISPushMessageProtocol>(); }

    // The receiving user.
    int64_t receiver = 0;
    // Empty when the count is 0 or less, or when the batch is cut short.
    std::vector<std::shared_ptr<MISMessage>> messages;

    // receiver int64, count int8, that many chat message records.
    void clientUnpackImpl(MISMessagePacket& packet) override;

    // A count int8 and that many chat message records. A count of 0 or less (0x80 to
    // 0xFF included) gives none; where the packet ends before the last record this
    // throws MISData::RangeError, so a caller keeps a list only when it is whole.
    static std::vector<std::shared_ptr<MISMessage>> readMessages(MISMessagePacket& packet);
};
