#pragma once
// The alias change of a contact, 0x1245 with reply 0x1246: the contact by its
// relation id and the new alias. The chat data handler reads the decoded reply to
// retitle the contact's conversation.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISContactAliasModifyProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactAliasModifyProtocol> create() {
        return std::make_shared<MISContactAliasModifyProtocol>();
    }

    // The relation id of the contact.
    int64_t contactId = 0;
    // Empty when unset: written as a string of length 0.
    std::string alias;

    // contactId int64, alias string.
    void clientPackImpl(MISMessagePacket& packet) override;
    // A leading string the app has no use for (skipped), contactId int64, alias string.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
