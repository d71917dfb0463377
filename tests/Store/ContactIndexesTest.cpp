// The indexes that keep the contact, class and group upserts from scanning their
// tables: present in every opened file, old files included, and used by every
// statement the batches run.
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/AppFixture.h"

#include "Protocol/Contacts/MISContactParentProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactParentProtocolStudent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolClass.h"
#include "Protocol/Contacts/MISContactTeacherProtocolGroup.h"
#include "Protocol/Contacts/MISContactTeacherProtocolParent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolTeacher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Each test starts with the file of user 9 open. The store's own batches write the rows, and the
// checks read SQLite's schema table and statement counters through store->db(); the counters
// belong to one connection, so it has to be the one that ran the batches.
class ContactIndexesTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        store = MISSQLiteHandler::handler();
        store->setUserDBWithUserId(9);
    }

    // The contact, class and group indexes present (other domains keep indexes of their own).
    std::set<std::string> indexNames();

    int64_t count(const std::string& sql) {
        // A failed query or a missing row gives -1, so neither can pass for a real count of 0.
        auto rs = store->db()->executeQuery(sql);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    // One of everything the contact batches write, `n` records each.
    void writeBatches(int n) {
        // The four kinds of contact take ids from separate ranges, starting at 1, 1001, 2001 and
        // 3001, so they don't collide in contact_table as long as n stays below 1001. A first run
        // on an empty file therefore leaves 4 * n contacts, 12 for n = 3.
        std::vector<std::shared_ptr<MISContactTeacherProtocolTeacher>> teachers;
        std::vector<std::shared_ptr<MISContactTeacherProtocolParent>> parents;
        std::vector<std::shared_ptr<MISContactParentProtocolStudent>> students;
        std::vector<std::shared_ptr<MISContactParentProtocolPubAccount>> accounts;
        std::vector<std::shared_ptr<MISContactTeacherProtocolClass>> classes;
        std::vector<std::shared_ptr<MISContactTeacherProtocolGroup>> groups;
        std::vector<int64_t> members;
        for (int i = 1; i <= n; ++i) {
            auto t = MISContactTeacherProtocolTeacher::create();
            t->teacherID = i;
            teachers.push_back(t);
            auto p = MISContactTeacherProtocolParent::create();
            p->parentID = 1000 + i;
            parents.push_back(p);
            auto s = MISContactParentProtocolStudent::create();
            s->studentID = 2000 + i;
            students.push_back(s);
            auto a = MISContactParentProtocolPubAccount::create();
            a->pubAccountID = 3000 + i;
            accounts.push_back(a);
            members.push_back(i);
        }
        // This needs a second loop because each class and group lists all n members, and the list
        // is complete only after the first. That gives n * n member rows in each member table, 9
        // for n = 3.
        for (int i = 1; i <= n; ++i) {
            auto c = MISContactTeacherProtocolClass::create();
            c->classID = i;
            c->classUserIDs = members;
            classes.push_back(c);
            auto g = MISContactTeacherProtocolGroup::create();
            g->groupID = i;
            g->groupUserIDs = members;
            groups.push_back(g);
        }
        store->insertClassWithContactTeacherProtocolClasses(classes);
        store->insertGroupWithContactTeacherProtocolGroups(groups);
        store->insertContactWithContactParentProtocolPubAccounts(accounts);
        store->insertPubInfosWithContactParentProtocolPubAccounts(accounts);
        store->insertContactWithContactTeacherProtocolTeachers(teachers, false);
        store->insertTeacherInfosWithContactTeacherProtocolTeachers(teachers);
        store->insertContactWithContactTeacherProtocolParents(parents, false);
        store->insertParentInfosWithContactTeacherProtocolParents(parents);
        store->insertContactWithContactTeacherProtocolStudents(students, false);
        store->insertStudentInfosWithContactTeacherProtocolStudents(students);
    }

    std::shared_ptr<MISSQLiteHandler> store;
};

// The tests compare this set for equality, so an index added to or dropped from one of the tables
// in indexNames() must be changed here too. group_table is not among those tables, so an index on
// it would not be reported.
const std::set<std::string> kContactIndexes = {
    "contact_table_contact_id",         "teacher_info_table_contact_id", "parent_info_table_contact_id",
    "student_info_table_contact_id",    "pubaccount_info_table_contact_id", "class_table_class_id",
    "class_member_table_member",        "group_member_table_member",
};

std::set<std::string> ContactIndexesTest::indexNames() {
    const std::set<std::string> tables = {"contact_table",        "teacher_info_table", "parent_info_table",
                                          "student_info_table",   "pubaccount_info_table", "class_table",
                                          "class_member_table",   "group_member_table"};
    std::set<std::string> names;
    // SQLite stores a null sql for the indexes it makes itself for unique and primary key
    // constraints, so this condition leaves only those made by a create index statement.
    auto rs = store->db()->executeQuery("select name, tbl_name from sqlite_master where type = 'index' and sql is not null");
    while (rs && rs->next())
        if (tables.count(*rs->stringForColumn("tbl_name"))) names.insert(*rs->stringForColumn("name"));
    return names;
}

TEST_F(ContactIndexesTest, EachIndexCoversTheKeyItsUpsertSelectsByAndNoneIsUnique) {
    struct Expected {
        const char* index;
        const char* table;
        std::vector<std::string> columns;
    };
    const Expected expected[] = {
        {"contact_table_contact_id", "contact_table", {"contact_id"}},
        {"teacher_info_table_contact_id", "teacher_info_table", {"contact_id"}},
        {"parent_info_table_contact_id", "parent_info_table", {"contact_id"}},
        {"student_info_table_contact_id", "student_info_table", {"contact_id"}},
        {"pubaccount_info_table_contact_id", "pubaccount_info_table", {"contact_id"}},
        {"class_table_class_id", "class_table", {"class_id"}},
        {"class_member_table_member", "class_member_table", {"class_id", "class_member_id"}},
        {"group_member_table_member", "group_member_table", {"group_id", "group_member_id"}},
    };
    EXPECT_EQ(indexNames(), kContactIndexes);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.index);
        auto owner = store->db()->executeQuery("select tbl_name from sqlite_master where name = ?", {e.index});
        ASSERT_TRUE(owner && owner->next());
        EXPECT_EQ(owner->stringForColumn("tbl_name"), e.table);
        std::vector<std::string> columns;
        auto info = store->db()->executeQuery(std::string("pragma index_info(") + e.index + ")");
        while (info && info->next()) columns.push_back(*info->stringForColumn("name"));
        EXPECT_EQ(columns, e.columns);
        auto list = store->db()->executeQuery(std::string("pragma index_list(") + e.table + ")");
        // Uniqueness is reported by index_list, not index_info. The flag makes the test fail when
        // the index isn't listed, since the loop would then check nothing. A unique index could
        // not be created over a table that already holds duplicate keys.
        bool seen = false;
        while (list && list->next())
            if (list->stringForColumn("name") == e.index) {
                seen = true;
                EXPECT_EQ(list->intForColumn("unique"), 0) << "duplicate rows of old files still open";
            }
        EXPECT_TRUE(seen);
    }
}

TEST_F(ContactIndexesTest, AFileWithoutTheIndexesGainsThemAtOpeningAndKeepsItsRows) {
    writeBatches(3);
    // Duplicate keys, as a file written without the upsert's care could hold.
    store->db()->executeUpdate("insert into contact_table (contact_id) values (1)");
    for (const auto& name : kContactIndexes) store->db()->executeUpdate("drop index " + name);
    // Without this the test could pass with the old indexes still in place, having shown nothing
    // about opening.
    ASSERT_TRUE(indexNames().empty());
    const int64_t contacts = count("select count(*) from contact_table");
    const int64_t members = count("select count(*) from class_member_table");
    // The file has to be closed and opened again, because it is the opening that must create the
    // indexes.
    store->releaseUserDB();

    store->setUserDBWithUserId(9);
    EXPECT_EQ(indexNames(), kContactIndexes);
    EXPECT_EQ(count("select count(*) from contact_table"), contacts);
    // Three records of four kinds make 12 contacts, and the duplicate of contact 1 makes 13. The
    // fixed number also rules out two failed counts agreeing at -1.
    EXPECT_EQ(contacts, 13);
    EXPECT_EQ(count("select count(*) from class_member_table"), members);
    EXPECT_EQ(members, 9);
}

TEST_F(ContactIndexesTest, EveryStatementOfTheBatchesFindsItsRowsThroughAnIndex) {
    // Twice, so that both the insert and the update side of every upsert run over
    // tables that hold rows; small batches select each row, big ones read the keys.
    writeBatches(5);
    writeBatches(5);
    // Ids 1 to 5 are stored by now and 6 to 20 are new, so this big batch both updates and
    // inserts; the next one only updates.
    writeBatches(20);
    writeBatches(20);

    // The connection's own prepared statements, as the batches ran them: a statement
    // that scanned a whole table counts full-scan steps.
    auto rs = store->db()->executeQuery("select sql, nscan from sqlite_stmt");
    std::set<std::string> tablesSelected;
    std::vector<std::string> keyed;
    ASSERT_TRUE(rs);
    while (rs->next()) {
        std::string sql = rs->stringForColumn("sql").value_or("");
        // Statements without a where clause are left out because the big batches read all keys of
        // a table on purpose, as with "select contact_id from contact_table". The second condition
        // drops queries on SQLite's own tables.
        if (sql.find(" where ") == std::string::npos || sql.find("sqlite_") != std::string::npos) continue;
        // Not a batch statement: each opening gives the class phone book's entries
        // without a membership one, which reads every entry once by design.
        if (sql.rfind("insert or ignore into teacher_class_phonebook_members (class_id, user_id) select", 0) == 0)
            continue;
        SCOPED_TRACE(sql);
        EXPECT_EQ(rs->longLongIntForColumn("nscan"), 0) << "a full table scan";
        keyed.push_back(sql);
        if (sql.rfind("select", 0) == 0) {
            // The 6 is the length of " from ". In "select 1 from contact_table where contact_id =
            // ?" the name starts at 14 and ends before the space at 27.
            auto from = sql.find(" from ") + 6;
            tablesSelected.insert(sql.substr(from, sql.find(' ', from) - from));
        }
    }
    // The texts are already copied into keyed, so the listing can be closed before the explain
    // queries prepare more statements on the same connection.
    rs->close();
    // The exact set keeps the loop above from passing on too little, for example if a batch
    // statement was no longer cached.
    EXPECT_EQ(tablesSelected, (std::set<std::string>{"class_table", "class_member_table", "group_table",
                                                     "group_member_table", "contact_table", "teacher_info_table",
                                                     "parent_info_table", "student_info_table",
                                                     "pubaccount_info_table"}))
        << "every upsert's select was seen";

    // And the planner says so for each of them: a search by index, never a scan.
    for (const auto& sql : keyed) {
        SCOPED_TRACE(sql);
        // One default value is bound for each question mark, two for a select by class_id and
        // class_member_id. Their content doesn't matter, as explain query plan describes a
        // statement without running it, so the updates in keyed change no rows.
        std::vector<MISSQLValue> args(static_cast<size_t>(std::count(sql.begin(), sql.end(), '?')));
        auto plan = store->db()->executeQuery("explain query plan " + sql, args);
        ASSERT_TRUE(plan);
        int steps = 0;
        while (plan->next()) {
            std::string detail = plan->stringForColumn("detail").value_or("");
            ++steps;
            // rfind with position 0 tests for a prefix: a step that reads a whole table starts
            // with SCAN instead.
            EXPECT_EQ(detail.rfind("SEARCH", 0), 0u) << detail;
            // A lookup by integer primary key goes straight to the row in the table's own tree, so
            // it counts as a search although no separate index is named.
            EXPECT_TRUE(detail.find("USING INDEX") != std::string::npos ||
                        detail.find("USING COVERING INDEX") != std::string::npos ||
                        detail.find("USING INTEGER PRIMARY KEY") != std::string::npos)
                << detail;
        }
        // An empty plan would otherwise pass without a single check.
        EXPECT_GT(steps, 0);
    }
}

// A big batch reads the stored keys of each table once, instead of a select per row,
// and still writes one row per key, a key listed twice included.
TEST_F(ContactIndexesTest, ABigBatchReadsTheStoredKeysOnceAndKeepsOneRowPerKey) {
    writeBatches(20);
    // The text must match the store's statement to the letter. A sum over no rows is still one row
    // in SQL, so a statement that was never prepared does not end in the -1 of a failed query.
    auto runs = [&](const std::string& sql) {
        auto rs = store->db()->executeQuery("select sum(run) from sqlite_stmt where sql = ?", {sql});
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    };
    EXPECT_EQ(runs("select 1 from contact_table where contact_id = ?"), 0);
    // One read for each of the four contact batches: public accounts, teachers, parents and
    // students.
    EXPECT_EQ(runs("select contact_id from contact_table"), 4);
    EXPECT_EQ(runs("select 1 from class_member_table where class_id = ? and class_member_id = ?"), 0);
    // Member keys are read once per class, so 20 classes with 20 members each cost 20 reads where
    // a select per row would take 400.
    EXPECT_EQ(runs("select class_member_id from class_member_table where class_id = ?"), 20);

    std::vector<std::shared_ptr<MISContactTeacherProtocolTeacher>> teachers;
    for (int i = 0; i < 20; ++i) {
        auto t = MISContactTeacherProtocolTeacher::create();
        // Records 0 and 10 both get id 100, with the names "第0" and "第10". The ids 100 to 109 lie
        // outside the ranges writeBatches(20) used, so each key is new to the table and repeated
        // only within the batch.
        t->teacherID = 100 + i % 10; // every id twice
        t->teacherName = "第" + std::to_string(i);
        teachers.push_back(t);
    }
    // Keys read once at the start don't include those the batch itself adds, so the second record
    // of an id has to be recognised some other way. The indexes are not unique and would not stop
    // a second row.
    store->insertContactWithContactTeacherProtocolTeachers(teachers, false);
    store->insertTeacherInfosWithContactTeacherProtocolTeachers(teachers);
    EXPECT_EQ(count("select count(*) from contact_table where contact_id >= 100 and contact_id < 110"), 10);
    EXPECT_EQ(count("select count(*) from teacher_info_table where contact_id >= 100 and contact_id < 110"), 10);
    // The later record of a key is the one stored.
    auto name = store->db()->executeQuery("select contact_name from contact_table where contact_id = 100");
    ASSERT_TRUE(name && name->next());
    EXPECT_EQ(name->stringForColumnIndex(0), "第10");
}

} // namespace
