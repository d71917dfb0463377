#pragma once
// A remembered sign-in of this device, kept in "userLogin.sqlite": written after
// each successful sign-in (the password is never filled) and read back at start.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MISLoginUserInfo {
public:
    static std::shared_ptr<MISLoginUserInfo> create() { return std::make_shared<MISLoginUserInfo>(); }

    std::string phoneNumber;
    std::string password;
    int64_t userId = 0;
    int8_t role = 0; // 1 teacher, 2 parent, 3 student
    std::optional<platform::Date> lastLoginDate;

    // Debugging text: the class, the object's address and every field.
    std::string description() const;
};
