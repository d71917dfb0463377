#pragma once
// A custom group that the teacher made (`groupType` 1).
#include "Data/Contacts/MISContactGroup.h"

#include <memory>

class MISContactGroupCustom : public MISContactGroup {
public:
    static std::shared_ptr<MISContactGroupCustom> create() { return std::make_shared<MISContactGroupCustom>(); }
    MISContactGroupCustom() { groupType = static_cast<int32_t>(MISContactGroupType::Custom); }
};
