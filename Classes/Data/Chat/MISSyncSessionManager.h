#pragma once
// The shared list of cloud chat-history sessions of the signed-in user.
#include <cstdint>
#include <memory>
#include <vector>

class MISTopic;
class SessionInfo;

class MISSyncSessionManager {
public:
    static std::shared_ptr<MISSyncSessionManager> instance();
    virtual ~MISSyncSessionManager() = default;

    std::vector<std::shared_ptr<SessionInfo>> sessions;
    // The session whose history is being fetched.
    int64_t syncIndex = 0;

    // When `sessions` is empty, replaces it by the stored list; otherwise keeps it.
    virtual void loadSessions();
    // Empties the session list and sets the sync index to 0.
    virtual void logout();
    // The stored session linked to the conversation (by its id), with the
    // conversation's contact ids as receiverIds; nullptr when none is stored.
    virtual std::shared_ptr<SessionInfo> getSessionByTopic(const std::shared_ptr<MISTopic>& topic);
};
