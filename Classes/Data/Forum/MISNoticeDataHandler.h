#pragma once
// The handler of forum notifications and their unread counts.
#include <memory>

class MISNoticeDataHandler {
public:
    static std::shared_ptr<MISNoticeDataHandler> handler();
    virtual ~MISNoticeDataHandler() = default;

    // Clears both notice lists and sets the three unread counts to 0.
    virtual void logout();
};
