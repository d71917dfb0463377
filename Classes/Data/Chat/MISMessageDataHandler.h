#pragma once
// The chat data handler: the conversations, the pinned ones and the message cache of the signed-in user.
#include <memory>

class MISMessageDataHandler {
public:
    static std::shared_ptr<MISMessageDataHandler> handler();
    virtual ~MISMessageDataHandler() = default;

    // Drops the conversation list, the pinned conversations and the message cache.
    virtual void logout();
};
