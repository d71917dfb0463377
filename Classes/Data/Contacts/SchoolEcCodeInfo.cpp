#include "Data/Contacts/SchoolEcCodeInfo.h"

#include <cstdio>

std::string SchoolEcCodeInfo::description() const {
    char head[48];
    std::snprintf(head, sizeof head, "<SchoolEcCodeInfo: %p>", static_cast<const void*>(this));
    return head + (" schoolname: " + schoolname) + ", ecCode: " + ecCode;
}
