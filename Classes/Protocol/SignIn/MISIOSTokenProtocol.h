#pragma once
// Push token 0x1257: hands this device's push token to the server, or an empty one
// so that the server forgets it. No reply is handled.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISIOSTokenProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISIOSTokenProtocol> create() { return std::make_shared<MISIOSTokenProtocol>(); }

    int64_t userId = 0;
    // Base64 of the token's bytes; empty to clear it.
    std::string token;

    // userId int64, token string.
    void clientPackImpl(MISMessagePacket& packet) override;
};
