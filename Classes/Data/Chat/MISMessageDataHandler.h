#pragma once
// The chat data handler: the conversations, the pinned ones and the message cache of the signed-in user.
#include <memory>

class MISMessage;

class MISMessageDataHandler {
public:
    static std::shared_ptr<MISMessageDataHandler> handler();
    virtual ~MISMessageDataHandler() = default;

    // Drops the conversation list, the pinned conversations and the message cache.
    virtual void logout();

    // Files a received message (pushed or pulled) from a known contact into the
    // sender's one-contact conversation, stores it and announces it.
    virtual void processReceiverMessage(const std::shared_ptr<MISMessage>& message);
};
