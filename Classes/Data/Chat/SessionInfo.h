#pragma once
// One session of the cloud chat history: a person, a class or a group whose
// messages the server keeps, and the conversation it is linked to here.
#include <cstdint>
#include <memory>
#include <vector>

class SessionInfo {
public:
    static std::shared_ptr<SessionInfo> create() { return std::make_shared<SessionInfo>(); }

    // The signed-in user when the record was made.
    int64_t userId = 0;
    // The position in the server's list of its kind, from 0: the session's key towards
    // the server, which the store and the history request keep as 32 bits.
    int64_t sessionIndex = 0;
    // MISSyncSessionType: 0 person, 1 class, 2 group.
    int8_t sessionType = 0;
    // The linked conversation; -1 until one is linked.
    int64_t topicId = -1;
    // The ids the server listed for the session (a person session's partners; a class
    // or group session's own id first); never stored.
    std::vector<int64_t> receiverIds;
};

// `sessionType` codes, as the server sends them.
enum class MISSyncSessionType : int8_t { Person = 0, Class = 1, Group = 2 };
