#pragma once
// 0x2124: the smart-silent switch the user set; the reply (same code) carries only
// its result code.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISSetMessageSmartSilentProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISSetMessageSmartSilentProtocol> create() {
        return std::make_shared<MISSetMessageSmartSilentProtocol>();
    }

    // 1 on, 0 off.
    int8_t isSilent = 0;

    // isSilent int8.
    void clientPackImpl(MISMessagePacket& packet) override;
};
