#pragma once
// The contacts tab's row of the public accounts. Like every group it shows its
// `groupName`; `name` does not reach the display name.
#include "Data/Contacts/MISContactGroupCustom.h"

#include <memory>
#include <string>

class MISContactPublicList : public MISContactGroupCustom {
public:
    static std::shared_ptr<MISContactPublicList> create() { return std::make_shared<MISContactPublicList>(); }

    std::string name;
};
