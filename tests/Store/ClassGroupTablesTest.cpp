// The classes and custom groups of the contact book with their member rows, against
// a real user database file.
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/UserDatabaseFixture.h"

#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactUser.h"
#include "Platform/Log.h"
#include "Protocol/Contacts/MISContactTeacherProtocolClass.h"
#include "Protocol/Contacts/MISContactTeacherProtocolGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace classgrouptablestest {
namespace {

// Cut to 32 bits this would read back as 1705032704, so a test that uses it fails if an id is
// narrowed on its way into or out of the table.
constexpr int64_t kBig = 6000000000; // above 2^32

// The members are optional: std::nullopt makes a record that carries no member list at all, while
// a vector gives the ids in the order the store is expected to write them.
std::shared_ptr<MISContactTeacherProtocolClass> classRecord(int64_t id, std::string name,
                                                            std::optional<std::vector<int64_t>> members) {
    auto r = MISContactTeacherProtocolClass::create();
    r->classID = id;
    r->className = std::move(name);
    r->classUserIDs = std::move(members);
    return r;
}

std::shared_ptr<MISContactTeacherProtocolGroup> groupRecord(int64_t id, std::string name,
                                                            std::optional<std::vector<int64_t>> members) {
    auto r = MISContactTeacherProtocolGroup::create();
    r->groupID = id;
    r->groupName = std::move(name);
    r->groupUserIDs = std::move(members);
    return r;
}

// Tests write through the store's own methods and check through its queries or with plain SQL on
// store->db(), which also reaches logic_delete. The read helpers turn a null result set into an
// empty vector, so a test that must tell "no result" from "no rows" has to compare the pointer
// itself.
class ClassGroupTablesTest : public testsupport::UserDatabaseFixture {
protected:
    using Pairs = std::vector<std::pair<int64_t, int64_t>>;

    // Every row of a two-id table, in storage order.
    Pairs pairs(const std::string& sql) {
        Pairs out;
        // Both columns are read by position, so the statement must select two integers; a query
        // for a single value needs a filler as its second column.
        auto rs = store->db()->executeQuery(sql);
        while (rs && rs->next()) out.emplace_back(rs->longLongIntForColumnIndex(0), rs->longLongIntForColumnIndex(1));
        return out;
    }

    std::vector<std::pair<int64_t, std::string>> named(const std::shared_ptr<MISResultSet>& rs, const char* id,
                                                       const char* name) {
        // A null name comes out as "?", which keeps it apart from a stored empty string when a
        // comparison fails.
        std::vector<std::pair<int64_t, std::string>> out;
        while (rs && rs->next()) out.emplace_back(rs->longLongIntForColumn(id), rs->stringForColumn(name).value_or("?"));
        return out;
    }

    std::vector<int64_t> ids(const std::shared_ptr<MISResultSet>& rs, const char* column) {
        std::vector<int64_t> out;
        while (rs && rs->next()) out.push_back(rs->longLongIntForColumn(column));
        return out;
    }
};

TEST_F(ClassGroupTablesTest, AClassBatchStoresEachClassThenItsMembersInOrder) {
    // The second class has no member list; its own row must still be written, with no member rows
    // beside it.
    store->insertClassWithContactTeacherProtocolClasses(
        {classRecord(kBig, "一年级1班", std::vector<int64_t>{kBig + 1, 3}), classRecord(2, "二班", std::nullopt)});

    using Named = std::vector<std::pair<int64_t, std::string>>;
    // The expected order is that of the batch, not of the ids: kBig is listed before 2.
    EXPECT_EQ(named(store->queryAllClass(), "class_id", "class_name"), (Named{{kBig, "一年级1班"}, {2, "二班"}}));
    EXPECT_EQ(ids(store->queryClassMembersWithClassId(kBig), "class_member_id"), (std::vector<int64_t>{kBig + 1, 3}))
        << "ids above 2^31 come back whole";
    EXPECT_TRUE(ids(store->queryClassMembersWithClassId(2), "class_member_id").empty());
    // The loop alone would pass on an empty table, but the ids checked above already require two
    // member rows.
    auto rs = store->db()->executeQuery("select logic_delete from class_member_table");
    while (rs && rs->next()) EXPECT_EQ(rs->intForColumnIndex(0), 0);
}

TEST_F(ClassGroupTablesTest, AClassOrMemberListedTwiceLeavesOneRowWithTheLaterName) {
    // Member 5 is listed three times for class 1, twice in one record and once in the next, and
    // must end as the single row {1, 5}. Repeats inside a record and repeats across the records of
    // a batch both have to be caught.
    store->insertClassWithContactTeacherProtocolClasses(
        {classRecord(1, "旧名", std::vector<int64_t>{5, 5}), classRecord(1, "新名", std::vector<int64_t>{5})});
    store->insertGroupWithContactTeacherProtocolGroups(
        {groupRecord(7, "旧组", std::vector<int64_t>{5, 5}), groupRecord(7, "新组", std::vector<int64_t>{5})});

    using Named = std::vector<std::pair<int64_t, std::string>>;
    EXPECT_EQ(named(store->queryAllClass(), "class_id", "class_name"), (Named{{1, "新名"}}));
    EXPECT_EQ(pairs("select class_id, class_member_id from class_member_table"), (Pairs{{1, 5}}));
    EXPECT_EQ(named(store->queryAllGroups(), "group_id", "group_name"), (Named{{7, "新组"}}));
    EXPECT_EQ(pairs("select group_id, group_member_id from group_member_table"), (Pairs{{7, 5}}));
}

TEST_F(ClassGroupTablesTest, AMergeKeepsAMemberTheServerNoLongerListsAndRevivesAListedOne) {
    store->insertClassWithContactTeacherProtocolClasses({classRecord(1, "班", std::vector<int64_t>{5, 6})});
    store->insertGroupWithContactTeacherProtocolGroups({groupRecord(7, "组", std::vector<int64_t>{5, 6})});
    // The flags are set by hand so that the second batch has rows to revive. group_table is left
    // alone here; the next test covers the revival of a group row, through insertGroupWithGroupId.
    store->db()->executeUpdate("update class_member_table set logic_delete = 1");
    store->db()->executeUpdate("update group_member_table set logic_delete = 1");
    store->db()->executeUpdate("update class_table set logic_delete = 1");

    store->insertClassWithContactTeacherProtocolClasses({classRecord(1, "班", std::vector<int64_t>{6})});
    store->insertGroupWithContactTeacherProtocolGroups({groupRecord(7, "组", std::vector<int64_t>{6})});

    // Only member 6 is in the second batch, so its flag returns to 0, while 5 keeps its row and
    // its 1. A batch merges into the table and does not make it equal to the list.
    EXPECT_EQ(pairs("select class_member_id, logic_delete from class_member_table"), (Pairs{{5, 1}, {6, 0}}));
    EXPECT_EQ(pairs("select group_member_id, logic_delete from group_member_table"), (Pairs{{5, 1}, {6, 0}}));
    EXPECT_EQ(pairs("select class_id, logic_delete from class_table"), (Pairs{{1, 0}}));

    // Only a replace removes them.
    store->deleteAllClasses();
    store->deleteAllGroups();
    store->deleteAllClasseMembers();
    store->deleteAllGroupMembers();
    // The constant 0 fills the second slot of the pair, so an empty table reads as {0, 0}. The
    // count has no filter on logic_delete, which shows that the flagged row of member 5 is really
    // gone and not just hidden.
    for (const char* table : {"class_table", "class_member_table", "group_table", "group_member_table"})
        EXPECT_TRUE(pairs(std::string("select count(*), 0 from ") + table) == (Pairs{{0, 0}})) << table;
}

TEST_F(ClassGroupTablesTest, AGroupTheTeacherCreatesOverAStoredOneOnlyGetsTheNewNameAndIsRevived) {
    store->insertGroupWithGroupId(kBig, "教研组");
    store->db()->executeUpdate("update group_table set logic_delete = 1");
    // The id is already stored, so this has to rename that row and clear its flag; a second row
    // would show up in the check below.
    store->insertGroupWithGroupId(kBig, "新教研组");
    EXPECT_EQ(pairs("select group_id, logic_delete from group_table"), (Pairs{{kBig, 0}}));

    auto group = store->qureyGroupWithGroupId(kBig);
    // This check is fatal because the next lines dereference the group.
    ASSERT_TRUE(group);
    EXPECT_EQ(group->groupId, kBig);
    EXPECT_EQ(group->groupName, "新教研组");
    // An unknown id gives a null pointer, not an empty group object.
    EXPECT_EQ(store->qureyGroupWithGroupId(1), nullptr);

    store->updateGroupWithGroupId(kBig, "改名");
    EXPECT_EQ(store->qureyGroupWithGroupId(kBig)->groupName, "改名");
}

TEST_F(ClassGroupTablesTest, MembersAreAddedByPersonOrByIdAndFoundByGroupOrByPerson) {
    auto a = MISContactUser::create();
    a->contactID = kBig + 1;
    auto b = MISContactUser::create();
    b->contactID = 2;
    // The null entry must be skipped without ending the loop: b comes after it and still has to be
    // stored, as {kBig + 1, 2} below requires.
    store->insertGroupMemberWithGroupId(10, {a, nullptr, b});
    store->insertGroupMemberWithGroupId(11, std::vector<int64_t>{kBig + 1, 3});
    store->insertClassMemberWithClassId(20, std::vector<int64_t>{kBig + 1, 4});

    EXPECT_EQ(ids(store->queryGroupMembersWithGroupId(10), "group_member_id"), (std::vector<int64_t>{kBig + 1, 2}));
    EXPECT_EQ(ids(store->queryGroupMemberWithUserId(kBig + 1), "group_id"), (std::vector<int64_t>{10, 11}))
        << "a contact in two custom groups has two rows";
    EXPECT_EQ(ids(store->queryClassMembersWithClassId(20), "class_member_id"), (std::vector<int64_t>{kBig + 1, 4}));

    // One call takes the person out of groups 10 and 11 alike but leaves the row of class 20 with
    // the same id. The group rows then left are {10, 2} and {11, 3}, and deleting by group 11
    // removes the second.
    store->deleteGroupMemberwithContactId(kBig + 1);
    EXPECT_TRUE(ids(store->queryGroupMemberWithUserId(kBig + 1), "group_id").empty());
    EXPECT_EQ(ids(store->queryClassMembersWithClassId(20), "class_member_id").size(), 2u) << "class members stay";

    store->deleteGroupMemberwithGroupId(11);
    EXPECT_EQ(pairs("select group_id, group_member_id from group_member_table"), (Pairs{{10, 2}}));
}

TEST_F(ClassGroupTablesTest, DeletingAGroupOrAClassRemovesOnlyItsRow) {
    store->insertGroupWithContactTeacherProtocolGroups({groupRecord(7, "组", std::vector<int64_t>{5})});
    store->insertGroupWithGroupId(8, "另一组");
    store->insertClassWithContactTeacherProtocolClasses({classRecord(1, "班", std::vector<int64_t>{5})});
    store->insertClassWithClassId(2, "二班");

    // Neither delete cascades, so the member rows of group 7 and class 1 outlive their owners. A
    // caller that wants a group's member rows gone too has to call deleteGroupMemberwithGroupId.
    store->deleteGroupWithGroupId(7);
    store->deleteClassWithClassId(1);
    EXPECT_EQ(ids(store->queryAllGroups(), "group_id"), std::vector<int64_t>{8});
    EXPECT_EQ(ids(store->queryAllClass(), "class_id"), std::vector<int64_t>{2});
    EXPECT_EQ(ids(store->queryGroupMembersWithGroupId(7), "group_member_id").size(), 1u);
    EXPECT_EQ(ids(store->queryClassMembersWithClassId(1), "class_member_id").size(), 1u);
}

TEST_F(ClassGroupTablesTest, WithNoUserDatabaseEveryClassAndGroupOperationIsAQuietNoOp) {
    store->releaseUserDB();
    platform::log::Capture capture;
    store->insertClassWithContactTeacherProtocolClasses({classRecord(1, "班", std::vector<int64_t>{5})});
    store->insertGroupWithContactTeacherProtocolGroups({groupRecord(7, "组", std::vector<int64_t>{5})});
    store->insertGroupWithGroupId(8, "组");
    store->deleteAllGroups();
    // The pointers are compared directly, because ids() and named() would show a null result and
    // an empty one alike.
    EXPECT_EQ(store->queryAllClass(), nullptr);
    EXPECT_EQ(store->queryAllGroups(), nullptr);
    EXPECT_EQ(store->queryGroupMemberWithUserId(5), nullptr);
    EXPECT_EQ(store->qureyGroupWithGroupId(8), nullptr);
    EXPECT_EQ(capture.count(platform::log::Level::Error), 0u);

    // Opening a database afterwards must not bring the earlier writes back: class 1 and groups 7
    // and 8 were dropped, not held for later.
    store->setUserDBWithUserId(42);
    EXPECT_TRUE(ids(store->queryAllClass(), "class_id").empty());
    EXPECT_TRUE(ids(store->queryAllGroups(), "group_id").empty());
}

} // namespace
} // namespace classgrouptablestest
