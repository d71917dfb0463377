#pragma once
// The shared list of cloud chat-history sessions of the signed-in user.
#include <memory>

class MISSyncSessionManager {
public:
    static std::shared_ptr<MISSyncSessionManager> instance();
    virtual ~MISSyncSessionManager() = default;

    // Empties the session list and sets the sync index to 0.
    virtual void logout();
};
