#pragma once
// A group send body kept from an older protocol. Nothing uses it: it writes and
// reads nothing.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class MISSendGroupMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISSendGroupMessageProtocol> create() {
        return std::make_shared<MISSendGroupMessageProtocol>();
    }

    std::map<int64_t, int64_t> sessionFeedback;
    int8_t groupType = 0;
    std::vector<int64_t> classIds;
    std::vector<int64_t> groupIds;
    int8_t type = 0;
    std::string filename;
    std::string content;
    std::vector<int64_t> clentMessageIds;
};
