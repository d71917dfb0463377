#pragma once
// A teacher of the contact book (kind 1).
#include "Data/Contacts/MISContactUser.h"

#include <memory>
#include <string>
#include <vector>

class MISContactTeacher : public MISContactUser {
public:
    static std::shared_ptr<MISContactTeacher> create() { return std::make_shared<MISContactTeacher>(); }

    bool isVisiable = false;
    std::string honor;
    std::vector<std::string> classInfo; // names of the classes taught
};
