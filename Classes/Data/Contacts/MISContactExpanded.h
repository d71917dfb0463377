#pragma once
// The contacts tab's row of the parents of one child, opened and closed as one.
// It has no display name of its own.
#include "Data/Contacts/MISContactBase.h"

#include <memory>
#include <vector>

class MISContactParent;

class MISContactExpanded : public MISContactBase {
public:
    static std::shared_ptr<MISContactExpanded> create() { return std::make_shared<MISContactExpanded>(); }

    bool isExpand = false;
    std::vector<std::shared_ptr<MISContactParent>> users;
};
