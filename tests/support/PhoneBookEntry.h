/*
 * Builds a contact in memory in which only id, day and mobile vary, the rest being fixed or
 * derived from the id.
 */
#pragma once
// A phone-book entry with every field filled, `day` its invitation day.
#include "Data/Contacts/MISPhoneBookContact.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace testsupport {

inline std::shared_ptr<MISPhoneBookContact> phoneBookEntry(int64_t userId, std::optional<std::string> day,
                                                           std::string mobile) {
    auto e = MISPhoneBookContact::create();
    e->userId = userId;
    e->username = "人" + std::to_string(userId);
    e->mobile = std::move(mobile);
    e->flag = 1;
    e->pinyin = "ren";
    e->thumb = "http://a/t.jpg";
    // A day of nullopt is handed on as it is, with no default put in its place.
    e->inviteTime = std::move(day);
    e->role = 2;
    return e;
}

} // namespace testsupport
