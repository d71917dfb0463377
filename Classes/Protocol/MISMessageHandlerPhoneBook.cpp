// The phone-book commands of MISMessageHandler: fetching the three books and merging
// each into the store, the subscription state, and invitations.
#include "Protocol/MISMessageHandler.h"

#include "Core/MISSetting.h"
#include "Data/Contacts/MISClassInfo.h"
#include "Data/Contacts/MISPhoneBookContact.h"
#include "Data/Contacts/MISPhonebookHandler.h"
#include "Platform/Log.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/PhoneBook/MISParentPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISPhoneBookInviteFriendProtocol.h"
#include "Protocol/PhoneBook/MISTeacherClassPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISTeacherSchoolPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISUserGetSubscribeStateProtocol.h"
#include "Store/MISSQLiteHandler.h"

#include <functional>
#include <unordered_set>

namespace {

using Entries = std::vector<std::shared_ptr<MISPhoneBookContact>>;

// The kind of a 0x5104 reply that answers the class list.
constexpr int64_t kClassListType = 1;

// Deletes, through `remove`, every stored id that the reply's ids do not hold.
void deleteMissing(const std::vector<int64_t>& stored, const std::vector<int64_t>& replied,
                   const std::function<void(int64_t)>& remove) {
    if (stored.empty()) return;
    const std::unordered_set<int64_t> kept(replied.begin(), replied.end());
    for (int64_t id : stored)
        if (!kept.contains(id)) remove(id);
}

std::vector<int64_t> userIdsOf(const Entries& entries) {
    std::vector<int64_t> ids;
    for (const auto& entry : entries)
        if (entry) ids.push_back(entry->userId);
    return ids;
}

// The steps every book of entries takes once its reply is read: the stored entries the
// reply no longer lists go, each listed entry takes the invitation day stored for its
// person (the empty text for a new one), and the reply's entries are written. An empty
// reply empties the stored book instead.
struct EntryBook {
    std::function<void()> deleteAll;
    std::function<Entries()> readStored;
    std::function<void(int64_t)> deleteEntry;
    std::function<std::optional<std::string>(int64_t)> storedInviteTime;
    std::function<void(const Entries&)> write;
};

void mergeEntries(const Entries& reply, const EntryBook& book) {
    if (reply.empty()) {
        book.deleteAll();
        return;
    }
    deleteMissing(userIdsOf(book.readStored()), userIdsOf(reply), book.deleteEntry);
    for (const auto& entry : reply)
        if (entry) entry->inviteTime = book.storedInviteTime(entry->userId);
    book.write(reply);
}

} // namespace

// ---- Requests ---------------------------------------------------------------------------

void MISMessageHandler::requestParentClassPhoneBook(MISRequestWait& wait, std::function<void()> lost) {
    sendWaitedRequest("requestParentClassPhoneBook", nullptr, wait, std::move(lost));
}

void MISMessageHandler::requestTeacherSchoolPhoneBook(MISRequestWait& wait, std::function<void()> lost) {
    sendWaitedRequest("requestTeacherSchoolPhoneBook", nullptr, wait, std::move(lost));
}

void MISMessageHandler::requestTeacherClassPhoneBook(int64_t classId, MISRequestWait& wait,
                                                     std::function<void()> lost) {
    auto body = MISTeacherClassPhoneBookProtocol::create();
    body->classId = classId;
    // The reply does not name its class: it is the answer of the one request in flight.
    sendWaitedRequest("requestTeacherClassPhoneBook", body, wait, std::move(lost));
}

void MISMessageHandler::queryUserGetSubscribeStateWithSynType(int32_t synType, MISRequestWait& wait,
                                                              std::function<void()> lost) {
    auto body = MISUserGetSubscribeStateProtocol::create();
    body->synType = synType;
    sendWaitedRequest("queryUserGetSubscribeStateWithSynType", body, wait, std::move(lost));
}

void MISMessageHandler::inviteFriendOpenPhonebookWithContact(const std::shared_ptr<MISPhoneBookContact>& contact,
                                                             int8_t type, MISRequestWait& wait,
                                                             std::function<void()> lost) {
    if (!contact) return wait.begin(std::move(lost), false);
    auto body = MISPhoneBookInviteFriendProtocol::create();
    body->friendId = contact->userId;
    body->mobile = contact->mobile;
    body->type = type;
    // The reply does not name the person invited: it is the answer of the one
    // invitation in flight.
    sendWaitedRequest("inviteFriendOpenPhonebookWithContact", body, wait, std::move(lost));
}

// ---- Replies ----------------------------------------------------------------------------
// A fetch reply cut short would be merged as if it were whole, deleting every stored
// entry after the cut: it is answered as a failed fetch (no text) and the stored book
// stays as it was.

void MISMessageHandler::processParentClassPhoneBook(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        post(MISParentClassPhoneBookErrorNotify, readErrorText(*packet));
        return;
    }
    auto body = MISParentPhoneBookProtocol::create();
    if (!body->unpackFrom(*packet)) {
        post(MISParentClassPhoneBookErrorNotify, std::string());
        return;
    }
    auto store = MISSQLiteHandler::handler();
    mergeEntries(body->contacts,
                 {[&] { store->deleteParentClassPB(); },
                  [] { return MISPhonebookHandler::handler()->getAllParentClassPBContacts(); },
                  [&](int64_t id) { store->deleteParentClassPBContactWithContactId(id); },
                  [&](int64_t id) { return store->getInviteTimePatentClassPBWithContactId(id); },
                  [&](const Entries& entries) { store->insertPatentClassPBWithContacts(entries); }});
    post(MISParentClassPhoneBookNotify, body);
}

void MISMessageHandler::processTeacherSchoolPhoneBook(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        post(MISTeacherSchoolPhoneBookErrorNotify, readErrorText(*packet));
        return;
    }
    auto body = MISTeacherSchoolPhoneBookProtocol::create();
    if (!body->unpackFrom(*packet)) {
        post(MISTeacherSchoolPhoneBookErrorNotify, std::string());
        return;
    }
    auto store = MISSQLiteHandler::handler();
    mergeEntries(body->contacts,
                 {[&] { store->deleteTeacherCampusPB(); },
                  [] { return MISPhonebookHandler::handler()->getAllTeacherSchoolPBContacts(); },
                  [&](int64_t id) { store->deleteTeacherCampusPBContactWithContactId(id); },
                  [&](int64_t id) { return store->getInviteTimeTeacherCampusPBWithContactId(id); },
                  [&](const Entries& entries) { store->insertTeacherCampusPBWithSchoolContacts(entries); }});
    post(MISTeacherSchoolPhoneBookNotify, body);
}

void MISMessageHandler::processTeacherClassPhoneBook(const Packet& packet) {
    // The reply, taken or refused, answers the one request in flight, whose class it is.
    auto request = std::static_pointer_cast<MISTeacherClassPhoneBookProtocol>(answeredRequest().request);
    const int64_t classId = request ? request->classId : 0;
    if (readResultCode(*packet) != 0) {
        post(MISTeacherClassPhoneBookErrorNotify, readErrorText(*packet));
        return;
    }
    auto body = MISTeacherClassPhoneBookProtocol::create();
    if (!body->unpackFrom(*packet)) {
        post(MISTeacherClassPhoneBookErrorNotify, std::string());
        return;
    }
    // Entries that answer no request belong to no class that can be told (the class
    // picked last is not the one they list): nothing is filed, and no asker hears of
    // them. A list of classes says what it is.
    if (!request && body->type != kClassListType) {
        platform::log::debug("MISMessageHandler", "class phone-book entries that answer no request are dropped");
        return;
    }
    body->classId = classId;
    auto store = MISSQLiteHandler::handler();
    if (body->type == kClassListType) {
        if (body->classes.empty()) {
            store->deleteTeacherClassPB();
        } else {
            std::vector<int64_t> stored, replied;
            for (const auto& info : MISPhonebookHandler::handler()->getAllTeacherPBClasses()) stored.push_back(info->classId);
            for (const auto& info : body->classes)
                if (info) replied.push_back(info->classId);
            deleteMissing(stored, replied, [&](int64_t id) { store->deleteTeacherClassPBClassWithClassId(id); });
            store->insertTeacherPBWithClassesInfo(body->classes);
        }
    } else {
        mergeEntries(
            body->contacts,
            {[&] { store->deleteTeacherClassPBContactWithClassId(classId); },
             [&] { return MISPhonebookHandler::handler()->getAllTeacherClassPBContactsWithClassId(classId); },
             [&](int64_t id) { store->deleteTeacherClassPBContactWithClassId(classId, id); },
             [&](int64_t id) { return store->getInviteTimeTeacherClassPBClassId(classId, id); },
             [&](const Entries& entries) { store->insertTeacherPBWithClassWithWithClassId(classId, entries); }});
    }
    post(MISTeacherClassPhoneBookNotify, body);
}

void MISMessageHandler::processUserGetSubscribeState(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        post(MISUserGetSubscribeStateErrorNotify, readErrorText(*packet));
        return;
    }
    auto body = MISUserGetSubscribeStateProtocol::create();
    body->unpackFrom(*packet);
    MISSetting::sharedSetting()->hasOrderedPB = body->userStatus != 0;
    post(MISUserGetSubscribeStateNotify, body);
}

void MISMessageHandler::processInviteFriendOpenPhonebook(const Packet& packet) {
    // Taken or refused, the reply answers the one invitation in flight.
    auto request = std::static_pointer_cast<MISPhoneBookInviteFriendProtocol>(answeredRequest().request);
    if (readResultCode(*packet) != 0) {
        post(MISInviteFriendErrorNotify, readErrorText(*packet));
        return;
    }
    if (request) post(MISInviteFriendNotify, request);
    else post(MISInviteFriendNotify);
}
