#pragma once
// Push 0x2107 from the server (the same code as the pull request): chat contexts
// that tell the message tab to refresh its list.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISChatMessageContext;

class MISPushChatMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISPushChatMessageProtocol> create() { return std::make_shared<MISPushChatMessageProtocol>(); }

    int64_t receiver = 0;
    // Empty when the count is 0 or less, or when the list is cut short.
    std::vector<std::shared_ptr<MISChatMessageContext>> messages;

    // receiver int64, count int8, that many contexts.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
