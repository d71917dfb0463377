#pragma once
// The school-notice data handler: the notice recipient tree and the received notices, homeworks and evaluations.
#include <memory>

class MISMasterNoticeHandler {
public:
    static std::shared_ptr<MISMasterNoticeHandler> handler();
    virtual ~MISMasterNoticeHandler() = default;

    // Empties the recipient tree and the received lists with their counts and deletes the notice-contacts and received-notice tables; runs while the user database is still open.
    virtual void logout();
    // Asks the notice-contacts server for the recipient tree of the current identity.
    virtual void getNoticeContacts();
    // Asks for the received notices, homeworks and evaluations of the current identity.
    virtual void fetchReceivedNHEDMessages();
};
