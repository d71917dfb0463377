/*
 * Renders one phone-book entry as debugging text. An invitation day read as NULL prints as (null),
 * while the empty text of an entry never invited prints as nothing.
 */
#include "Data/Contacts/MISPhoneBookContact.h"

#include <cstdio>

std::string MISPhoneBookContact::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<MISPhoneBookContact: " + std::string(address) + "> classId: " + std::to_string(classId) +
           ", userId: " + std::to_string(userId) + ", username: " + username + ", mobile: " + mobile +
           ", flag: " + std::to_string(flag) + ", pinyin: " + pinyin + ", thumb: " + thumb +
           ", inviteTime: " + inviteTime.value_or("(null)");
}
