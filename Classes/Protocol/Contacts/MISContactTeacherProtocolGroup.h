#pragma once
// A custom group of the teacher-side contact list, with its members' user ids.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISContactTeacherProtocolGroup {
public:
    static std::shared_ptr<MISContactTeacherProtocolGroup> create() {
        return std::make_shared<MISContactTeacherProtocolGroup>();
    }

    int64_t groupID = 0;
    int8_t groupType = 0; // read, not used
    std::string groupName;
    // The members' user ids in wire order; unset when the member count is 0 or less.
    std::optional<std::vector<int64_t>> groupUserIDs;
};
