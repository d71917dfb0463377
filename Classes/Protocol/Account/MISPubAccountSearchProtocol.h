#pragma once
// Public-account search 0x1277 and its reply 0x1278: the public accounts whose
// name matches a text.
#include "Protocol/MISProtocol.h"

#include <memory>
#include <string>
#include <vector>

class MISPubAccountInfo;

class MISPubAccountSearchProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISPubAccountSearchProtocol> create() {
        return std::make_shared<MISPubAccountSearchProtocol>();
    }

    // ---- request ----
    std::string searchName;

    // ---- reply: in the reply's order; empty when the count is 0 or less ----
    std::vector<std::shared_ptr<MISPubAccountInfo>> pubAccounts;

    // searchName string.
    void clientPackImpl(MISMessagePacket& packet) override;
    // int32 count, then that many accounts; an account cut short is dropped.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
