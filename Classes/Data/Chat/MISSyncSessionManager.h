#pragma once
// The shared list of cloud chat-history sessions of the signed-in user: filled at
// sign-in from the store or, on a device that holds none, from the server's list;
// kept until sign-out. A session's receiverIds live only here, never in the store.
#include <cstdint>
#include <memory>
#include <vector>

class MISTopic;
class SessionInfo;

class MISSyncSessionManager {
public:
    static std::shared_ptr<MISSyncSessionManager> instance();
    virtual ~MISSyncSessionManager() = default;

    // In the order the server listed them: every person session, then every class
    // session, then every group session.
    std::vector<std::shared_ptr<SessionInfo>> sessions;
    // The position in `sessions` of the session whose history is being fetched.
    int64_t syncIndex = 0;

    // When `sessions` is empty, replaces it by the stored list (each with the
    // signed-in user's id); otherwise keeps it and reads nothing.
    virtual void loadSessions();
    // Replaces every stored session by the held ones, in one transaction.
    void saveData();
    // Writes the session's topicId to its stored row, found by index and type.
    void updateTopicId(const std::shared_ptr<SessionInfo>& session);
    // Empties the session list and sets the sync index to 0.
    virtual void logout();
    // The sessions linked to that conversation, held and stored, are linked to none
    // (0) from now on: the conversation is gone, and a later one that gets its id must
    // not page through its history.
    void unlinkTopic(int64_t topicId);
    // The stored session linked to the conversation (by its id), with the
    // conversation's contact ids as receiverIds. nullptr for none, and for a
    // conversation that is not stored (an id below 1): sessions not yet linked to any
    // conversation hold -1, and those that never will hold 0.
    virtual std::shared_ptr<SessionInfo> getSessionByTopic(const std::shared_ptr<MISTopic>& topic);
    // Appends the session when one is given.
    void addSession(const std::shared_ptr<SessionInfo>& session);
    // Changes nothing: a held session is changed in place and written by updateTopicId.
    void updateSession(const std::shared_ptr<SessionInfo>& session);
};
