#pragma once
// Ad record 0x121C and its reply 0x121D: the ad the server keeps for a user.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISUserGetAdInfoProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISUserGetAdInfoProtocol> create() { return std::make_shared<MISUserGetAdInfoProtocol>(); }

    // ---- request ----
    int64_t userId = 0;

    // ---- reply, in wire order ----
    int32_t id = 0;
    std::string imageUrl;
    std::string url;
    // The low byte of the int32 on the wire.
    int8_t isOpen = 0;
    std::string title;

    void clientPackImpl(MISMessagePacket& packet) override;
    void clientUnpackImpl(MISMessagePacket& packet) override;

    // For logs: the object, its class, the two addresses, the flag and the title.
    std::string description() const;
};
