/*
 * Formats the number fields into a fixed buffer and appends the texts afterwards, so a long
 * signature or URL is not cut at the buffer's size.
 */
#include "Data/Contacts/MISPubAccountInfo.h"

#include <cstdio>

std::string MISPubAccountInfo::description() const {
    char head[128];
    std::snprintf(head, sizeof head, "<MISPubAccountInfo: %p> pubAccount: %lld, role: %d, bExist: %d",
                  static_cast<const void*>(this), static_cast<long long>(pubAccount), static_cast<int>(role),
                  bExist ? 1 : 0);
    return head + (", userName: " + userName) + ", phoneNumber: " + phoneNumber + ", avatarURL: " + avatarURL +
           ", signature: " + signature;
}
