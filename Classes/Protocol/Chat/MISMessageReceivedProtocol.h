#pragma once
// A received-report body kept from an older protocol; nothing sends or handles it.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISMessageReceivedProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISMessageReceivedProtocol> create() {
        return std::make_shared<MISMessageReceivedProtocol>();
    }

    int64_t terminateID = 0;

    // terminateID int64, both ways.
    void clientPackImpl(MISMessagePacket& packet) override;
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
