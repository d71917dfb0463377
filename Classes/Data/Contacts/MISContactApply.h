#pragma once
// The contacts tab's row of the new contacts (the add requests).
#include "Data/Contacts/MISContactBase.h"

#include <memory>
#include <string>

class MISContactApply : public MISContactBase {
public:
    static std::shared_ptr<MISContactApply> create() { return std::make_shared<MISContactApply>(); }

    std::string name;
    std::string avatarUrl;

    // The row's `name`.
    std::optional<std::string> displayName() const override;
};
