#pragma once
// Contact deletion 0x1239 with reply 0x1240: the contact by its relation id, which
// the reply repeats.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISContactCustomDeleteProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactCustomDeleteProtocol> create() {
        return std::make_shared<MISContactCustomDeleteProtocol>();
    }

    // The relation id of the contact.
    int64_t contactId = 0;

    // contactId int64, in both directions.
    void clientPackImpl(MISMessagePacket& packet) override;
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
