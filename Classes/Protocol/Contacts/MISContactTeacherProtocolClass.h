#pragma once
// A class of the teacher-side contact list, with its members' user ids.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISContactTeacherProtocolClass {
public:
    static std::shared_ptr<MISContactTeacherProtocolClass> create() {
        return std::make_shared<MISContactTeacherProtocolClass>();
    }

    int64_t classID = 0;
    int8_t classType = 0; // read, not used
    std::string className;
    // The members' user ids in wire order; unset when the member count is 0 or less.
    std::optional<std::vector<int64_t>> classUserIDs;
};
