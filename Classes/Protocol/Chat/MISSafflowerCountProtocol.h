#pragma once
// The number of red flowers a parent was awarded, 0x210B with reply 0x210C.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISSafflowerCountProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISSafflowerCountProtocol> create() { return std::make_shared<MISSafflowerCountProtocol>(); }

    // The parent's user id.
    int64_t parentID = 0;
    int32_t totalCount = 0;

    // parentID int64.
    void clientPackImpl(MISMessagePacket& packet) override;
    // totalCount int32.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
