#pragma once
// A public account of the contact book (kind 4).
#include "Data/Contacts/MISContactUser.h"

#include <memory>

class MISContactPublic : public MISContactUser {
public:
    static std::shared_ptr<MISContactPublic> create() { return std::make_shared<MISContactPublic>(); }

    bool isVisiable = false;
    bool bExist = false; // the signed-in user already follows the account

    // Always the account's name: an alias never shows for a public account.
    std::optional<std::string> displayName() const override;
};
