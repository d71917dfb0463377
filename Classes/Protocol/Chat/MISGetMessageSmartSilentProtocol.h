#pragma once
// The reply to the smart-silent query 0x2122 (same code; the request has no body):
// whether parents' confirmation messages arrive without a sound.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISGetMessageSmartSilentProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISGetMessageSmartSilentProtocol> create() {
        return std::make_shared<MISGetMessageSmartSilentProtocol>();
    }

    // Non-zero: on.
    int8_t isSilent = 0;

    // isSilent int8.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
