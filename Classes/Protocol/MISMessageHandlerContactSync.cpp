// Contact synchronisation in MISMessageHandler: the contact list requests and their
// replies, the acknowledgements, the contact pushes and the full reload, manual or
// asked for by the server.
//
// How a list reply is applied depends on the session's flags, not on the request it
// answers: a manual reload replaces the stored contacts and acknowledges nothing;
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
#include "Protocol/MISRequestWait.h"

namespace {

// The whole list; 1 asks for the changes since the last acknowledgement.
constexpr int8_t kSynAllContacts = 2;

template <class Body>
using Merge = std::optional<std::vector<int64_t>> (MISContactDataHandler::*)(const Body&, bool);
template <class Body>
using Replace = void (MISContactDataHandler::*)(const Body&);

// A contact list reply that stores nothing. A manual reload ends here, so the next
// reply is not taken for one; any other request goes on as a success would, so a
// sign-in never stays on the first-sync page.
void contactListFailed(MISMessageHandler& session) {
    if (session.isManualSynContact) {
        session.endManualContactSync();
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
    const bool replaces = session.isManualSynContact || !session.bSynSign;
    if (!whole && replaces) return contactListFailed(session);
    auto contacts = MISContactDataHandler::handler();
    if (session.isManualSynContact) {
        ((*contacts).*replace)(*body);
        contacts->reloadContact();
        session.endManualContactSync();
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
    auto packet = requestPacket(requestMethod);
    if (!packet) return false;
    packet->appendByte(synType);
    packet->appendByte(isPush ? 1 : 0);
    return sendPacket(*packet);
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
    const bool sent = sendContactListRequest("getContactTeacher", kSynAllContacts, false);
    manualContactSync_->begin(
        [this, sent] {
            // Unsent, or its connection closed: no reply comes. On a live connection that
            // has not answered in time, the list may still come; the flag stays so that it
            // is stored as the reload it is, but the page no longer waits for it.
            if (!sent || !isConnected()) isManualSynContact = false;
            Utils::hideWait();
        },
        sent);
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
