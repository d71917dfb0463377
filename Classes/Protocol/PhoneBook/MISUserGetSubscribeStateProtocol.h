#pragma once
// Whether the user has subscribed to the phone-book service, 0x5107 with reply 0x5108.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISUserGetSubscribeStateProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISUserGetSubscribeStateProtocol> create() {
        return std::make_shared<MISUserGetSubscribeStateProtocol>();
    }

    // Always 1 when sent; the reply repeats it.
    int32_t synType = 0;
    // ---- reply ----
    // Not 0: subscribed.
    int32_t userStatus = 0;

    // synType int32.
    void clientPackImpl(MISMessagePacket& packet) override;
    // userStatus int32, synType int32.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
