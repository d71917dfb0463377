// The write side of the contact data handler on a real user database: server lists
// merged and replaced (the acknowledged ids, the push rule, deletions, one
// transaction), and the group and contact changes kept in step in memory and store.
#include "Data/Contacts/ContactBookFixture.h"

#include "Data/Chat/MISTopicMulti.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "Platform/Paths.h"

#include <gtest/gtest.h>

#include <functional>

#include <sqlite3.h>

namespace contactchangestest {
namespace {

using namespace contactbook;
using contactwire::ContactList;

using ContactChangesTest = ContactBookTest;

// Larger than 32 bits can hold: cut to 32 bits it would become 705032704, so an id narrowed
// anywhere between wire, memory and store fails the comparison.
constexpr int64_t kBig = 5000000000;

TEST_F(ContactChangesTest, AMergeStoresEveryListAndAnswersTheIdsToAcknowledgeInTheirOrder) {
    ContactList list;
    // The class and the group name members whose person records belong to the same list, so the
    // member rows are checked together with the persons they point to.
    list.classes = {{10, 0, "一班", {kBig + 2, 3}}};
    list.groups = {{20, 1, "家委会", {kBig + 2}}};
    list.pubAccounts = {account(kBig), account(kBig + 1)};
    list.teachers = {teacher(kBig + 2)};
    list.students = {student(3)};
    list.deleted = {777};

    const auto ids = contacts->saveContactToDBTeacher(*teacherList(list), false);
    // Accounts come first with their account ids, then teachers and students with their relation
    // ids, (kBig + 2) + 1000 and 3 + 1000, and last the deleted ids as they were sent. Classes and
    // groups add nothing to the answer.
    EXPECT_EQ(ids, (std::vector<int64_t>{kBig, kBig + 1, kBig + 1002, 1003, 777}));
    EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{kBig, kBig + 1, kBig + 2, 3}));
    EXPECT_EQ(count("select count(*) from class_table where class_id = 10 and class_name = '一班'"), 1);
    EXPECT_EQ(count("select count(*) from class_member_table where class_id = 10"), 2);
    EXPECT_EQ(count("select count(*) from group_member_table where group_id = 20 and group_member_id = ?", {kBig + 2}), 1);
    EXPECT_EQ(count("select count(*) from teacher_info_table where contact_id = ?", {kBig + 2}), 1);
    EXPECT_EQ(count("select count(*) from student_info_table where contact_id = 3"), 1);
    // The teacher-side list keeps no visibility rows for public accounts.
    EXPECT_EQ(count("select count(*) from pubaccount_info_table"), 0);
    // Public accounts share contact_table with persons and are told apart by type 4.
    EXPECT_EQ(count("select contact_type from contact_table where contact_id = ?", {kBig}), 4);
    // Nothing of memory changes before the rebuild; nothing is announced.
    EXPECT_FALSE(contacts->isAvailable());
    EXPECT_EQ(postedCount(MISNotifyContactUpdate), 0u);
}

TEST_F(ContactChangesTest, TheFamilyAndStudentFormsStoreAccountsWithTheirVisibility) {
    ContactList list;
    list.pubAccounts = {account(8)};
    list.teachers = {teacher(1)};
    list.parents = {parent(2)};
    list.students = {student(3)};
    list.deleted = {55};
    // The order is account, teacher, parent, student, deleted. The account answers with its own id
    // 8, while the persons answer with relation ids, user id plus 1000.
    const std::vector<int64_t> expected{8, 1001, 1002, 1003, 55};
    EXPECT_EQ(contacts->saveContactToDBParent(*familyList(list), false), expected);
    EXPECT_EQ(count("select pubaccount_info_visible from pubaccount_info_table where contact_id = 8"), 1);
    EXPECT_EQ(count("select count(*) from parent_info_table where contact_id = 2"), 1);
    EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{8, 1, 2, 3}));

    // Emptying both tables makes sure that the contact rows and the visibility row checked next
    // were written by the student form and are not left over from the family form.
    db()->executeUpdate("delete from contact_table");
    db()->executeUpdate("delete from pubaccount_info_table");
    EXPECT_EQ(contacts->saveContactToDBStudent(*studentList(list), false), expected);
    EXPECT_EQ(count("select count(*) from pubaccount_info_table"), 1);
    EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{8, 1, 2, 3}));
}

// The friend state a person record is stored with by a merge.
struct PushCase {
    const char* name;
    bool isPush;
    // Copied into the incoming record. A preset friend keeps state 1 even when the list is pushed.
    int8_t preset;
    int heldState; // the state of the person held before, -1 for none
    int stored;
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class ContactPushRuleTest : public ContactBookTest, public ::testing::WithParamInterface<PushCase> {};

// The incoming record has state 1 in every case. It is stored as 3 only when the list is pushed,
// the record is not preset and the person is not already held with state 1.
TEST_P(ContactPushRuleTest, APushedFriendNotYetHeldIsStoredForAGreeting) {
    const PushCase& c = GetParam();
    if (c.heldState >= 0) {
        insert({.id = 1, .state = c.heldState});
        // The row was written straight to the store, so the handler has to load it before the
        // merge can find the person as held.
        contacts->reloadContact();
    }
    ContactList list;
    list.teachers = {teacher(1, 1, c.preset)};
    contacts->saveContactToDBTeacher(*teacherList(list), c.isPush);
    EXPECT_EQ(storedFriendState(1), c.stored);
}

// The last two cases differ only in the held state. A person held with state 1 stays at 1, while
// one held with state 0 is still only a request, so the pushed record turns it into 3.
INSTANTIATE_TEST_SUITE_P(
    PushRule, ContactPushRuleTest,
    ::testing::Values(PushCase{"PushedNewFriend", true, 0, -1, 3}, PushCase{"ListedNewFriend", false, 0, -1, 1},
                      PushCase{"PushedPresetFriend", true, 1, -1, 1}, PushCase{"PushedHeldFriend", true, 0, 1, 1},
                      PushCase{"PushedHeldRequest", true, 0, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactChangesTest, ADeletedContactLosesItsConversationsAndRowsAndAnUnknownOneIsStillAcknowledged) {
    insert({.id = 1});
    insert({.id = 2});
    insertGroup(20, "家委会");
    insertGroupMember(20, 1);
    // Loads persons 1 and 2 and the group into memory before the conversations are saved and the
    // deletion arrives.
    contacts->reloadContact();
    auto single = MISTopic::initWithReceiverId(1, MISTopicReceiverType::Contact);
    chat->saveTopic(single);
    // A conversation with both persons, used to show that a deletion takes person 1 off the
    // receivers without touching person 2.
    auto several = MISTopicMulti::initWithReceiverId(0, {1, 2});
    chat->saveTopic(several);
    auto other = MISTopic::initWithReceiverId(2, MISTopicReceiverType::Contact);
    chat->saveTopic(other);

    ContactList list;
    // Deletions carry relation ids: 1001 belongs to person 1 and 424242 to nobody. Both are
    // answered, though only the first changes anything.
    list.deleted = {1001, 424242};
    EXPECT_EQ(contacts->saveContactToDBTeacher(*teacherList(list), false), (std::vector<int64_t>{1001, 424242}));
    EXPECT_EQ(chat->getTopicWithContactId(1, static_cast<int16_t>(MISTopicReceiverType::Contact)), nullptr);
    EXPECT_EQ(count("select count(*) from topic_table where topic_id = ?", {single->mTopicId}), 0);
    // Shared pointers compare by address, so this expects the saved object itself, reported once,
    // and no call for the conversation with several receivers.
    EXPECT_EQ(session->deletedSessions, std::vector<std::shared_ptr<MISTopic>>{single});
    EXPECT_EQ(count("select count(*) from topic_receiver_table where topic_receiver_uid = 1"), 0);
    EXPECT_EQ(count("select count(*) from topic_receiver_table where topic_receiver_uid = 2"), 1);
    EXPECT_EQ(storedContactIds(), std::vector<int64_t>{2});
    // Person 1 was the group's only member, so the table ends up empty.
    EXPECT_EQ(count("select count(*) from group_member_table"), 0);
    EXPECT_NE(chat->getTopicWithTopicId(other->mTopicId), nullptr);
}

// Seeds one row of each kind for person 1, replaces the book with a list that holds only person 2
// and class 11, and then checks table by table that nothing of the old book is left.
TEST_F(ContactChangesTest, AReplaceDeletesTheWholeBookThenMergesWithoutThePushRule) {
    insert({.id = 1});
    db()->executeUpdate("insert into teacher_info_table (contact_id, teacher_honor) values (1, '旧')");
    insertClass(10, "旧班");
    insertClassMember(10, 1);
    insertGroup(20, "旧组");
    insertGroupMember(20, 1);

    ContactList list;
    list.classes = {{11, 0, "新班", {2}}};
    list.teachers = {teacher(2)};
    contacts->saveContactToDBTeacherWithServerContactData(*teacherList(list));
    EXPECT_EQ(storedContactIds(), std::vector<int64_t>{2});
    // The state stays at 1 as sent. Under the push rule a new person such as this one would have
    // been stored as 3.
    EXPECT_EQ(storedFriendState(2), 1);
    EXPECT_EQ(count("select count(*) from class_table"), 1);
    EXPECT_EQ(count("select count(*) from class_member_table where class_id = 10"), 0);
    EXPECT_EQ(count("select count(*) from group_table"), 0);
    EXPECT_EQ(count("select count(*) from group_member_table"), 0);
    // The details of a person who is gone go with the person.
    EXPECT_EQ(count("select count(*) from teacher_info_table where contact_id = 1"), 0);

    // The family-side and student-side lists replace the contacts only.
    ContactList family;
    family.parents = {parent(3)};
    // The count of one class afterwards is class 11, which the teacher-side replace wrote; this
    // call removes person 2 but not the class.
    contacts->saveContactToDBParentWithServerContactData(*familyList(family));
    EXPECT_EQ(storedContactIds(), std::vector<int64_t>{3});
    EXPECT_EQ(count("select count(*) from class_table"), 1);
    contacts->saveContactToDBStudentWithServerContactData(*studentList(list));
    EXPECT_EQ(storedContactIds(), std::vector<int64_t>{2});
    // The one member row is that of class 11, after two further replaces of the contacts.
    EXPECT_EQ(count("select count(*) from class_member_table"), 1);
}

// A full list replaces the contacts and what hangs on them: the details rows of the
// persons and accounts it no longer holds go, those of the ones it holds stay theirs.
struct DetailsReplaceCase {
    const char* name;
    // Hides which decoder and which handler method a list form needs, so that one test body can
    // drive all three.
    std::function<void(MISContactDataHandler&, const ContactList&)> replace;
};

class ContactDetailsReplaceTest : public ContactBookTest, public ::testing::WithParamInterface<DetailsReplaceCase> {
public:
    // The fixture's decoders, for the table of cases.
    using ContactBookTest::familyList;
    using ContactBookTest::studentList;
    using ContactBookTest::teacherList;
};

// Both persons get a row in all four details tables whatever their type, so each table has one row
// to lose and one to keep. The list then names person 2 alone, as a teacher.
TEST_P(ContactDetailsReplaceTest, TheDetailsOfContactsTheListNoLongerHoldsGo) {
    const std::vector<std::string> detailsTables = {"teacher_info_table", "parent_info_table", "student_info_table",
                                                    "pubaccount_info_table"};
    // Two persons held before: 1, whom the new list lacks, and 2, whom it holds.
    for (int64_t id : {1, 2}) {
        insert({.id = id});
        for (const auto& table : detailsTables)
            db()->executeUpdate("insert into " + table + " (contact_id) values (?)", {id});
    }
    ContactList list;
    auto kept = teacher(2);
    kept.visible = 1;
    kept.honor = "新";
    list.teachers = {kept};
    GetParam().replace(*contacts, list);

    EXPECT_EQ(storedContactIds(), std::vector<int64_t>{2});
    for (const auto& table : detailsTables) {
        EXPECT_EQ(count("select count(*) from " + table + " where contact_id = 1"), 0) << table;
        // Exactly one row is expected: the three tables the list has no details for keep the old
        // row, and the teacher table must not end up with a second one beside it.
        EXPECT_EQ(count("select count(*) from " + table + " where contact_id = 2"), 1) << table;
    }
    // The list's own details of the person it holds.
    EXPECT_EQ(count("select count(*) from teacher_info_table where contact_id = 2 and teacher_honor = '新'"), 1);
}

// Each lambda decodes the same ContactList into its own protocol body before calling the matching
// replace. They use the decoders through the class's public using-declarations, since the fixture
// declares them protected.
INSTANTIATE_TEST_SUITE_P(
    ListForms, ContactDetailsReplaceTest,
    ::testing::Values(
        DetailsReplaceCase{"TeacherSide",
                           [](MISContactDataHandler& h, const ContactList& l) {
                               auto body = ContactDetailsReplaceTest::teacherList(l);
                               h.saveContactToDBTeacherWithServerContactData(*body);
                           }},
        DetailsReplaceCase{"FamilySide",
                           [](MISContactDataHandler& h, const ContactList& l) {
                               auto body = ContactDetailsReplaceTest::familyList(l);
                               h.saveContactToDBParentWithServerContactData(*body);
                           }},
        DetailsReplaceCase{"StudentSide",
                           [](MISContactDataHandler& h, const ContactList& l) {
                               auto body = ContactDetailsReplaceTest::studentList(l);
                               h.saveContactToDBStudentWithServerContactData(*body);
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the replace tests: person 1 is missing from the list and still keeps its row,
// because a plain merge removes only what the list's deletions name.
TEST_F(ContactChangesTest, AnIncrementalMergeKeepsWhatItDoesNotName) {
    insert({.id = 1});
    ContactList list;
    list.teachers = {teacher(2)};
    contacts->saveContactToDBTeacher(*teacherList(list), false);
    EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{1, 2}));
}

// Another connection to the file (as another process would read it) sees the old
// book until the whole list is written.
TEST_F(ContactChangesTest, AReplaceIsWrittenInOneTransaction) {
    insert({.id = 1});
    insert({.id = 2});
    contacts->reloadContact();
    // Gives the deletion of 1002 a conversation to remove, which is what posts the notification
    // the observer waits for. It is saved before the observer is added, so the save itself cannot
    // trigger it.
    chat->saveTopic(MISTopic::initWithReceiverId(2, MISTopicReceiverType::Contact));

    sqlite3* reader = nullptr;
    // SQLite shows a connection only what others have committed, so this second, read-only
    // connection sees the old rows for as long as the replace's transaction is open.
    ASSERT_EQ(sqlite3_open_v2(db()->databasePath().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto countSeen = [&] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(reader, "select count(*) from contact_table", -1, &statement, nullptr);
        int64_t rows = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        // Finalizing ends the read. A statement left open would keep its read lock or snapshot and
        // could block the writer or make the later count return old data.
        sqlite3_finalize(statement);
        return rows;
    };
    // The deletion of the gone contact's conversation comes last, after every row.
    int64_t seenDuringTheReplace = -1;
    bool inTransaction = false;
    platform::NotificationCenter::defaultCenter().addObserver(&seenDuringTheReplace, MISNotifyMessageUpdate, [&](auto&) {
        seenDuringTheReplace = countSeen();
        inTransaction = db()->inTransaction();
    });
    ContactList list;
    // Three new rows against two old ones, so the count alone tells which book the reader sees.
    list.teachers = {teacher(3), teacher(4), teacher(5)};
    list.deleted = {1002};
    contacts->saveContactToDBTeacherWithServerContactData(*teacherList(list));
    // The callback refers to local variables by reference, so it is removed before they go out of
    // scope.
    platform::NotificationCenter::defaultCenter().removeObserver(&seenDuringTheReplace);

    EXPECT_TRUE(inTransaction);
    // Still persons 1 and 2, although the replace has already reached its last step; after the
    // commit the same query gives 3.
    EXPECT_EQ(seenDuringTheReplace, 2);
    EXPECT_FALSE(db()->inTransaction());
    EXPECT_EQ(countSeen(), 3);
    sqlite3_close(reader);
}

// ---- Custom groups -------------------------------------------------------------------------

TEST_F(ContactChangesTest, ANewGroupIsHeldAtTheEndStoredAndFilledWithTheHeldMembers) {
    insert({.id = 1});
    insert({.id = 2});
    insertGroup(20, "家委会");
    contacts->reloadContact();

    // The spelled-out vector type picks the overload that takes ids; another overload takes
    // persons. Id 99 belongs to nobody held.
    contacts->addGroupWithGroupId(kBig, "新组", std::vector<int64_t>{1, 99, 2});
    auto group = contacts->getGroup(kBig);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->groupName, "新组");
    EXPECT_EQ(contacts->groups.back(), group);
    EXPECT_EQ(contacts->groups.size(), 2u);
    // The held members follow the order of the ids given, and the unknown 99 is left out without
    // leaving a gap.
    EXPECT_EQ(group->users, (std::vector<std::shared_ptr<MISContactUser>>{contacts->getContact(1), contacts->getContact(2)}));
    EXPECT_EQ(group->allUsers, group->users);
    EXPECT_EQ(count("select count(*) from group_table where group_id = ? and group_name = '新组'", {kBig}), 1);
    // Every id gets its member row, held or not.
    EXPECT_EQ(count("select count(*) from group_member_table where group_id = ?", {kBig}), 3);

    // A held id: the group, its name and its members stay as they are.
    contacts->addGroupWithGroupId(kBig, "另一个", std::vector<int64_t>{3});
    EXPECT_EQ(contacts->getGroup(kBig), group);
    EXPECT_EQ(group->groupName, "新组");
    EXPECT_EQ(group->users.size(), 2u);
    EXPECT_EQ(count("select count(*) from group_member_table where group_id = ?", {kBig}), 3);
    // Adding the group object that is already held is also ignored, so the list keeps its two
    // groups.
    contacts->addGroup(group);
    EXPECT_EQ(contacts->groups.size(), 2u);

    // Members for a group that is not held are not written.
    contacts->insertIntoGroupWithGroupId(31, std::vector<int64_t>{1});
    EXPECT_EQ(count("select count(*) from group_member_table where group_id = 31"), 0);
}

TEST_F(ContactChangesTest, AGroupMadeFromPersonsHoldsThoseVeryPersons) {
    insert({.id = 1});
    contacts->reloadContact();
    // This person exists only in the test, with no contact row and no entry in the handler. The
    // group takes it all the same, since persons are not looked up again by id.
    auto other = MISContactTeacher::create();
    other->contactID = 5;
    contacts->addGroupWithGroupId(7, "组", std::vector<std::shared_ptr<MISContactUser>>{contacts->getContact(1), other});
    auto group = contacts->getGroup(7);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->users, (std::vector<std::shared_ptr<MISContactUser>>{contacts->getContact(1), other}));
    EXPECT_EQ(count("select count(*) from group_member_table where group_id = 7"), 2);
    auto copy = MISContactGroupCustom::create();
    copy->groupId = 8;
    copy->groupName = "复制";
    contacts->addGroup(copy);
    ASSERT_NE(contacts->getGroup(8), nullptr);
    // The handler holds an object of its own with the same name, not the one passed in, so the
    // held group has to be fetched through getGroup().
    EXPECT_NE(contacts->getGroup(8), copy);
    EXPECT_EQ(contacts->getGroup(8)->groupName, "复制");
}

TEST_F(ContactChangesTest, AGroupIsRenamedAndDeletedInMemoryAndStore) {
    insert({.id = 1});
    insertGroup(20, "旧名");
    insertGroupMember(20, 1);
    insertGroup(21, "别的");
    insertGroupMember(21, 1);
    contacts->reloadContact();

    contacts->modifyGroupWithGroupId(20, "新名");
    EXPECT_EQ(contacts->getGroup(20)->groupName, "新名");
    EXPECT_EQ(count("select count(*) from group_table where group_name = '新名'"), 1);
    // An unknown group id creates no row.
    contacts->modifyGroupWithGroupId(99, "无");
    EXPECT_EQ(count("select count(*) from group_table where group_name = '无'"), 0);

    contacts->deleteGroup(contacts->getGroup(20));
    EXPECT_EQ(contacts->getGroup(20), nullptr);
    EXPECT_EQ(contacts->groups.size(), 1u);
    EXPECT_EQ(count("select count(*) from group_table where group_id = 20"), 0);
    EXPECT_EQ(count("select count(*) from group_member_table where group_id = 20"), 0);
    // Person 1 was in both groups, so this shows that member rows are deleted by group and not by
    // person.
    EXPECT_EQ(count("select count(*) from group_member_table where group_id = 21"), 1);

    // Deleting an unknown id leaves the list as it is. The next call deletes by id, where the
    // earlier one passed the group itself.
    contacts->deleteGroupWithGroupId(99);
    EXPECT_EQ(contacts->groups.size(), 1u);
    contacts->deleteGroupWithGroupId(21);
    EXPECT_TRUE(contacts->groups.empty());
    EXPECT_EQ(count("select count(*) from group_table"), 0);
}

// ---- Contacts ---------------------------------------------------------------------------------

TEST_F(ContactChangesTest, AnAliasIsSetOnTheHeldPersonAndItsRow) {
    // The user id and the relation id are far apart, so a lookup by the wrong one cannot succeed
    // by chance.
    insert({.id = kBig, .relaId = 1});
    contacts->reloadContact();
    contacts->modifyContactWithRelaId(1, "小王");
    EXPECT_EQ(contacts->getContact(kBig)->alias, "小王");
    EXPECT_EQ(count("select count(*) from contact_table where contact_aliass = '小王' and contact_id = ?", {kBig}), 1);
    // Here the user id is passed where a relation id is expected. No one has that relation id, so
    // no alias is written.
    contacts->modifyContactWithRelaId(kBig, "无");
    EXPECT_EQ(count("select count(*) from contact_table where contact_aliass = '无'"), 0);
}

TEST_F(ContactChangesTest, ARemovedFriendLeavesTheListAndItsGroupsButStaysInTheCaches) {
    insert({.id = 1});
    insert({.id = 2});
    insertGroup(20, "甲");
    insertGroupMember(20, 1);
    insertGroupMember(20, 2);
    insertGroup(21, "乙");
    insertGroupMember(21, 1);
    insertClass(10, "一班");
    insertClassMember(10, 1);
    contacts->reloadContact();
    // Kept to check later that the cache still returns this same object after the removal.
    auto friendOne = contacts->getContact(1);

    // Takes the relation id 1001 and removes person 1 from the contact list, from the users of
    // both groups, and from the contact and group member rows. The class keeps its member both in
    // memory and in the store.
    contacts->removeContactWithRelaId(1001);
    EXPECT_EQ(contacts->contacts, std::vector<std::shared_ptr<MISContactUser>>{contacts->getContact(2)});
    EXPECT_EQ(contacts->getGroup(20)->users, std::vector<std::shared_ptr<MISContactUser>>{contacts->getContact(2)});
    EXPECT_TRUE(contacts->getGroup(21)->users.empty());
    // Only users shrinks; allUsers still has the removed person, so the two lists of a group can
    // differ after a removal.
    EXPECT_EQ(contacts->getGroup(21)->allUsers.size(), 1u);
    EXPECT_EQ(contacts->getClass(10)->users.size(), 1u);
    EXPECT_EQ(contacts->getContact(1), friendOne);
    EXPECT_EQ(storedContactIds(), std::vector<int64_t>{2});
    EXPECT_EQ(count("select count(*) from group_member_table where group_member_id = 1"), 0);
    EXPECT_EQ(count("select count(*) from class_member_table"), 1);

    // Unknown ids change nothing.
    contacts->removeContactWithRelaId(9999);
    contacts->removeContactWithContactId(9999);
    EXPECT_EQ(storedContactIds(), std::vector<int64_t>{2});
    // The same removal addressed by user id instead of relation id.
    contacts->removeContactWithContactId(2);
    EXPECT_TRUE(storedContactIds().empty());
}

TEST_F(ContactChangesTest, RelationIdsAreLookedUpPerUserIdWithZeroForStrangers) {
    insert({.id = 1, .relaId = kBig});
    contacts->reloadContact();
    // The answer lines up with the question position by position: the repeated id 1 is answered
    // twice, and the unknown 2 gives 0 instead of being skipped.
    EXPECT_EQ(contacts->getRelaIdsWithContactIds({1, 2, 1}), (std::vector<int64_t>{kBig, 0, kBig}));
}

TEST_F(ContactChangesTest, ClearingRequestsDeletesThePendingOnesAndEmptiesTheList) {
    // State 0 is a pending request and state 2 a handled one. Both show up in applyContacts after
    // a reload, but clearing deletes only the pending row.
    insert({.id = 1, .state = 0});
    insert({.id = 2, .state = 2});
    contacts->reloadContact();
    contacts->clearFriendApply();
    EXPECT_EQ(storedContactIds(), std::vector<int64_t>{2});
    // The list in memory is emptied completely, including the handled request whose row is still
    // stored.
    EXPECT_TRUE(contacts->applyContacts.empty());
    EXPECT_EQ(contacts->applyContactsCount.get(), 0);
    EXPECT_EQ(postedCount(MISNotifyClearApplyFriends), 1u);
    // The cleared person can still be looked up, even though its row is gone.
    EXPECT_NE(contacts->getContact(1), nullptr);
    // The handled request comes back with the next rebuild.
    contacts->reloadContact();
    ASSERT_EQ(contacts->applyContacts.size(), 1u);
    EXPECT_EQ(contacts->applyContacts[0]->contactID, 2);
}

} // namespace
} // namespace contactchangestest
