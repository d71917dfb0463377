#pragma once
// The acknowledgement 0x1205: the ids of the contact records the app has taken over
// from a contact list or push, so that the server hands them over no more. Its reply
// 0x1206 is not read.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISContactSignProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactSignProtocol> create() { return std::make_shared<MISContactSignProtocol>(); }

    // Public-account ids and relation ids, as the contact data handler returns them.
    std::vector<int64_t> contactIds;

    // count int32, then each id as int64, in order.
    void clientPackImpl(MISMessagePacket& packet) override;
};
