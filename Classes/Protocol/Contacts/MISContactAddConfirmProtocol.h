#pragma once
// Acceptance 0x1213 of a received contact request, by the request's relation id;
// the reply 0x1214 carries nothing after its result code.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISContactAddConfirmProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactAddConfirmProtocol> create() {
        return std::make_shared<MISContactAddConfirmProtocol>();
    }

    // The relation id of the request.
    int64_t contactId = 0;

    // contactId int64.
    void clientPackImpl(MISMessagePacket& packet) override;
};
