/*
 * Selecting a group writes through to person objects that other groups may share, so their checks
 * change there too.
 */
#include "Data/Contacts/MISContactGroup.h"

#include "Data/Contacts/MISContactUser.h"

void MISContactGroup::setGroupState(uint64_t state) {
    groupState_ = state;
    if (state != 3 && state != 1)
        return;
    for (const auto &user : users)
        if (user)
            user->checked = state == 3;
}

std::optional<std::string> MISContactGroup::displayName() const { return groupName; }
