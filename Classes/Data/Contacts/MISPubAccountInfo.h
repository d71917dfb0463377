#pragma once
// One public account found by a search; the public-account screens turn it into
// a contact.
#include <cstdint>
#include <memory>
#include <string>

class MISPubAccountInfo {
public:
    static std::shared_ptr<MISPubAccountInfo> create() { return std::make_shared<MISPubAccountInfo>(); }

    int64_t pubAccount = 0; // the account id
    std::string avatarURL;
    std::string phoneNumber;
    std::string userName;
    int32_t role = 0;
    std::string signature;
    bool bExist = false; // the user already follows the account

    // Debugging text: the class, the object's address and every field.
    std::string description() const;
};
