// The write side of the contact data handler: server contact lists merged into or
// replacing the store, and the contact and group changes the server confirmed,
// applied to memory and store in step.
#include "Data/Contacts/MISContactDataHandler.h"

#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactUser.h"

#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Platform/NotificationCenter.h"
#include "Protocol/Contacts/MISContactParentProtocol.h"
#include "Protocol/Contacts/MISContactParentProtocolParent.h"
#include "Protocol/Contacts/MISContactParentProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactParentProtocolStudent.h"
#include "Protocol/Contacts/MISContactParentProtocolTeacher.h"
#include "Protocol/Contacts/MISContactStudentProtocol.h"
#include "Protocol/Contacts/MISContactStudentProtocolStudent.h"
#include "Protocol/Contacts/MISContactTeacherProtocol.h"
#include "Protocol/Contacts/MISContactTeacherProtocolClass.h"
#include "Protocol/Contacts/MISContactTeacherProtocolGroup.h"
#include "Protocol/Contacts/MISContactTeacherProtocolParent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactTeacherProtocolTeacher.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>

namespace {

// Steps shared by the three list forms after their classes, groups and public
// accounts: the persons with their details, then the deletions. Appends the ids to
// acknowledge in the order the server expects them.
template <class Teachers, class Parents, class Students>
void mergePersons(MISContactDataHandler& handler, MISSQLiteHandler& store, const Teachers& teachers,
                  const Parents& parents, const Students& students, const std::vector<int64_t>& deleted, bool isPush,
                  std::vector<int64_t>& ids) {
    if (!teachers.empty()) {
        // The ids collected are relation ids, and null records give none. Teachers 11 and 12,
        // parent 21 and deleted id 12 yield 11, 12, 21, 12: repeats are kept.
        for (const auto& r : teachers)
            if (r) ids.push_back(r->teacherContactID);
        // The push flag goes to the contact rows only, because it decides the friend state they
        // are stored with; the details rows do not depend on it.
        store.insertContactWithContactTeacherProtocolTeachers(teachers, isPush);
        store.insertTeacherInfosWithContactTeacherProtocolTeachers(teachers);
    }
    if (!parents.empty()) {
        for (const auto& r : parents)
            if (r) ids.push_back(r->parentContactID);
        store.insertContactWithContactTeacherProtocolParents(parents, isPush);
        store.insertParentInfosWithContactTeacherProtocolParents(parents);
    }
    if (!students.empty()) {
        for (const auto& r : students)
            if (r) ids.push_back(r->studentContactID);
        store.insertContactWithContactTeacherProtocolStudents(students, isPush);
        store.insertStudentInfosWithContactTeacherProtocolStudents(students);
    }
    // A deleted relation id is acknowledged whether or not its person is held; only a
    // held one has a conversation and rows to clean up.
    auto chat = deleted.empty() ? nullptr : MISMessageDataHandler::handler();
    // Deletions come after the inserts, so a held person named both in a list and among the
    // deleted ids ends up deleted. With no deleted ids the loop does not run and the null `chat`
    // is not used.
    for (int64_t relaId : deleted) {
        ids.push_back(relaId);
        // Reads the cache, which the inserts above do not change: it finds persons known since the
        // last rebuild, not those first stored by this list.
        auto person = handler.getContactByRelaID(relaId);
        if (!person) continue;
        chat->deleteTopic(
            chat->getTopicWithContactId(person->contactID, static_cast<int16_t>(MISTopicReceiverType::Contact)));
        chat->updateMutiTopicWithDeleteContactId(person->contactID);
        // Changes the in-memory lists at once, while the transaction is still open, so the lists
        // and the store agree again only after the rebuild that follows the save.
        handler.removeContactWithContactId(person->contactID);
    }
}

template <class Records, class Id>
void appendIds(const Records& records, Id id, std::vector<int64_t>& ids) {
    // The caller passes the function that picks the id, so one loop serves record types with
    // different id fields. Null records are skipped.
    for (const auto& r : records)
        if (r) ids.push_back(id(*r));
}

} // namespace

// ---- Server contact lists --------------------------------------------------------------

std::optional<std::vector<int64_t>> MISContactDataHandler::saveContactToDBTeacher(const MISContactTeacherProtocol& body,
                                                                                bool isPush) {
    // Declared outside the lambda and filled by reference while the transaction runs, so the ids
    // outlive it but are handed out only once the outcome is known.
    std::vector<int64_t> ids;
    auto store = MISSQLiteHandler::handler();
    // May run inside a transaction that is already open:
    // saveContactToDBTeacherWithServerContactData calls this method from within its own.
    const bool kept = store->runInOneTransaction([&] {
        if (!body.classes.empty()) store->insertClassWithContactTeacherProtocolClasses(body.classes);
        if (!body.groups.empty()) store->insertGroupWithContactTeacherProtocolGroups(body.groups);
        if (!body.pubAccounts.empty()) {
            // The account's own id: the server acknowledges accounts by it.
            appendIds(body.pubAccounts, [](const auto& r) { return r.pubAccountID; }, ids);
            store->insertContactWithContactTeacherProtocolPubAccounts(body.pubAccounts);
        }
        mergePersons(*this, *store, body.teachers, body.parents, body.students, body.delContactIds, isPush, ids);
    });
    // No value and an empty vector differ: a list without records that was kept answers an empty
    // vector, while a list that was not kept answers no value, whatever ids were collected.
    if (!kept) return std::nullopt;
    return ids;
}

namespace {
// The parent-side and student-side lists alike: their public accounts with the
// accounts' details, then the persons, in one transaction.
template <class Body>
std::optional<std::vector<int64_t>> saveAccountsAndPersons(MISContactDataHandler& handler, const Body& body,
                                                           const std::vector<int64_t>& deleted, bool isPush) {
    // Works for both bodies because they name their account and person lists alike. The deleted
    // ids come as a separate argument since only the student body wraps them in an optional.
    std::vector<int64_t> ids;
    auto store = MISSQLiteHandler::handler();
    const bool kept = store->runInOneTransaction([&] {
        if (!body.pubAccounts.empty()) {
            appendIds(body.pubAccounts, [](const auto& r) { return r.pubAccountID; }, ids);
            // Contact rows and details rows are both written from the same records, and the lists
            // of both sides pass through these two calls.
            store->insertContactWithContactParentProtocolPubAccounts(body.pubAccounts);
            store->insertPubInfosWithContactParentProtocolPubAccounts(body.pubAccounts);
        }
        mergePersons(handler, *store, body.teachers, body.parents, body.students, deleted, isPush, ids);
    });
    if (!kept) return std::nullopt;
    return ids;
}
} // namespace

std::optional<std::vector<int64_t>> MISContactDataHandler::saveContactToDBParent(const MISContactParentProtocol& body, bool isPush) {
    return saveAccountsAndPersons(*this, body, body.delContactIds, isPush);
}

std::optional<std::vector<int64_t>> MISContactDataHandler::saveContactToDBStudent(const MISContactStudentProtocol& body, bool isPush) {
    // An absent list of deleted ids counts as an empty one. The temporary vector lives until the
    // call has returned, so passing it by reference holds.
    return saveAccountsAndPersons(*this, body, body.delContactIds.value_or(std::vector<int64_t>{}), isPush);
}

void MISContactDataHandler::saveContactToDBTeacherWithServerContactData(const MISContactTeacherProtocol& body) {
    auto store = MISSQLiteHandler::handler();
    // Deletes and merge share one transaction because a stop between them would otherwise leave
    // the user with an empty contact book.
    store->runInOneTransaction([&] {
        // The merge only adds or updates list rows and removes just the relation ids named as
        // deleted, so rows the server no longer lists have to be cleared first. These deletes
        // leave the caches alone, and the merge can still find held persons by relation id.
        store->deleteAllClasses();
        store->deleteAllGroups();
        store->deleteAllContacts();
        store->deleteAllClasseMembers();
        store->deleteAllGroupMembers();
        // Passing false keeps the push rule out: a full list is no fresh acceptance, so it must
        // not store friends with the state that triggers a greeting.
        saveContactToDBTeacher(body, false);
        // Has to follow the merge: before it, the contact table has just been emptied and every
        // person would look absent.
        store->deleteDetailsOfAbsentContacts();
    });
}

void MISContactDataHandler::saveContactToDBParentWithServerContactData(const MISContactParentProtocol& body) {
    auto store = MISSQLiteHandler::handler();
    store->runInOneTransaction([&] {
        // Only contact rows are cleared. This body brings no classes or custom groups, so nothing
        // in the merge could refill those tables.
        store->deleteAllContacts();
        saveContactToDBParent(body, false);
        store->deleteDetailsOfAbsentContacts();
    });
}

void MISContactDataHandler::saveContactToDBStudentWithServerContactData(const MISContactStudentProtocol& body) {
    auto store = MISSQLiteHandler::handler();
    store->runInOneTransaction([&] {
        // Clears as little as the parent form does, for the same reason: the student body carries
        // accounts and persons only.
        store->deleteAllContacts();
        saveContactToDBStudent(body, false);
        store->deleteDetailsOfAbsentContacts();
    });
}

// ---- Custom groups -----------------------------------------------------------------------

void MISContactDataHandler::addGroupWithGroupId(int64_t groupId, const std::string& groupName) {
    // A held id leaves everything as it is, the name included; use modifyGroupWithGroupId to
    // rename. A soft-deleted group still in the cache blocks its id too.
    if (getGroup(groupId)) return;
    auto group = MISContactGroupCustom::create();
    group->groupId = groupId;
    group->groupName = groupName;
    // Cache and list get the same object, so a later change made through the cache shows in the
    // list, and deleteGroup can find it there by pointer.
    groupCache[groupId] = group;
    groups.push_back(group);
    MISSQLiteHandler::handler()->insertGroupWithGroupId(groupId, groupName);
}

void MISContactDataHandler::addGroup(const std::shared_ptr<MISContactGroup>& group) {
    // Copies only id and name: the members of the given group are not carried over, and a null
    // group is ignored.
    if (group) addGroupWithGroupId(group->groupId, group->groupName);
}

void MISContactDataHandler::addGroupWithGroupId(int64_t groupId, const std::string& groupName,
                                                const std::vector<int64_t>& contactIds) {
    // Repeats the check of the two-argument form, which returns silently for a held id; without it
    // the members would then be added to the existing group.
    if (getGroup(groupId)) return;
    addGroupWithGroupId(groupId, groupName);
    insertIntoGroupWithGroupId(groupId, contactIds);
}

void MISContactDataHandler::addGroupWithGroupId(int64_t groupId, const std::string& groupName,
                                                const std::vector<std::shared_ptr<MISContactUser>>& members) {
    if (getGroup(groupId)) return;
    addGroupWithGroupId(groupId, groupName);
    insertIntoGroupWithGroupId(groupId, members);
}

void MISContactDataHandler::insertIntoGroupWithGroupId(int64_t groupId, const std::vector<int64_t>& contactIds) {
    auto group = getGroup(groupId);
    if (!group) return;
    // With ids 5 and 9 and only 5 cached, memory gains one member but the store gets rows for
    // both. Nothing checks for persons already in the group, so pass new members only.
    for (int64_t id : contactIds) {
        if (auto person = getContact(id)) {
            group->users.push_back(person);
            group->allUsers.push_back(person);
        }
    }
    MISSQLiteHandler::handler()->insertGroupMemberWithGroupId(groupId, contactIds);
}

void MISContactDataHandler::insertIntoGroupWithGroupId(int64_t groupId,
                                                       const std::vector<std::shared_ptr<MISContactUser>>& members) {
    auto group = getGroup(groupId);
    if (!group) return;
    // The persons join as given, without a cache lookup. They should be the held objects, since
    // removeContact later finds them in `users` by pointer.
    for (const auto& person : members) {
        if (!person) continue;
        group->users.push_back(person);
        group->allUsers.push_back(person);
    }
    MISSQLiteHandler::handler()->insertGroupMemberWithGroupId(groupId, members);
}

void MISContactDataHandler::modifyGroupWithGroupId(int64_t groupId, const std::string& groupName) {
    auto group = getGroup(groupId);
    if (!group) return;
    group->groupName = groupName;
    MISSQLiteHandler::handler()->updateGroupWithGroupId(groupId, groupName);
}

void MISContactDataHandler::deleteGroup(const std::shared_ptr<MISContactGroupCustom>& group) {
    if (!group) return;
    // The list is searched by pointer, the cache and the store by id, so pass the held object, as
    // deleteGroupWithGroupId does. Once out of the cache, the id can be added again.
    std::erase(groups, group);
    groupCache.erase(group->groupId);
    auto store = MISSQLiteHandler::handler();
    store->deleteGroupWithGroupId(group->groupId);
    store->deleteGroupMemberwithGroupId(group->groupId);
}

void MISContactDataHandler::deleteGroupWithGroupId(int64_t groupId) {
    // The local pointer keeps the group alive while deleteGroup drops it from the list and the
    // cache and goes on reading its id.
    if (auto group = getGroup(groupId)) deleteGroup(group);
}

// ---- Contacts ----------------------------------------------------------------------------

void MISContactDataHandler::modifyContactWithRelaId(int64_t relaId, const std::string& alias) {
    auto person = getContactByRelaID(relaId);
    if (!person) return;
    // One assignment is enough for memory because lists, groups and caches share this object. The
    // store row is addressed by user id, not by the relation id passed in.
    person->alias = alias;
    MISSQLiteHandler::handler()->updateContactWithAlias(alias, person->contactID);
}

void MISContactDataHandler::removeContact(const std::shared_ptr<MISContactUser>& contact) {
    if (!contact) return;
    std::erase(contacts, contact);
    auto store = MISSQLiteHandler::handler();
    // The groups are read before the member rows go.
    std::vector<int64_t> groupIds;
    // A query without a result set leaves the list of groups empty; the rows are still deleted,
    // but no group in memory changes.
    if (auto rows = store->queryGroupMemberWithUserId(contact->contactID)) {
        while (rows->next()) groupIds.push_back(rows->longLongIntForColumn("group_id"));
        rows->close();
    }
    store->deleteContactWithContactId(contact->contactID);
    store->deleteGroupMemberwithContactId(contact->contactID);
    // If the store names groups 3 and 8 and only 3 is held, the person leaves the `users` of 3 and
    // 8 is skipped. This lookup covers custom groups only, so a class with the same id is not
    // touched.
    for (int64_t groupId : groupIds)
        if (auto group = getGroup(groupId)) std::erase(group->users, contact);
}

void MISContactDataHandler::removeContactWithContactId(int64_t contactId) {
    // The cache gives the very object the lists hold, which the pointer comparisons in
    // removeContact rely on.
    if (auto person = getContact(contactId)) removeContact(person);
}

void MISContactDataHandler::removeContactWithRelaId(int64_t relaId) {
    if (auto person = getContactByRelaID(relaId)) removeContact(person);
}

std::vector<int64_t> MISContactDataHandler::getRelaIdsWithContactIds(const std::vector<int64_t>& contactIds) const {
    std::vector<int64_t> relaIds;
    relaIds.reserve(contactIds.size());
    for (int64_t id : contactIds) {
        auto person = getContact(id);
        // The 0 keeps the answer aligned with the input: for ids 5 and 9, with 5 held under
        // relation id 40 and 9 unknown, it is 40, 0.
        relaIds.push_back(person ? person->contactRelaID : 0);
    }
    return relaIds;
}

void MISContactDataHandler::clearFriendApply() {
    auto store = MISSQLiteHandler::handler();
    // Goes through the in-memory requests, so it must run before the list is emptied. The persons
    // stay in the caches.
    for (const auto& person : applyContacts)
        if (person && person->contactFriendState == static_cast<int32_t>(MISContactFriendState::Pending))
            store->deleteContactWithContactId(person->contactID);
    // List and count are reset before the notification is posted, so an observer that reads them
    // finds no requests. `newFriendReqCount` is not changed here.
    applyContacts = {};
    applyContactsCount = 0;
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyClearApplyFriends);
}
