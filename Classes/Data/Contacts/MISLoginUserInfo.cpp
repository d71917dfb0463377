/*
 * Renders a remembered sign-in as one line of debugging text, with "(null)" for an unset date.
 */
#include "Data/Contacts/MISLoginUserInfo.h"

#include <cstdio>

std::string MISLoginUserInfo::description() const {
    char head[96];
    std::snprintf(head, sizeof head, "<MISLoginUserInfo: %p> userId: %lld, role: %d, lastLoginDate: ",
                  static_cast<const void*>(this), static_cast<long long>(userId), static_cast<int>(role));
    std::string date = "(null)";
    if (lastLoginDate) {
        char seconds[48];
        // Seconds since 1970 with three decimals: half a second after the epoch prints as 0.500.
        std::snprintf(seconds, sizeof seconds, "%.3f", lastLoginDate->timeIntervalSince1970());
        date = seconds;
    }
    return head + date + ", phoneNumber: " + phoneNumber + ", password: " + password;
}
