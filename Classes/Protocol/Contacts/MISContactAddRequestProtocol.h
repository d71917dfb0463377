#pragma once
// Contact request 0x1209 with reply 0x1210: asks a user, by user id, to become a
// contact, with a greeting text. The reply carries nothing after its result code;
// the new contact comes later through synchronisation.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISContactAddRequestProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactAddRequestProtocol> create() {
        return std::make_shared<MISContactAddRequestProtocol>();
    }

    // The user id of the person asked.
    int64_t guest = 0;
    std::string verifyStr;

    // guest int64, verifyStr string.
    void clientPackImpl(MISMessagePacket& packet) override;
};
