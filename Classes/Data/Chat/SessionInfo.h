#pragma once
// One session of the cloud chat history: a person, a class or a group whose
// messages the server keeps, and the conversation it is linked to here.
#include <cstdint>
#include <memory>
#include <vector>

class SessionInfo {
public:
    static std::shared_ptr<SessionInfo> create() { return std::make_shared<SessionInfo>(); }

    // 0 person, 1 class, 2 group.
    int8_t sessionType = 0;
    int64_t userId = 0;
    // The position in the server's list of its kind, from 0.
    int64_t sessionIndex = 0;
    // The linked conversation; -1 until one is linked.
    int64_t topicId = -1;
    // The conversation's contact ids; never stored.
    std::vector<int64_t> receiverIds;
};
