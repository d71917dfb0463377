#pragma once
// Unfollow 0x121A: stops following a public account. The reply 0x121B carries only
// its result code.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISPubAccountCancelAttentionProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISPubAccountCancelAttentionProtocol> create() {
        return std::make_shared<MISPubAccountCancelAttentionProtocol>();
    }

    // The public account's id.
    int64_t guest = 0;

    // guest int64.
    void clientPackImpl(MISMessagePacket& packet) override;
};
