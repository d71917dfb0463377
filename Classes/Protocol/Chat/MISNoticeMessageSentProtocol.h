#pragma once
// Push 0x2105: a receiver's copy of a sent chat message reached the receiver's device.
#include "Platform/Clock.h"
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>

class MISNoticeMessageSentProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISNoticeMessageSentProtocol> create() {
        return std::make_shared<MISNoticeMessageSentProtocol>();
    }

    // The server id of the receiver's copy (from an earlier acknowledgement).
    int64_t terminateID = 0;
    // In whole seconds; not used further.
    std::optional<platform::Date> sendTime;

    // terminateID int64, send time int64 ms.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
