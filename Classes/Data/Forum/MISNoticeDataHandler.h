#pragma once
// The handler of forum notifications and their unread counts.
#include <memory>

class MISNoticeDataHandler {
public:
    static std::shared_ptr<MISNoticeDataHandler> handler();
    virtual ~MISNoticeDataHandler() = default;

    // Re-reads the unread topic and comment notices and the three counts from the store.
    virtual void reloadData();
    // Clears both notice lists and sets the three unread counts to 0.
    virtual void logout();
};
