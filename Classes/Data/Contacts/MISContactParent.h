#pragma once
// A parent of the contact book (kind 2), carrying the child's data.
#include "Data/Contacts/MISContactUser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISContactParent : public MISContactUser {
public:
    static std::shared_ptr<MISContactParent> create() { return std::make_shared<MISContactParent>(); }

    bool isVisiable = false;
    int64_t childId = 0;
    std::string childAvatarAdress;
    std::string childName;
    int8_t childSex = 0;
    std::string childBirthday;
    std::vector<std::string> childClassInfo; // names of the child's classes
};
