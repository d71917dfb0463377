// The stored notice recipient tree: one tree at a time, written whole, read back
// school by school and group by group.
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/UserDatabaseFixture.h"

#include "Core/Utils.h"
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Both identities keep their trees in the same user database file, so the zuqId column alone tells
// their rows apart.
constexpr int64_t kIdentityA = 880001;
constexpr int64_t kIdentityB = 880002;

// Derives every field from the id and the name, so expected values can be worked out by hand.
// childrenId is userId + 1000 (member 100 gets 1100), which differs from userId, so a mix-up of
// the two columns shows.
std::shared_ptr<MISMasterContact> member(int64_t userId, const std::string& name) {
    auto m = MISMasterContact::create();
    m->userId = userId;
    m->childrenId = userId + 1000;
    m->userName = name;
    m->role = 2;
    m->avatar = "http://a/" + name;
    m->pinyin = "py" + name;
    return m;
}

// The name follows from the id (30 gives 组30). Without members the group still gets its own row
// but adds none to the contact table.
std::shared_ptr<MISMasterClassGroup> group(int64_t id, int32_t type,
                                           std::vector<std::shared_ptr<MISMasterContact>> members = {}) {
    auto g = MISMasterClassGroup::create();
    g->classId = id;
    g->className = "组" + std::to_string(id);
    g->classType = type;
    g->members = std::move(members);
    return g;
}

// The school name and the sender name both carry the id, so a test can tell which school a stored
// text came from.
std::shared_ptr<MISMasterSchoolGroup> school(int64_t id, MISMasterClassGroupList groups) {
    auto s = MISMasterSchoolGroup::create();
    s->schoolId = id;
    s->schoolName = "学校" + std::to_string(id);
    s->isMaster = 1;
    s->senderName = "发送人" + std::to_string(id);
    s->groups = std::move(groups);
    return s;
}

// An empty list of schools is a valid tree too: writing it clears what was stored.
std::shared_ptr<MISMasterContactProtocol> tree(std::vector<std::shared_ptr<MISMasterSchoolGroup>> schools) {
    auto t = MISMasterContactProtocol::create();
    t->groups = std::move(schools);
    return t;
}

// Writes go through the inherited store, and the helpers read back through the store's own
// queries. Each helper keeps the order in which the query returns its rows, and the tests compare
// that order as well. A null result set ends the loop at once, so a helper cannot tell a closed
// database from an empty table; where that matters a test must check the query for nullptr itself.
class NoticeTreeTablesTest : public testsupport::UserDatabaseFixture {
protected:
    // (class_id, class_index) of a school's groups as the rebuild reads them.
    std::vector<std::pair<int64_t, int64_t>> classesOf(int64_t schoolId, int64_t zuqId) {
        std::vector<std::pair<int64_t, int64_t>> rows;
        auto rs = store->queryAllMasterClassesWithSchoolId(schoolId, zuqId);
        while (rs && rs->next()) rows.emplace_back(rs->longLongIntForColumn("class_id"), rs->longLongIntForColumn("class_index"));
        return rows;
    }

    // Ids are not made unique here, so a member stored twice in one group would appear twice and
    // fail the comparison.
    std::vector<int64_t> memberIdsOf(int64_t classId, int64_t zuqId) {
        std::vector<int64_t> ids;
        auto rs = store->queryAllMasterContactsWithClassId(classId, zuqId);
        while (rs && rs->next()) ids.push_back(rs->longLongIntForColumn("contact_id"));
        return ids;
    }

    std::vector<int64_t> schoolIdsOf(int64_t zuqId) {
        std::vector<int64_t> ids;
        auto rs = store->queryAllMasterSchoolsWithZUQId(zuqId);
        while (rs && rs->next()) ids.push_back(rs->longLongIntForColumn("school_id"));
        return ids;
    }
};

TEST_F(NoticeTreeTablesTest, SchoolsOfThreeAndTwoGroupsReadBackInTheirReceivedOrder) {
    // The ids are neither ascending nor descending in school 1, and the types are mixed, so a read
    // sorted by id or by type would fail.
    store->insertMasterContacts(tree({school(1, {group(30, 0), group(10, 1), group(20, 1)}),
                                      school(2, {group(50, 1), group(40, 0)})}),
                                kIdentityA);
    EXPECT_EQ(schoolIdsOf(kIdentityA), (std::vector<int64_t>{1, 2}));
    // class_index is the group's position in its school, counted from 0: 30, 10, 20 get 0, 1, 2.
    // The count starts afresh for school 2, where 50 gets 0.
    EXPECT_EQ(classesOf(1, kIdentityA), (std::vector<std::pair<int64_t, int64_t>>{{30, 0}, {10, 1}, {20, 2}}));
    EXPECT_EQ(classesOf(2, kIdentityA), (std::vector<std::pair<int64_t, int64_t>>{{50, 0}, {40, 1}}));
    EXPECT_TRUE(classesOf(1, kIdentityB).empty()) << "rows are read for their identity only";
}

TEST_F(NoticeTreeTablesTest, EveryFieldOfSchoolGroupAndMemberIsStored) {
    // Each id has only zeros in its low 32 bits, so a cut to 32 bits anywhere on the way would
    // turn it into 0 and fail. The names carry the same ids in decimal: 1 << 33 is 8589934592 and
    // 1 << 34 is 17179869184.
    store->insertMasterContacts(tree({school(1LL << 33, {group(1LL << 34, 1, {member(1LL << 35, "张")})})}), kIdentityA);
    auto s = store->queryAllMasterSchoolsWithZUQId(kIdentityA);
    ASSERT_TRUE(s && s->next());
    EXPECT_EQ(s->longLongIntForColumn("zuqId"), kIdentityA);
    EXPECT_EQ(s->longLongIntForColumn("school_id"), 1LL << 33);
    EXPECT_EQ(s->stringForColumn("school_name"), "学校8589934592");
    EXPECT_EQ(s->intForColumn("isMaster"), 1);
    EXPECT_EQ(s->stringForColumn("senderName"), "发送人8589934592");
    // The builders leave logic_delete alone; a freshly written row must carry 0, for schools as
    // for groups.
    EXPECT_EQ(s->intForColumn("logic_delete"), 0);
    auto c = store->queryAllMasterClassesWithSchoolId(1LL << 33, kIdentityA);
    ASSERT_TRUE(c && c->next());
    EXPECT_EQ(c->longLongIntForColumn("class_id"), 1LL << 34);
    EXPECT_EQ(c->stringForColumn("class_name"), "组17179869184");
    EXPECT_EQ(c->intForColumn("class_type"), 1);
    EXPECT_EQ(c->intForColumn("logic_delete"), 0);
    auto m = store->queryAllMasterContactsWithClassId(1LL << 34, kIdentityA);
    ASSERT_TRUE(m && m->next());
    EXPECT_EQ(m->longLongIntForColumn("zuqId"), kIdentityA);
    EXPECT_EQ(m->longLongIntForColumn("contact_id"), 1LL << 35);
    EXPECT_EQ(m->longLongIntForColumn("children_id"), (1LL << 35) + 1000);
    EXPECT_EQ(m->stringForColumn("contact_name"), "张");
    EXPECT_EQ(m->intForColumn("contact_role"), 2);
    EXPECT_EQ(m->stringForColumn("contact_avatar"), "http://a/张");
    EXPECT_EQ(m->stringForColumn("contact_pinyin_name"), "py张");
    // The lookup of a single school must give exactly one row, hence the second next() that has to
    // fail.
    auto one = store->queryMasterSchoolMembersWithSchoolId(1LL << 33, kIdentityA);
    ASSERT_TRUE(one && one->next());
    EXPECT_EQ(one->stringForColumn("school_name"), "学校8589934592");
    EXPECT_FALSE(one->next());
}

TEST_F(NoticeTreeTablesTest, JsonIdsBeyond32BitsSurviveTheStore) {
    // This tree takes the path of a real reply, through the JSON unpacking instead of the
    // builders. The outer groupId becomes the school id and the inner one the class id. Ids come
    // both as numbers and as text, and the last member has no childrenId at all, yet must still be
    // stored.
    auto fromService = MISMasterContactProtocol::create();
    fromService->clientUnpackJSONObject(nlohmann::json::parse(R"({"groups": [{"groupId": 2147483648, "groups": [
        {"groupId": 1099511627776, "groupType": 1, "members": [
            {"userId": 2147483648, "childrenId": "4294967296"},
            {"userId": 1099511627776, "childrenId": 2147483649},
            {"userId": "4294967296"}]}]}]})"));
    store->insertMasterContacts(fromService, kIdentityA);
    EXPECT_EQ(schoolIdsOf(kIdentityA), std::vector<int64_t>{2147483648LL});
    EXPECT_EQ(classesOf(2147483648LL, kIdentityA), (std::vector<std::pair<int64_t, int64_t>>{{1LL << 40, 0}}));
    // 2147483648 is one more than a signed 32-bit integer holds, and 4294967296 would become 0 if
    // cut to 32 bits. The third id arrived as text and must read back as the same number.
    EXPECT_EQ(memberIdsOf(1LL << 40, kIdentityA), (std::vector<int64_t>{2147483648LL, 1LL << 40, 4294967296LL}));
    auto rs = store->queryAllMasterContactsWithClassId(1LL << 40, kIdentityA);
    ASSERT_TRUE(rs && rs->next());
    // The first member's childrenId was text in the JSON, so this checks the conversion as well as
    // the width of the column.
    EXPECT_EQ(rs->longLongIntForColumn("children_id"), 4294967296LL);
}

TEST_F(NoticeTreeTablesTest, ARewriteForAnotherIdentityRemovesTheFirstTree) {
    store->insertMasterContacts(tree({school(1, {group(10, 1, {member(100, "a")})})}), kIdentityA);
    // Writing for B must remove A's rows too, since the tables hold one tree at a time and not one
    // per identity.
    store->insertMasterContacts(tree({school(2, {group(20, 0, {member(200, "b")})})}), kIdentityB);
    EXPECT_TRUE(schoolIdsOf(kIdentityA).empty());
    EXPECT_TRUE(classesOf(1, kIdentityA).empty());
    EXPECT_TRUE(memberIdsOf(10, kIdentityA).empty());
    EXPECT_EQ(schoolIdsOf(kIdentityB), std::vector<int64_t>{2});
    // Counted without an identity filter, so a row left behind under any zuqId would show. One row
    // per table is exactly B's school, group and member.
    for (const char* table : {"master_school_table", "master_class_table", "master_contact_table"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(std::string("select count(*) from ") + table), 1);
    }

    // An empty tree empties the tables too.
    store->insertMasterContacts(tree({}), kIdentityB);
    // Counts cannot be negative, so a sum of 0 means that each of the three tables is empty.
    EXPECT_EQ(count("select count(*) from master_school_table") + count("select count(*) from master_class_table") +
                  count("select count(*) from master_contact_table"),
              0);
}

TEST_F(NoticeTreeTablesTest, AMemberOfTwoGroupsHasARowInEachAndARepeatedGroupKeepsItsLaterRow) {
    // Group 10 comes twice, first in school 1 with two members, then in school 2 with none. Member
    // 7 belongs to groups 10 and 20, so a contact row has to be told apart by group and person
    // together; by person alone one of the two would be lost.
    store->insertMasterContacts(
        tree({school(1, {group(10, 1, {member(7, "x"), member(8, "y")}), group(20, 0, {member(7, "x")})}),
              school(2, {group(30, 1), group(10, 0)})}),
        kIdentityA);
    // The members written with the first group 10 stay, although its later appearance brought
    // none.
    EXPECT_EQ(memberIdsOf(10, kIdentityA), (std::vector<int64_t>{7, 8}));
    EXPECT_EQ(memberIdsOf(20, kIdentityA), (std::vector<int64_t>{7}));
    // School 1 first gets 10 at index 0 and 20 at index 1. The later row for 10 then moves that
    // group to school 2, and 20 keeps index 1: the gap is not closed.
    EXPECT_EQ(classesOf(1, kIdentityA), (std::vector<std::pair<int64_t, int64_t>>{{20, 1}}));
    EXPECT_EQ(classesOf(2, kIdentityA), (std::vector<std::pair<int64_t, int64_t>>{{30, 0}, {10, 1}}));
}

TEST_F(NoticeTreeTablesTest, ARebuiltTreeIsStoredTeacherGroupsFirst) {
    auto rebuilt = school(1, {});
    // The groups field takes either a flat list, as school() sets it, or this pair of lists. The
    // pair is written first list first, with one index running through both: 5 gets 0, then 3 and
    // 4 get 1 and 2.
    rebuilt->groups = MISMasterSchoolGroup::SortedGroups{{group(5, 0)}, {group(3, 1), group(4, 1)}};
    store->insertMasterContacts(tree({rebuilt}), kIdentityA);
    EXPECT_EQ(classesOf(1, kIdentityA), (std::vector<std::pair<int64_t, int64_t>>{{5, 0}, {3, 1}, {4, 2}}));
}

TEST_F(NoticeTreeTablesTest, TheSenderNameIsTheIdentitysFirstSchoolsAndEmptyWithoutOne) {
    // With no school stored the answer is an empty text, so a caller needs no separate check.
    EXPECT_EQ(store->masterNoticeSenderName(kIdentityA), "");
    store->insertMasterContacts(tree({school(1, {}), school(2, {})}), kIdentityA);
    // Both schools carry a sender name; the one received first wins.
    EXPECT_EQ(store->masterNoticeSenderName(kIdentityA), "发送人1");
    EXPECT_EQ(store->masterNoticeSenderName(kIdentityB), "");
}

TEST_F(NoticeTreeTablesTest, SignOutEmptiesTheTreeOfEveryIdentity) {
    store->insertMasterContacts(tree({school(1, {group(10, 1, {member(100, "a")})})}), kIdentityA);
    // B's row goes in by plain SQL because insertMasterContacts for B would first remove A's tree,
    // and the test needs rows of two identities at once.
    store->db()->executeUpdate("insert into master_school_table (zuqId, school_id) values (?, ?)", {kIdentityB, 2});
    store->deleteNoticeContactsTable();
    EXPECT_EQ(count("select count(*) from master_school_table") + count("select count(*) from master_class_table") +
                  count("select count(*) from master_contact_table"),
              0);
}

TEST_F(NoticeTreeTablesTest, WithoutAUserDatabaseNothingIsWrittenAndNothingRead) {
    // From here the store has no open database. The write below must simply do nothing, and the
    // queries must return null instead of an empty result set, which is why they are called
    // directly and not through the helpers.
    store->releaseUserDB();
    store->insertMasterContacts(tree({school(1, {group(10, 1, {member(100, "a")})})}), kIdentityA);
    EXPECT_EQ(store->queryAllMasterSchoolsWithZUQId(kIdentityA), nullptr);
    EXPECT_EQ(store->queryAllMasterClassesWithSchoolId(1, kIdentityA), nullptr);
    EXPECT_EQ(store->queryAllMasterContactsWithClassId(10, kIdentityA), nullptr);
    EXPECT_EQ(store->queryMasterSchoolMembersWithSchoolId(1, kIdentityA), nullptr);
    EXPECT_EQ(store->masterNoticeSenderName(kIdentityA), "");
    // Opening a database again shows that the earlier write was dropped and not held back until
    // one was available.
    store->setUserDBWithUserId(42);
    EXPECT_TRUE(schoolIdsOf(kIdentityA).empty());
}

// Several writes meant as one whose transaction cannot begin (another connection holds
// the file at that moment) write nothing, though the file is free again for a moment
// among them: committed one by one, the first rewrite would stand without the second.
TEST_F(NoticeTreeTablesTest, ABatchWhoseTransactionCannotBeginWritesNothingAndSaysSo) {
    // The tree that must outlive the failed batch.
    store->insertMasterContacts(tree({school(1, {group(10, 1, {member(100, "a")})})}), kIdentityA);
    auto other = MISDatabase::databaseWithPath(store->db()->databasePath());
    ASSERT_TRUE(other->open());
    // An immediate transaction takes the write lock at once, without waiting for a first write, so
    // the store's own begin meets a locked file.
    ASSERT_TRUE(other->executeUpdate("begin immediate transaction"));
    const bool kept = store->runInOneTransaction([&] {
        // Frees the file for the first rewrite only. If that one were committed by itself, school
        // 2 would be stored for B and A's tree would be gone.
        other->executeUpdate("rollback transaction");
        store->insertMasterContacts(tree({school(2, {group(20, 0)})}), kIdentityB);
        // Locks the file again, so the second rewrite could not get in even on its own.
        other->executeUpdate("begin immediate transaction");
        store->insertMasterContacts(tree({school(3, {group(30, 0)})}), kIdentityB);
    });
    // Releases the lock taken inside the batch; the batch further down needs the file free.
    other->executeUpdate("rollback transaction");
    other->close();
    EXPECT_FALSE(kept);
    EXPECT_EQ(schoolIdsOf(kIdentityA), std::vector<int64_t>{1});
    EXPECT_EQ(memberIdsOf(10, kIdentityA), std::vector<int64_t>{100});
    EXPECT_TRUE(schoolIdsOf(kIdentityB).empty());

    // Free again, the next batch is kept whole.
    EXPECT_TRUE(store->runInOneTransaction(
        [&] { store->insertMasterContacts(tree({school(2, {group(20, 0)})}), kIdentityB); }));
    // The same rewrite that had to be refused above goes through once the lock is gone.
    EXPECT_EQ(schoolIdsOf(kIdentityB), std::vector<int64_t>{2});
}

// A rewrite that never finishes (the process dies in the middle of it) must leave
// the tree that was stored before: the emptying belongs to the rewrite's transaction.
TEST_F(NoticeTreeTablesTest, ARewriteInterruptedByTheEndOfTheProcessKeepsTheOldTree) {
    store->insertMasterContacts(tree({school(1, {group(10, 1, {member(100, "a")})})}), kIdentityA);
    // Writing a group of the new tree never ends.
    ASSERT_TRUE(store->db()->executeUpdate(
        "create trigger endless after insert on master_class_table begin "
        "select count(*) from (with recursive c(x) as (select 1 union all select x + 1 from c) select x from c); end"));
    // Copied now, because the connection that knows the path is released next.
    const std::string path = store->db()->databasePath();
    // An SQLite connection must not be carried across a fork, so the parent closes its own first
    // and the child opens a fresh one.
    store->releaseUserDB();

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto own = MISSQLiteHandler::handler();
        own->setUserDBWithUserId(42);
        // This empties A's tree and then writes group 20, which fires the trigger. The call never
        // returns, and its transaction stays open with the old rows already deleted inside it.
        own->insertMasterContacts(tree({school(2, {group(20, 0)})}), kIdentityB);
        // Reached only if the rewrite does end. _exit skips the test framework's and the parent's
        // exit handlers, which must not run a second time in the child.
        _exit(0);
    }

    // Wait until the child holds the database inside its rewrite: no other writer gets
    // in, and still none a moment later (not a short statement of the opening). With
    // the write-ahead log readers still get in, so a writer is what the lock keeps out.
    auto reader = MISDatabase::databaseWithPath(path);
    ASSERT_TRUE(reader->open());
    // Tries to become the writer. When that succeeds it gives the lock straight back, or the probe
    // itself would keep the child out.
    auto locked = [&] {
        if (!reader->executeUpdate("begin immediate transaction")) return true;
        reader->executeUpdate("rollback transaction");
        return false;
    };
    bool inside = false;
    // Bounds the wait, so a child that never reaches its rewrite fails the test instead of hanging
    // it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!inside && std::chrono::steady_clock::now() < deadline) {
        if (locked()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            inside = locked();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child is still running and its pid once it has
        // ended. An early end means the trigger did not hold the rewrite, and the test stops here.
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the rewrite ended on its own";
    }
    // SIGKILL cannot be caught, so the child gets no chance to roll back or close anything.
    kill(child, SIGKILL);
    // Waits until the child is really gone, and its file locks with it, before the database is
    // opened again.
    waitpid(child, nullptr, 0);
    reader->close();
    // Checked only after the kill, so that a failure here leaves no child spinning.
    ASSERT_TRUE(inside) << "the rewrite never got under way";

    store->setUserDBWithUserId(42);
    // The trigger is stored in the file and outlived the child; while it exists, any write of a
    // group would run forever.
    ASSERT_TRUE(store->db()->executeUpdate("drop trigger endless"));
    // The deletion of A's rows was never committed, so the next opening must find them all.
    EXPECT_EQ(schoolIdsOf(kIdentityA), std::vector<int64_t>{1});
    EXPECT_EQ(memberIdsOf(10, kIdentityA), std::vector<int64_t>{100});
    EXPECT_TRUE(schoolIdsOf(kIdentityB).empty());
}

} // namespace
