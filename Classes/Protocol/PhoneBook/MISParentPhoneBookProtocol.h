#pragma once
// The parent class phone book, 0x5101 (no body) with reply 0x5102.
#include "Protocol/MISProtocol.h"

#include <memory>
#include <vector>

class MISPhoneBookContact;

class MISParentPhoneBookProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISParentPhoneBookProtocol> create() {
        return std::make_shared<MISParentPhoneBookProtocol>();
    }

    // ---- reply: the entries with their roles, in wire order ----
    std::vector<std::shared_ptr<MISPhoneBookContact>> contacts;

    // int32 count, then the entries (with role).
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
