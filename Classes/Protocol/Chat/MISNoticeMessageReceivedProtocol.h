#pragma once
// Push 0x2109: the receiver has received its copy of a sent chat message.
#include "Platform/Clock.h"
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>

class MISNoticeMessageReceivedProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISNoticeMessageReceivedProtocol> create() {
        return std::make_shared<MISNoticeMessageReceivedProtocol>();
    }

    // The server id of the receiver's copy (from an earlier acknowledgement).
    int64_t terminateID = 0;
    // With its fraction of a second; not used further.
    std::optional<platform::Date> receiveTime;

    // terminateID int64, receive time int64 ms.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
