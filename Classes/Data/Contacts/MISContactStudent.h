#pragma once
// A student of the contact book (kind 3).
#include "Data/Contacts/MISContactUser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISContactStudent : public MISContactUser {
public:
    static std::shared_ptr<MISContactStudent> create() { return std::make_shared<MISContactStudent>(); }

    bool isVisiable = false;
    int64_t studentId = 0;
    std::string studentAvatarAdress;
    std::string studentName;
    int8_t studentSex = 0;
    std::string studentBirthday;
    std::vector<std::string> studentClassInfo; // names of the student's classes
    std::string honor;
};
