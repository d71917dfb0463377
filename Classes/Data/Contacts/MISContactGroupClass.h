#pragma once
// A class of the signed-in teacher (`groupType` 0).
#include "Data/Contacts/MISContactGroup.h"

#include <memory>

class MISContactGroupClass : public MISContactGroup {
public:
    static std::shared_ptr<MISContactGroupClass> create() { return std::make_shared<MISContactGroupClass>(); }
    MISContactGroupClass() { groupType = static_cast<int32_t>(MISContactGroupType::Class); }
};
