#pragma once
// A change of a parent's relation to a child. No command code is tied to this body
// and the app never sends it; it is kept with its layout.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISParentInfoModifySubmitProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISParentInfoModifySubmitProtocol> create() {
        return std::make_shared<MISParentInfoModifySubmitProtocol>();
    }

    int8_t type = 0;
    int32_t relation = 0;

    // type int8, relation int32.
    void clientPackImpl(MISMessagePacket& packet) override;
};
