// Contact synchronisation in MISMessageHandler: the contact list requests and their
// replies, the acknowledgements, the contact pushes and the full reload, manual or
// asked for by the server.
//
// How a list reply is applied depends on the request it answers and the session's
// flags: the manual reload's replaces the stored contacts and acknowledges nothing;
// otherwise a sign-in that reported pending changes (bSynSign) merges and
// acknowledges, and any other replaces; both then go on with the cloud-history step.
//
// A list cut short holds only the records before the cut. A replace would delete
// every stored contact, class and group and put back that part, so such a reply is
// stored not at all and ends as a failed one; a merge keeps (and acknowledges) what
// it read, and the server hands over the rest again, as it was not acknowledged.
#include "Protocol/MISMessageHandler.h"

#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Protocol/Contacts/MISContactParentProtocol.h"
#include "Protocol/Contacts/MISContactSignProtocol.h"
#include "Protocol/Contacts/MISContactStudentProtocol.h"
#include "Protocol/Contacts/MISContactTeacherProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISProtocol.h"
#include "Protocol/MISRequestWait.h"

namespace {

// The whole list; 1 asks for the changes since the last acknowledgement.
constexpr int8_t kSynAllContacts = 2;

// The body of a contact list request (0x1203, 0x1211, 0x1273): what to send, and
// whether it is the user's manual reload, or a reload of the contacts alone.
class ContactListRequest : public MISProtocol {
public:
    int8_t synType = 0;
    bool isPush = false;
    bool manual = false;
    bool contactsOnly = false;
    void clientPackImpl(MISMessagePacket& packet) override {
        packet.appendByte(synType);
        packet.appendByte(isPush ? 1 : 0);
    }
};

// Whether the reply in hand answers the manual reload; a reload of the contacts alone.
bool answersManualReload(const MISMessageHandler& session) {
    const auto* request = dynamic_cast<const ContactListRequest*>(session.answeredRequest().request.get());
    return request && request->manual;
}
bool answersContactsReload(const MISMessageHandler& session) {
    const auto* request = dynamic_cast<const ContactListRequest*>(session.answeredRequest().request.get());
    return request && request->contactsOnly;
}

template <class Body>
using Merge = std::optional<std::vector<int64_t>> (MISContactDataHandler::*)(const Body&, bool);
template <class Body>
using Replace = void (MISContactDataHandler::*)(const Body&);

// A contact list reply that stores nothing. A manual reload ends here, so the next
// reply is not taken for one; any other request goes on as a success would, so a
// sign-in never stays on the first-sync page.
void contactListFailed(MISMessageHandler& session) {
    if (answersManualReload(session)) {
        session.endManualContactSync();
    } else if (answersContactsReload(session)) {
        // The stored contacts stay; nothing else waits for them.
    } else {
        session.startSyncCloudMessage();
    }
}

// A contact list reply of any of the three forms.
template <class Body>
void applyContactList(MISMessageHandler& session, MISMessagePacket& packet, Merge<Body> merge, Replace<Body> replace) {
    if (MISMessageHandler::readResultCode(packet) != 0) return contactListFailed(session);
    auto body = Body::create();
    const bool whole = body->unpackFrom(packet);
    const bool manual = answersManualReload(session);
    const bool contactsOnly = answersContactsReload(session);
    const bool replaces = manual || contactsOnly || !session.bSynSign;
    if (!whole && replaces) return contactListFailed(session);
    auto contacts = MISContactDataHandler::handler();
    if (manual || contactsOnly) {
        ((*contacts).*replace)(*body);
        contacts->reloadContact();
        if (manual) session.endManualContactSync();
        return;
    }
    if (session.bSynSign) {
        const auto ids = ((*contacts).*merge)(*body, false);
        contacts->reloadContact();
        // Only what the store kept is acknowledged; the rest the server sends again.
        if (ids) session.synContact(*ids);
    } else {
        ((*contacts).*replace)(*body);
        contacts->reloadContact();
    }
    session.startSyncCloudMessage();
}

// A contact push of any of the three forms: merged with the push rule and
// acknowledged twice, whatever the flags say: with its ids when the store kept it
// whole, then bodiless. A push the store did not keep goes without the first, so the
// server sends it again.
template <class Body>
void applyContactPush(MISMessageHandler& session, MISMessagePacket& packet, Merge<Body> merge) {
    if (MISMessageHandler::readResultCode(packet) != 0) {
        MISMessageHandler::readErrorText(packet);
        return;
    }
    auto body = Body::create();
    body->unpackFrom(packet);
    auto contacts = MISContactDataHandler::handler();
    const auto ids = ((*contacts).*merge)(*body, true);
    if (ids) session.synContact(*ids);
    contacts->reloadContact();
    session.synContactBodiless();
}

} // namespace

// ---- Requests --------------------------------------------------------------------------------

bool MISMessageHandler::sendContactListRequest(std::string_view requestMethod, int8_t synType, bool isPush) {
    auto body = std::make_shared<ContactListRequest>();
    body->synType = synType;
    body->isPush = isPush;
    // Lost: the chain goes on without it when it waits for it (the stored contacts stay),
    // and the next sign-in asks again.
    return sendBackgroundRequest(requestMethod, body, loadingStepLoss(std::string(requestMethod)));
}

void MISMessageHandler::getContactTeacher(int8_t synType, bool isPush) {
    sendContactListRequest("getContactTeacher", synType, isPush);
}

void MISMessageHandler::getContactFamily(int8_t synType, bool isPush) {
    sendContactListRequest("getContactFamily", synType, isPush);
}

void MISMessageHandler::getContactStudent(int8_t synType, bool isPush) {
    sendContactListRequest("getContactStudent", synType, isPush);
}

void MISMessageHandler::synContact(const std::vector<int64_t>& contactIds) {
    auto body = MISContactSignProtocol::create();
    body->contactIds = contactIds;
    handler()->sendRequest("synContact", body.get());
}

void MISMessageHandler::synContactBodiless() { handler()->sendRequest("synContact"); }

void MISMessageHandler::syncAllContacts() {
    if (!manualContactSync_) manualContactSync_ = std::make_unique<MISRequestWait>();
    isManualSynContact = true;
    auto body = std::make_shared<ContactListRequest>();
    body->synType = kSynAllContacts;
    body->manual = true;
    // Unsent, or its connection closed (a live one that kept silent is ended): no reply comes.
    sendWaitedRequest("getContactTeacher", body, *manualContactSync_, [this] {
        isManualSynContact = false;
        Utils::hideWait();
    });
}

std::shared_ptr<MISProtocol> MISMessageHandler::reloadContacts() {
    auto body = std::make_shared<ContactListRequest>();
    body->synType = kSynAllContacts;
    body->contactsOnly = true;
    return sendBackgroundRequest("getContactTeacher", body, announceLoss(body)) ? body : nullptr;
}

void MISMessageHandler::endManualContactSync() {
    isManualSynContact = false;
    // The overlay is the reload's only while its wait lasts: given up on, it has gone,
    // and another page's overlay may stand now.
    if (manualContactSync_ && manualContactSync_->isWaiting()) {
        manualContactSync_->end();
        Utils::hideWait();
    }
}

// ---- Replies and pushes --------------------------------------------------------------------------

void MISMessageHandler::processContactTeacher(const Packet& packet) {
    applyContactList<MISContactTeacherProtocol>(*this, *packet, &MISContactDataHandler::saveContactToDBTeacher,
                                                &MISContactDataHandler::saveContactToDBTeacherWithServerContactData);
}

void MISMessageHandler::processContactFamily(const Packet& packet) {
    applyContactList<MISContactParentProtocol>(*this, *packet, &MISContactDataHandler::saveContactToDBParent,
                                               &MISContactDataHandler::saveContactToDBParentWithServerContactData);
}

void MISMessageHandler::processContactStudent(const Packet& packet) {
    applyContactList<MISContactStudentProtocol>(*this, *packet, &MISContactDataHandler::saveContactToDBStudent,
                                                &MISContactDataHandler::saveContactToDBStudentWithServerContactData);
}

void MISMessageHandler::processContactPushTeacher(const Packet& packet) {
    applyContactPush<MISContactTeacherProtocol>(*this, *packet, &MISContactDataHandler::saveContactToDBTeacher);
}

void MISMessageHandler::processContactPushFamily(const Packet& packet) {
    applyContactPush<MISContactParentProtocol>(*this, *packet, &MISContactDataHandler::saveContactToDBParent);
}

void MISMessageHandler::processContactPushStudent(const Packet& packet) {
    applyContactPush<MISContactStudentProtocol>(*this, *packet, &MISContactDataHandler::saveContactToDBStudent);
}

void MISMessageHandler::processContactSynResult(const Packet&) {}

void MISMessageHandler::processUpdateLocalContact(const Packet&) { getContactTeacher(kSynAllContacts, false); }
