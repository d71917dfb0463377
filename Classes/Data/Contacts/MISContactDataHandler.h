#pragma once
// The single in-memory holder of the signed-in user's contacts, classes and groups.
#include <memory>

class MISContactDataHandler {
public:
    static std::shared_ptr<MISContactDataHandler> handler();
    virtual ~MISContactDataHandler() = default;

    // Drops the caches and lists of contacts, classes, groups, public accounts and contact requests, the new-request count, the current contact and the contact name.
    virtual void logout();
};
