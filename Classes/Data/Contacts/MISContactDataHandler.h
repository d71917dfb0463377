#pragma once
// The single in-memory holder of the signed-in user's contacts, classes and custom
// groups: the lists the screens show, the caches every lookup reads, the sorting and
// splitting of person lists for display, and the clearing of the pickers' marks.
//
// The lists, the caches and the groups' member arrays share the same person
// objects. A person found in a list is always found in both person caches; the
// caches also hold the soft-deleted ones, which no list shows. Main thread only.
#include "Platform/Observable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// No object. The contacts were rebuilt from the store.
inline constexpr std::string_view MISNotifyContactUpdate = "MISNotifyContactUpdate";
// No object. The pending contact requests were cleared.
inline constexpr std::string_view MISNotifyClearApplyFriends = "MISNotifyClearApplyFriends";

class MISContactBase;
class MISContactGroup;
class MISContactGroupClass;
class MISContactGroupCustom;
class MISContactParentProtocol;
class MISContactPublic;
class MISContactStudentProtocol;
class MISContactTeacherProtocol;
class MISContactUser;

class MISContactDataHandler {
public:
    static std::shared_ptr<MISContactDataHandler> handler();
    virtual ~MISContactDataHandler() = default;

    // ---- State ----------------------------------------------------------------
    // The classes and custom groups whose store row is not soft-deleted, in store order.
    std::vector<std::shared_ptr<MISContactGroupClass>> classes;
    std::vector<std::shared_ptr<MISContactGroupCustom>> groups;
    // Whether `classes` is a class list at all: false until the first rebuild and again
    // after sign-out, when an empty `classes` means no list rather than no classes.
    bool hasClassList() const { return hasClassList_; }
    // The friends: teachers, parents and students whose friend state is neither 0 nor 2.
    std::vector<std::shared_ptr<MISContactUser>> contacts;
    // The followed public accounts, whatever their friend state.
    std::vector<std::shared_ptr<MISContactPublic>> publicAccounts;
    // The add requests: teachers, parents and students with friend state 0 or 2.
    std::vector<std::shared_ptr<MISContactUser>> applyContacts;
    // Pending requests counted by every rebuild since sign-in.
    int64_t newFriendReqCount = 0;
    // The entries of `applyContacts` after the last rebuild (the new-contacts badge;
    // the request list sets it to 0 when opened) and of `publicAccounts`. Both keep
    // their values over a sign-out until the next rebuild.
    platform::Observable<int64_t> applyContactsCount{0};
    platform::Observable<int64_t> publicAccountsCount{0};
    // Hand-over slot: the contact, group or phone-book entry a screen is acting on,
    // read back by the session when the matching reply arrives.
    std::shared_ptr<MISContactBase> currentContact;
    std::string contactName;

    // Every person of the last rebuild, of every kind and state, by user id and by
    // relation id; every class and custom group of the last rebuild, by id.
    std::unordered_map<int64_t, std::shared_ptr<MISContactUser>> contactCache;
    std::unordered_map<int64_t, std::shared_ptr<MISContactUser>> contactCacheWithRelayId;
    std::unordered_map<int64_t, std::shared_ptr<MISContactGroupCustom>> groupCache;
    std::unordered_map<int64_t, std::shared_ptr<MISContactGroupClass>> classCache;

    // ---- Loading and sign-out ------------------------------------------------------
    // True when `contacts` holds a friend (classes, groups, requests and public
    // accounts do not count).
    virtual bool isAvailable() const;
    // Rebuilds the in-memory contacts from the store unless some are held already.
    virtual void loadContact();
    // Rebuilds every list and cache from the store (MISContactDataHandlerLoading.cpp):
    // persons of kinds 1 to 4 with their details, then classes and custom groups
    // with the cached persons among their members. Prefetches every person's small
    // avatar and greets each friend a push accepted (friend state 3, not preset) once
    // with a message in its conversation, storing it as a friend (state 1) then.
    // Posts MISNotifyContactUpdate in every case.
    virtual void reloadContact();
    // Forgets the signed-in user's contacts: lists, caches, the new-request count,
    // the current contact and the contact name. The two observed counts keep their
    // values until the next rebuild.
    virtual void logout();

    // ---- Server contact lists (MISContactDataHandlerChanges.cpp) --------------------
    // Merges a list into the store, all of it in one transaction: classes and custom
    // groups with their member rows, public accounts, teachers, parents and students
    // with their details (isPush: a friend the push accepted is stored with state 3),
    // then the deleted relation ids, whose held persons lose their conversation,
    // their place among several receivers and their rows. Answers the ids to
    // acknowledge: public-account ids, then the relation ids of the teachers, parents
    // and students, then the deleted relation ids; none (no ids at all) when the store
    // did not keep the list whole, so that nothing of it is acknowledged and the server
    // sends it again. Memory is brought in line by the rebuild that follows.
    std::optional<std::vector<int64_t>> saveContactToDBTeacher(const MISContactTeacherProtocol& body, bool isPush);
    std::optional<std::vector<int64_t>> saveContactToDBParent(const MISContactParentProtocol& body, bool isPush);
    std::optional<std::vector<int64_t>> saveContactToDBStudent(const MISContactStudentProtocol& body, bool isPush);
    // Replaces the stored contact book by the list in one transaction: every class,
    // custom group, contact, class member and group member row (the family-side and
    // student-side lists: every contact row) is deleted, then the list is merged
    // without the push rule. Details rows of persons that are gone stay.
    void saveContactToDBTeacherWithServerContactData(const MISContactTeacherProtocol& body);
    void saveContactToDBParentWithServerContactData(const MISContactParentProtocol& body);
    void saveContactToDBStudentWithServerContactData(const MISContactStudentProtocol& body);

    // ---- Custom groups (memory and store in step, no rebuild) --------------------------
    // A new custom group at the end of `groups`, stored; nothing when the id is held.
    void addGroupWithGroupId(int64_t groupId, const std::string& groupName);
    // The same with the group's id and name; the object itself is not kept.
    void addGroup(const std::shared_ptr<MISContactGroup>& group);
    // A new group filled with the members; nothing at all when the id is held.
    void addGroupWithGroupId(int64_t groupId, const std::string& groupName, const std::vector<int64_t>& contactIds);
    void addGroupWithGroupId(int64_t groupId, const std::string& groupName,
                             const std::vector<std::shared_ptr<MISContactUser>>& contacts);
    // Adds members to a held group: the cached persons among the user ids join its
    // `users` and `allUsers`, every id gets a member row (one transaction). Nothing
    // for a group that is not held.
    void insertIntoGroupWithGroupId(int64_t groupId, const std::vector<int64_t>& contactIds);
    void insertIntoGroupWithGroupId(int64_t groupId, const std::vector<std::shared_ptr<MISContactUser>>& contacts);
    // Renames a held group in memory and store; nothing for an unknown id.
    void modifyGroupWithGroupId(int64_t groupId, const std::string& groupName);
    // Takes the group out of `groups` and the cache and deletes its row and member rows.
    void deleteGroup(const std::shared_ptr<MISContactGroupCustom>& group);
    // deleteGroup of the held group with that id; nothing for an unknown id.
    void deleteGroupWithGroupId(int64_t groupId);

    // ---- Contacts (memory and store in step, no rebuild) --------------------------------
    // The alias of the person held under the relation id, in memory and store;
    // nothing for an unknown id.
    void modifyContactWithRelaId(int64_t relaId, const std::string& alias);
    // Takes the person out of `contacts` and of the `users` of the held custom groups
    // the store lists it in, and deletes its contact and group member rows. It stays
    // in the caches, in `allUsers` and in the classes until the next rebuild.
    void removeContact(const std::shared_ptr<MISContactUser>& contact);
    // removeContact of the held person with that user id or relation id; nothing
    // for an unknown id.
    void removeContactWithContactId(int64_t contactId);
    void removeContactWithRelaId(int64_t relaId);
    // The relation id of each held person, 0 for a user id that is not held, in order.
    std::vector<int64_t> getRelaIdsWithContactIds(const std::vector<int64_t>& contactIds) const;
    // Deletes the stored rows of the pending requests (state 0; handled ones stay and
    // come back with the next rebuild), empties `applyContacts`, sets its count to 0
    // and posts MISNotifyClearApplyFriends.
    void clearFriendApply();

    // ---- Lookups (memory only; soft-deleted ones included) --------------------------
    std::shared_ptr<MISContactUser> getContact(int64_t contactId) const;
    std::shared_ptr<MISContactUser> getContactByRelaID(int64_t relaId) const;
    bool isExistedContact(int64_t contactId) const;
    std::shared_ptr<MISContactGroupClass> getClass(int64_t classId) const;
    std::shared_ptr<MISContactGroupCustom> getGroup(int64_t groupId) const;
    // Type 1 looks among the custom groups, type 0 among the classes; any other type
    // finds nothing.
    std::shared_ptr<MISContactGroup> getGroup(int64_t groupId, int32_t type) const;
    // The class with that id, else the custom group with that id.
    std::shared_ptr<MISContactGroup> getGroupWithGroupId(int64_t groupId) const;

    // ---- Lists for display ----------------------------------------------------------
    // One flat list sorted by section, then by pinyin name. The section is the first
    // UTF-16 unit of `pinyinName` taken as one byte (its low byte) and upper-cased in
    // ASCII: "#" or "A" to "Z", anything else (an empty name included) is "*".
    // Sections come in byte order ("#", "*", "A" … "Z"); within one, names compare
    // by UTF-16 units, case-sensitively; equal names keep their input order.
    // Empty for an empty input.
    std::vector<std::shared_ptr<MISContactBase>>
    GetSortedContacts(const std::vector<std::shared_ptr<MISContactBase>> &array) const;
    // Display rows: every teacher on a row of its own, then the parents grouped by
    // child (a parent with child id 0 alone; rows in the order their child first
    // appears, parents in input order), then every student on a row of its own.
    // Other kinds are dropped.
    std::vector<std::vector<std::shared_ptr<MISContactUser>>>
    contactsClassifyWithContacts(const std::vector<std::shared_ptr<MISContactUser>> &array) const;

    // ---- Selection marks of the pickers ----------------------------------------------
    // Unchecks every friend; every class is unchecked, set to state 1 (which unchecks
    // its active members) and collapsed; every custom group is unchecked and set to
    // state 1, keeping its `isExpand`. Public accounts and requests keep their marks.
    void clearCheckedAll();
    // Checks each class exactly when every active member is checked (an empty class
    // becomes checked); custom groups are left alone.
    void checkGroup();
    // The checked persons among `contacts`.
    int64_t getCheckedUserCount() const;
    // The distinct checked persons among the active members of the given groups, or of
    // all classes and all custom groups when none are given.
    int64_t getAllCheckedUserCountWithArray(const std::vector<std::shared_ptr<MISContactGroup>> &array) const;

private:
    bool hasClassList_ = false;
    // The steps of reloadContact, without its guard and notification.
    void rebuildFromStore();
};
