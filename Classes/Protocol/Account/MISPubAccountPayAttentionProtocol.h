#pragma once
// Follow 0x1279: follows a public account. The reply 0x127A carries only its result code.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISPubAccountPayAttentionProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISPubAccountPayAttentionProtocol> create() {
        return std::make_shared<MISPubAccountPayAttentionProtocol>();
    }

    // The public account's id.
    int64_t guest = 0;

    // guest int64.
    void clientPackImpl(MISMessagePacket& packet) override;
};
