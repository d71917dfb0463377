#pragma once
// The single in-memory holder of the signed-in user's contacts, classes and groups.
#include <memory>

class MISContactDataHandler {
public:
    static std::shared_ptr<MISContactDataHandler> handler();
    virtual ~MISContactDataHandler() = default;

    // True when the in-memory contact list holds at least one contact.
    virtual bool isAvailable() const;
    // Rebuilds the in-memory contacts from the store unless some are held already.
    virtual void loadContact();
    // Drops the caches and lists of contacts, classes, groups, public accounts and contact requests, the new-request count, the current contact and the contact name.
    virtual void logout();
};
