#pragma once
// One class of the teacher's class phone books.
#include <cstdint>
#include <memory>
#include <string>

class MISClassInfo {
public:
    static std::shared_ptr<MISClassInfo> create() { return std::make_shared<MISClassInfo>(); }

    int64_t classId = 0;
    std::string className;
};
