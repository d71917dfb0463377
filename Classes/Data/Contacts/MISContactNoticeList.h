#pragma once
// The contacts tab's row of the group notices. Like every group it shows its
// `groupName`; `name` does not reach the display name.
#include "Data/Contacts/MISContactGroupCustom.h"

#include <memory>
#include <string>

class MISContactNoticeList : public MISContactGroupCustom {
public:
    static std::shared_ptr<MISContactNoticeList> create() { return std::make_shared<MISContactNoticeList>(); }

    std::string name;
};
