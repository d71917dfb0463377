// The contact rows and the details rows of each kind, written from the records of
// the contact list bodies, against a real user database file.
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/UserDatabaseFixture.h"

#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "Platform/Log.h"
#include "Protocol/Contacts/MISContactParentProtocol.h"
#include "Protocol/Contacts/MISContactParentProtocolParent.h"
#include "Protocol/Contacts/MISContactParentProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactParentProtocolStudent.h"
#include "Protocol/Contacts/MISContactParentProtocolTeacher.h"
#include "Protocol/Contacts/MISContactStudentProtocolStudent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolParent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactTeacherProtocolTeacher.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Cut to 32 bits, 5000000000 would come back as 705032704 (5000000000 - 4294967296), a plausible
// positive id, so the tests that use this constant compare the full number.
constexpr int64_t kBig = 5000000000; // above 2^31 and 2^32

// The contact id is set 100 above the user id so that the two columns fed from them can't be mixed
// up unnoticed: for kBig the row must show contact_id 5000000000 and contact_server_id 5000000100.
// Visibility, honour, class list and preset are not set here; a test that depends on them sets
// them itself. State 1 stands for a friend in the cases below.
std::shared_ptr<MISContactTeacherProtocolTeacher> teacherRecord(int64_t id, int8_t state = 1) {
    auto r = MISContactTeacherProtocolTeacher::create();
    r->teacherContactID = id + 100;
    r->teacherID = id;
    r->teacherAvatarURL = "http://a/t.png";
    r->teacherName = "王芳";
    r->teacherSex = 2;
    r->teacherBirthday = "1980-01-02";
    r->teacherLevel = 7;
    r->teacherSignature = "签名";
    r->teacherAliase = "王老师";
    r->teacherAliasesPY = "wanglaoshi";
    r->teacherFriendState = state;
    r->teacherVerifyText = "你好";
    r->teacherPhone = "13800000001";
    return r;
}

// The parent and the child get different avatar URLs, because the contact row takes one of them
// and a test has to tell which. The child's id, name and class list are left for the test to set.
std::shared_ptr<MISContactTeacherProtocolParent> parentRecord(int64_t id, int8_t state = 1) {
    auto r = MISContactTeacherProtocolParent::create();
    r->parentContactID = id + 100;
    r->parentID = id;
    r->parentAvatarURL = "http://a/parent.png";
    r->parentName = "李四";
    r->parentSex = 1;
    r->parentBirthday = "1985";
    r->parentLevel = 3;
    r->parentSignature = "s";
    r->parentAliase = "小明妈妈";
    r->parentAliasesPY = "xiaomingmama";
    r->parentFriendState = state;
    r->parentVerifyText = "v";
    r->parentPhone = "13800000002";
    r->childAvatarURL = "http://a/child.png";
    return r;
}

// Signature and alias are set to empty text, and no verify text is given. Like the other builders,
// it keeps the contact id 100 above the user id.
std::shared_ptr<MISContactParentProtocolStudent> studentRecord(int64_t id, int8_t state = 1) {
    auto r = MISContactParentProtocolStudent::create();
    r->studentContactID = id + 100;
    r->studentID = id;
    r->studentAvatarURL = "http://a/s.png";
    r->studentName = "小明";
    r->studentSex = 1;
    r->studentBirthday = "2015-06-01";
    r->studentLevel = 1;
    r->studentSignature = "";
    r->studentAliase = "";
    r->studentAliasesPY = "xiaoming";
    r->studentFriendState = state;
    r->studentPhone = "13800000003";
    return r;
}

// One template serves both public account record classes, since they share these field names. The
// account starts visible and with preset 1, so a stored 1 comes from the record and a test can
// switch visibility off to see an overwrite.
template <class Record>
std::shared_ptr<Record> pubAccountRecord(int64_t id) {
    auto r = Record::create();
    r->pubAccountContactID = id + 100;
    r->pubAccountID = id;
    r->pubAccountAvatarURL = "http://a/p.png";
    r->pubAccountName = "校园公众号";
    r->pubAccountNamePY = "xiaoyuan";
    r->pubAccountSignature = "欢迎";
    r->pubAccountVisible = true;
    r->pubAccountPreset = 1;
    return r;
}

// Adds raw SQL lookups on top of the fixture's store, so that what an insert wrote can be read
// back without going through the store's own query methods.
class ContactTablesTest : public testsupport::UserDatabaseFixture {
protected:
    // The first row of a query, or nullptr.
    std::shared_ptr<MISResultSet> row(const std::string& sql, const std::vector<MISSQLValue>& args = {}) {
        // The set is handed back already standing on its first row, so callers read columns at
        // once and must not call next() first. The sets that the store's own queries return below
        // do need that call. A null set and an empty one both end as nullptr.
        auto rs = store->db()->executeQuery(sql, args);
        return rs && rs->next() ? rs : nullptr;
    }

    // Gives nullptr when the contact has no row, which the deletion tests compare against. Reading
    // a column straight off the result presumes that the row exists; tests that can't presume it
    // assert the pointer first.
    std::shared_ptr<MISResultSet> contactRow(int64_t id) {
        return row("select * from contact_table where contact_id = ?", {id});
    }

    // -1 stands for a missing row. The states expected in this file run from 0 to 3, so a row that
    // was never written can't pass for state 0.
    int64_t storedState(int64_t id) {
        auto rs = contactRow(id);
        return rs ? rs->longLongIntForColumn("contact_friend_state") : -1;
    }
};

// ---- The friend-state rule -----------------------------------------------------------

enum class Held { Nothing, LiveFriend, State0, State2, SoftDeletedFriend };

// One line of the rule: held is what memory knows of the contact before the insert, serverState is
// what the record brings, and stored is what contact_friend_state must hold afterwards.
struct FriendStateCase {
    const char* name;
    bool isPush;
    Held held;
    bool preset;
    int8_t serverState;
    int32_t stored;
};

// Taken together, the cases say that state 1 is turned into 3 when four things hold: the record is
// pushed, it brings state 1, it is not a preset contact, and memory has no live friend under that
// id. A contact held with state 0 or 2, or a soft-deleted one, does not count as a live friend.
// Otherwise the server's state is stored as it came: the last case writes 2 over a contact held as
// a friend with state 1.
const FriendStateCase kFriendStateCases[] = {
    {"PushOfANewFriend", true, Held::Nothing, false, 1, 3},
    {"SyncOfANewFriend", false, Held::Nothing, false, 1, 1},
    {"PushOfALiveFriend", true, Held::LiveFriend, false, 1, 1},
    {"PushOfAHeldPendingRequest", true, Held::State0, false, 1, 3},
    {"PushOfAHeldHandledRequest", true, Held::State2, false, 1, 3},
    {"PushOfASoftDeletedFriend", true, Held::SoftDeletedFriend, false, 1, 3},
    {"PushOfAPresetNewFriend", true, Held::Nothing, true, 1, 1},
    {"PushOfAPendingRequest", true, Held::Nothing, false, 0, 0},
    {"PushOfAHandledRequest", true, Held::Nothing, false, 2, 2},
    {"SyncOfAHandledRequestOverALiveFriend", false, Held::LiveFriend, false, 2, 2},
};

// The enumerators' order is also the order of the texts in kindName, which uses the value as an
// index.
enum class Kind { Teacher, Parent, Student };

// Looks the text up by position: Teacher is 0, Parent 1, Student 2. A new kind needs its text at
// the matching place, and a case in the switch of the rule test; without the text the index would
// run past the array.
const char* kindName(Kind kind) {
    static const char* const names[] = {"Teacher", "Parent", "Student"};
    return names[static_cast<int>(kind)];
}

// What the test lists print for a parameter: its name, not its bytes.
void PrintTo(const FriendStateCase& c, std::ostream* os) { *os << c.name; }
// GoogleTest finds this overload through the namespace of the argument's type, so it has to stay
// in the same namespace as Kind.
void PrintTo(Kind kind, std::ostream* os) { *os << kindName(kind); }

// The parameter is a pair of rule case and record kind, so that each line of the table is run
// against the insert method of each kind.
class FriendStateRuleTest : public ContactTablesTest,
                            public ::testing::WithParamInterface<std::tuple<FriendStateCase, Kind>> {};

// Memory and the stored row are set up to contradict each other, then a single record is inserted.
// The resulting state shows which of the two was asked. With a live friend in memory and 0 in the
// row, a push of state 1 must store 1; with nothing in memory and 1 in the row, it must store 3.
TEST_P(FriendStateRuleTest, TheStoredStateFollowsTheRule) {
    const auto& [c, kind] = GetParam();
    // The id is 5000000001, so the held contact is found only if the lookup in memory goes by the
    // whole 64-bit id.
    const int64_t id = kBig + 1;
    // The store writes nothing of memory: what it holds is only asked.
    if (c.held != Held::Nothing) {
        // The held contact is of the teacher class even when the record is a parent's or a
        // student's. The expected states are the same for the three kinds, so the rule goes by id,
        // state and delete mark and not by the class of what is held.
        auto held = MISContactTeacher::create();
        held->contactID = id;
        // LiveFriend and SoftDeletedFriend both fall through to state 1. They differ just in the
        // delete mark set on the next line, and that mark alone moves the expected result of a
        // push from 1 to 3.
        held->contactFriendState = c.held == Held::State0 ? 0 : c.held == Held::State2 ? 2 : 1;
        held->isLogicDelete = c.held == Held::SoftDeletedFriend ? 1 : 0;
        // This has to be in place before the insert below, since the rule consults the cache while
        // it works out the state to write.
        MISContactDataHandler::handler()->contactCache[id] = held;
    }
    // A stored row says otherwise: the rule asks memory, never the store.
    store->db()->executeUpdate("insert into contact_table (contact_id, contact_friend_state) values (?, ?)",
                               {id, c.held == Held::LiveFriend ? 0 : 1});

    const int8_t preset = c.preset ? 1 : 0;
    // Each kind has its own state and preset fields and its own insert method, but the
    // expectations after the switch are common to all three.
    switch (kind) {
    case Kind::Teacher: {
        auto r = teacherRecord(id, c.serverState);
        r->teacherPreset = preset;
        store->insertContactWithContactTeacherProtocolTeachers({r}, c.isPush);
        break;
    }
    case Kind::Parent: {
        auto r = parentRecord(id, c.serverState);
        r->parentPreset = preset;
        store->insertContactWithContactTeacherProtocolParents({r}, c.isPush);
        break;
    }
    case Kind::Student: {
        auto r = studentRecord(id, c.serverState);
        r->studentPreset = preset;
        store->insertContactWithContactTeacherProtocolStudents({r}, c.isPush);
        break;
    }
    }
    EXPECT_EQ(storedState(id), c.stored);
    // The preset flag is stored as the record brings it, besides its effect on the state:
    // PushOfAPresetNewFriend ends with state 1 and preset 1.
    EXPECT_EQ(contactRow(id)->intForColumn("contact_preset"), preset);
    // The row written during setup has the same contact_id, so the insert must replace it; a plain
    // insert would leave two rows.
    EXPECT_EQ(count("select count(*) from contact_table"), 1);
}

// Builds names such as PushOfANewFriend_Teacher. GoogleTest wants them unique and made of letters,
// digits and underscores, so the names in the case table must keep to that as well.
std::string friendStateCaseName(const ::testing::TestParamInfo<FriendStateRuleTest::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + kindName(std::get<1>(info.param));
}

// Ten cases times three kinds give thirty tests. A new line in the table adds three more without
// any other change.
INSTANTIATE_TEST_SUITE_P(Cases, FriendStateRuleTest,
                         ::testing::Combine(::testing::ValuesIn(kFriendStateCases),
                                            ::testing::Values(Kind::Teacher, Kind::Parent, Kind::Student)),
                         friendStateCaseName);

// ---- Rows -----------------------------------------------------------------------------------

TEST_F(ContactTablesTest, ATeacherRecordFillsEveryColumnOfItsRowAndItsDetails) {
    // The two inserts further down are independent: the first fills contact_table, the second
    // teacher_info_table, and both rows are keyed by the teacher's user id. The contact insert is
    // a sync, so state 1 is stored unchanged.
    auto r = teacherRecord(kBig);
    r->teacherVisible = true;
    r->teacherHonorInfo = "优秀教师";
    r->teacherClassInfos = std::vector<std::string>{"a", "b"};
    store->insertContactWithContactTeacherProtocolTeachers({r}, false);
    store->insertTeacherInfosWithContactTeacherProtocolTeachers({r});

    auto rs = contactRow(kBig);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->longLongIntForColumn("contact_id"), kBig) << "ids above 2^31 come back whole";
    // 5000000100, the contact id of the record. It has a column of its own, and it is not the key
    // of the row.
    EXPECT_EQ(rs->longLongIntForColumn("contact_server_id"), kBig + 100);
    EXPECT_EQ(rs->stringForColumn("contact_name"), "王芳");
    EXPECT_EQ(rs->stringForColumn("contact_pinyin_name"), "wanglaoshi");
    EXPECT_EQ(rs->intForColumn("contact_sex"), 2);
    EXPECT_EQ(rs->stringForColumn("contact_aliass"), "王老师");
    EXPECT_EQ(rs->intForColumn("contact_friend_state"), 1);
    EXPECT_EQ(rs->intForColumn("contact_preset"), 0);
    EXPECT_EQ(rs->stringForColumn("contact_verify"), "你好");
    EXPECT_EQ(rs->intForColumn("contact_level"), 7);
    EXPECT_EQ(rs->stringForColumn("contact_phone_number"), "13800000001");
    EXPECT_EQ(rs->stringForColumn("contact_signature"), "签名");
    // Despite the column's name, a teacher's birthday is stored here too; the one column serves
    // every kind.
    EXPECT_EQ(rs->stringForColumn("contact_student_birthday"), "1980-01-02");
    EXPECT_EQ(rs->stringForColumn("contact_avatar"), "http://a/t.png");
    // The type is 1 for a teacher, 2 for a parent, 3 for a student and 4 for a public account, as
    // the tests below confirm for the other kinds.
    EXPECT_EQ(rs->intForColumn("contact_type"), 1);
    // SQLite turns a NULL into 0 when it is read as an integer, so the check for 0 on the next
    // line could not tell an unset column from a written 0.
    EXPECT_FALSE(rs->columnIsNull("logic_delete"));
    EXPECT_EQ(rs->intForColumn("logic_delete"), 0);

    auto info = row("select * from teacher_info_table where contact_id = ?", {kBig});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->stringForColumn("teacher_honor"), "优秀教师");
    // "||" follows every class, the last one included; it is a terminator and not a separator. Two
    // classes therefore give two pairs of bars.
    EXPECT_EQ(info->stringForColumn("teacher_class_info"), "a||b||");
    EXPECT_EQ(info->intForColumn("teacher_info_visible"), 1);
    EXPECT_EQ(info->intForColumn("logic_delete"), 0);
}

// Because the stored list is a run of terminated entries, no classes means no text at all, whether
// the list was sent empty or never sent. The honour text does keep that difference: one that never
// came is NULL.
TEST_F(ContactTablesTest, AnEmptyOrUnsetClassListIsStoredAsTheEmptyText) {
    auto empty = teacherRecord(1);
    empty->teacherClassInfos = std::vector<std::string>{};
    auto unset = teacherRecord(2); // not visible: no honour, no list
    store->insertTeacherInfosWithContactTeacherProtocolTeachers({empty, unset});

    auto first = row("select * from teacher_info_table where contact_id = 1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->stringForColumn("teacher_class_info"), "");
    auto second = row("select * from teacher_info_table where contact_id = 2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->stringForColumn("teacher_class_info"), "");
    EXPECT_TRUE(second->columnIsNull("teacher_honor")) << "an honour text that never came is stored as NULL";
    EXPECT_EQ(second->intForColumn("teacher_info_visible"), 0);
}

// A parent contact is shown by the child's picture: the contact row takes childAvatarURL, and the
// URL ending in parent.png must not turn up there. The child's avatar is written a second time in
// the details row, next to the other facts about the child.
TEST_F(ContactTablesTest, AParentRowCarriesTheChildsAvatarAndItsDetailsTheChild) {
    auto r = parentRecord(kBig);
    r->childVisible = true;
    // The child has a user id of its own, 5000000007 here, which must keep its 64 bits in child_id
    // while the details row is still keyed by the parent's id.
    r->childID = kBig + 7;
    r->childName = "小明";
    r->childSex = 1;
    r->childBirthday = "2015";
    r->childClassInfos = std::vector<std::string>{"一年级1班"};
    store->insertContactWithContactTeacherProtocolParents({r}, false);
    store->insertParentInfosWithContactTeacherProtocolParents({r});

    auto rs = contactRow(kBig);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->stringForColumn("contact_avatar"), "http://a/child.png");
    EXPECT_EQ(rs->intForColumn("contact_type"), 2);
    EXPECT_EQ(rs->stringForColumn("contact_aliass"), "小明妈妈");

    auto info = row("select * from parent_info_table where contact_id = ?", {kBig});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->longLongIntForColumn("child_id"), kBig + 7);
    EXPECT_EQ(info->stringForColumn("child_avatar"), "http://a/child.png");
    EXPECT_EQ(info->stringForColumn("child_name"), "小明");
    EXPECT_EQ(info->intForColumn("child_sex"), 1);
    EXPECT_EQ(info->stringForColumn("child_birthday"), "2015");
    EXPECT_EQ(info->stringForColumn("child_class_info"), "一年级1班||");
    EXPECT_EQ(info->intForColumn("child_info_visible"), 1);
}

// In the details row, contact_id and student_id both hold the user id 5000000000. The record's
// contact id, 5000000100, goes to neither of them.
TEST_F(ContactTablesTest, AStudentsDetailsAreKeyedAndNumberedByItsUserId) {
    auto r = studentRecord(kBig);
    r->studentVisible = true;
    r->studentHonorInfo = "三好学生";
    // An empty class name still gets its terminator. The three entries become "a||", "b||" and
    // "||", joined to "a||b||||", so the number of entries can be read back from the text.
    r->studentClassInfos = std::vector<std::string>{"a", "b", ""};
    store->insertContactWithContactTeacherProtocolStudents({r}, false);
    store->insertStudentInfosWithContactTeacherProtocolStudents({r});

    EXPECT_EQ(contactRow(kBig)->intForColumn("contact_type"), 3);
    auto info = row("select * from student_info_table where contact_id = ?", {kBig});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->longLongIntForColumn("student_id"), kBig);
    EXPECT_EQ(info->stringForColumn("student_avatar"), "http://a/s.png");
    EXPECT_EQ(info->stringForColumn("student_name"), "小明");
    EXPECT_EQ(info->intForColumn("student_sex"), 1);
    EXPECT_EQ(info->stringForColumn("student_birthday"), "2015-06-01");
    EXPECT_EQ(info->stringForColumn("student_class_info"), "a||b||||");
    EXPECT_EQ(info->intForColumn("student_info_visible"), 1);
    EXPECT_EQ(info->stringForColumn("student_honorInfo"), "三好学生");
}

// These records carry no friend state, sex, level or alias of their own. The insert fills the gaps
// with 0, and with the account's name for the alias; it takes no push flag either, so the
// friend-state rule plays no part.
TEST_F(ContactTablesTest, APublicAccountIsStoredAsState0WithItsNameAsAlias) {
    store->insertContactWithContactTeacherProtocolPubAccounts(
        {pubAccountRecord<MISContactTeacherProtocolPubAccount>(kBig)});
    store->insertContactWithContactParentProtocolPubAccounts({pubAccountRecord<MISContactParentProtocolPubAccount>(9)});

    // The braces need one common element type for the loop to compile, hence the explicit int64_t
    // around 9 beside the 64-bit constant.
    for (int64_t id : {kBig, int64_t{9}}) {
        // Adds the id to any failure message from the loop body, which otherwise would not say
        // which of the two record classes went wrong.
        SCOPED_TRACE(id);
        auto rs = contactRow(id);
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->longLongIntForColumn("contact_server_id"), id + 100);
        EXPECT_EQ(rs->stringForColumn("contact_name"), "校园公众号");
        EXPECT_EQ(rs->stringForColumn("contact_aliass"), "校园公众号");
        EXPECT_EQ(rs->stringForColumn("contact_pinyin_name"), "xiaoyuan");
        EXPECT_EQ(rs->intForColumn("contact_friend_state"), 0);
        EXPECT_EQ(rs->intForColumn("contact_sex"), 0);
        EXPECT_EQ(rs->intForColumn("contact_level"), 0);
        EXPECT_EQ(rs->intForColumn("contact_preset"), 1);
        for (const char* empty : {"contact_verify", "contact_phone_number", "contact_student_birthday"})
            EXPECT_EQ(rs->stringForColumn(empty), "") << empty;
        EXPECT_EQ(rs->stringForColumn("contact_signature"), "欢迎");
        EXPECT_EQ(rs->stringForColumn("contact_avatar"), "http://a/p.png");
        EXPECT_EQ(rs->intForColumn("contact_type"), 4);
    }
}

// Three inserts for two accounts must leave two rows. The second insert reuses the same record
// with visibility switched off, and the stored flag has to go from 1 to 0; the account from the
// other record class keeps its 1.
TEST_F(ContactTablesTest, PublicAccountDetailsAreUpsertedByAccount) {
    auto visible = pubAccountRecord<MISContactParentProtocolPubAccount>(kBig);
    store->insertPubInfosWithContactParentProtocolPubAccounts({visible});
    visible->pubAccountVisible = false;
    store->insertPubInfosWithContactParentProtocolPubAccounts({visible});
    store->insertPubInfosWithContactTeacherProtocolPubAccounts(
        {pubAccountRecord<MISContactTeacherProtocolPubAccount>(5)});

    EXPECT_EQ(count("select count(*) from pubaccount_info_table"), 2);
    // Unlike the sets from row(), one returned by the store stands before its first row, so next()
    // has to succeed before a column is read.
    auto rs = store->queryPublicAccountInfoWithContactId(kBig);
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->intForColumn("pubaccount_info_visible"), 0);
    auto other = store->queryPublicAccountInfoWithContactId(5);
    ASSERT_TRUE(other && other->next());
    EXPECT_EQ(other->intForColumn("pubaccount_info_visible"), 1);
}

// The second record differs in alias, name, contact id, phone and state, and each of the new
// values must be in the row afterwards. The insert merges nothing: an empty alias from the server
// wipes out the one that was stored.
TEST_F(ContactTablesTest, AnUpsertOverwritesEveryColumnOfTheOneRowTheAliasIncluded) {
    store->insertContactWithContactTeacherProtocolTeachers({teacherRecord(1)}, false);
    // Marks the row as soft-deleted behind the store's back. The insert below must set
    // logic_delete to 0 again, which is how a contact that comes back becomes live.
    store->db()->executeUpdate("update contact_table set logic_delete = 1 where contact_id = 1");
    auto changed = teacherRecord(1, 2);
    changed->teacherAliase = "";
    changed->teacherName = "王芳芳";
    // Was 101. The row is matched by the user id and not by this value, so a changed contact id
    // updates the existing row instead of adding one.
    changed->teacherContactID = 555;
    changed->teacherPhone = "139";
    store->insertContactWithContactTeacherProtocolTeachers({changed}, false);

    EXPECT_EQ(count("select count(*) from contact_table"), 1);
    auto rs = contactRow(1);
    EXPECT_EQ(rs->stringForColumn("contact_aliass"), "");
    EXPECT_EQ(rs->stringForColumn("contact_name"), "王芳芳");
    EXPECT_EQ(rs->longLongIntForColumn("contact_server_id"), 555);
    EXPECT_EQ(rs->stringForColumn("contact_phone_number"), "139");
    EXPECT_EQ(rs->intForColumn("contact_friend_state"), 2);
    EXPECT_EQ(rs->intForColumn("logic_delete"), 0);
}

// Records are written in list order, each over the one before it, so the last alias wins. The null
// entry between them is passed over and does not stop the rest of the batch.
TEST_F(ContactTablesTest, ARecordListedTwiceInOneBatchLeavesOneRowWithTheLaterValues) {
    auto first = teacherRecord(1);
    auto second = teacherRecord(1);
    second->teacherAliase = "后来的";
    store->insertContactWithContactTeacherProtocolTeachers({first, nullptr, second}, false);
    EXPECT_EQ(count("select count(*) from contact_table"), 1);
    EXPECT_EQ(contactRow(1)->stringForColumn("contact_aliass"), "后来的");
}

// Deleting all contacts clears contact_table and no other table checked here: the details row and
// the class member row must both survive.
TEST_F(ContactTablesTest, DeletingAllContactsKeepsTheDetailsRowsAndAReturningContactOverwritesThem) {
    auto r = teacherRecord(1);
    r->teacherVisible = true;
    r->teacherHonorInfo = "旧";
    store->insertContactWithContactTeacherProtocolTeachers({r}, false);
    store->insertTeacherInfosWithContactTeacherProtocolTeachers({r});
    store->insertClassMemberWithClassId(10, 1);

    store->deleteAllContacts();
    EXPECT_EQ(count("select count(*) from contact_table"), 0);
    EXPECT_EQ(count("select count(*) from teacher_info_table"), 1);
    EXPECT_EQ(count("select count(*) from class_member_table"), 1);

    r->teacherHonorInfo = "新";
    // The surviving details row is still there under the same contact_id, so this has to overwrite
    // it: one row, and the honour text changed from the old to the new value.
    store->insertTeacherInfosWithContactTeacherProtocolTeachers({r});
    EXPECT_EQ(count("select count(*) from teacher_info_table"), 1);
    EXPECT_EQ(row("select * from teacher_info_table")->stringForColumn("teacher_honor"), "新");
}

// A teacher and a parent share one phone number, so the number alone does not settle whose id is
// returned. The role uses the same values as contact_type, 1 for teachers and 2 for parents.
TEST_F(ContactTablesTest, ThePhoneLookupGoesByRole) {
    auto teacher = teacherRecord(kBig + 1);
    teacher->teacherPhone = "13900000000";
    auto parent = parentRecord(kBig + 2);
    parent->parentPhone = "13900000000";
    store->insertContactWithContactTeacherProtocolTeachers({teacher}, false);
    store->insertContactWithContactTeacherProtocolParents({parent}, false);

    EXPECT_EQ(store->queryContactIdWithMobile("13900000000", 2), kBig + 2);
    EXPECT_EQ(store->queryContactIdWithMobile("13900000000", 1), kBig + 1);
    EXPECT_EQ(store->queryContactIdWithMobile("13900000000"), kBig + 1) << "without a role: teachers";
    // 0 is the answer for nothing found, here because no student has the number and on the next
    // line because no teacher has it. It can't be told apart from a contact whose id is 0.
    EXPECT_EQ(store->queryContactIdWithMobile("13900000000", 3), 0);
    EXPECT_EQ(store->queryContactIdWithMobile("13900000001", 1), 0);
}

// Three outcomes have to be kept apart: the alias itself, nullopt for a contact whose alias is
// NULL, and an empty string when no contact has the number. A set optional therefore does not
// prove that a contact was found.
TEST_F(ContactTablesTest, TheAliasByPhoneIsNothingForNullAndEmptyForNoContact) {
    store->insertContactWithContactTeacherProtocolTeachers({teacherRecord(1)}, false);
    // The row is written by hand because the alias column has to stay NULL, which leaving it out
    // of the column list achieves.
    store->db()->executeUpdate("insert into contact_table (contact_id, contact_phone_number) values (2, '137')");

    EXPECT_EQ(store->queryContactAliassWithMobile("13800000001"), "王老师");
    EXPECT_EQ(store->queryContactAliassWithMobile("137"), std::nullopt);
    EXPECT_EQ(store->queryContactAliassWithMobile("000"), std::optional<std::string>(""));
}

TEST_F(ContactTablesTest, SingleContactUpdatesDeletesAndStaleMarks) {
    // Contact 1 is given state 3 so that the later update to 1 is a visible change, and the second
    // teacher is there to show that updates stay with one contact.
    store->insertContactWithContactTeacherProtocolTeachers({teacherRecord(1, 3), teacherRecord(kBig)}, false);
    store->insertContactWithContactTeacherProtocolParents({parentRecord(2)}, false);
    store->insertGroupMemberWithGroupId(20, 1);

    store->updateContactWithAlias("新别名", 1);
    store->updateContactWithFriendState(1, 1);
    auto one = contactRow(1);
    EXPECT_EQ(one->stringForColumn("contact_aliass"), "新别名");
    EXPECT_EQ(one->intForColumn("contact_friend_state"), 1);
    EXPECT_EQ(contactRow(kBig)->stringForColumn("contact_aliass"), "王老师") << "only that contact";

    // The lookup takes the record's contact id, 5000000100, and leads back to the row whose user
    // id is 5000000000.
    auto byRelation = store->queryContactWithContactServerId(kBig + 100);
    ASSERT_TRUE(byRelation && byRelation->next());
    EXPECT_EQ(byRelation->longLongIntForColumn("contact_id"), kBig);

    // A contact is marked stale by making its type negative, so the kind can still be read from
    // the number: the parent's 2 becomes -2.
    store->updateContactAsOldWithContactId(2);
    EXPECT_EQ(contactRow(2)->intForColumn("contact_type"), -2);
    // Run over rows of which one is already marked. Simply flipping the sign would turn the
    // parent's -2 back into 2 and make it look current again.
    store->updateAllContactsAsOld();
    EXPECT_EQ(contactRow(1)->intForColumn("contact_type"), -1);
    EXPECT_EQ(contactRow(2)->intForColumn("contact_type"), -2) << "a stale mark stays negative";

    store->deleteContactWithContactId(1);
    EXPECT_EQ(contactRow(1), nullptr);
    EXPECT_EQ(count("select count(*) from group_member_table"), 1) << "member rows stay";
    // The row with this id is a teacher's, stale by now with type -1, and it is removed all the
    // same: the deletion goes by id and does not ask for type 4.
    store->deletePublicAccountWithContactId(kBig);
    EXPECT_EQ(contactRow(kBig), nullptr);

    std::vector<int64_t> all;
    // Contact 2 is still returned although its type is -2, so this query does not leave out stale
    // rows.
    auto rs = store->queryAllContact();
    while (rs && rs->next()) all.push_back(rs->longLongIntForColumn("contact_id"));
    EXPECT_EQ(all, std::vector<int64_t>{2});
}

// The inserts named after one protocol must also take the record classes of the family and student
// sides, and give the same types, flags and states. Most fields are left unset on purpose of the
// check: just those that the expectations read are filled in.
TEST_F(ContactTablesTest, TheFamilySideAndStudentSideRecordClassesAreStoredAlike) {
    auto teacher = MISContactParentProtocolTeacher::create();
    teacher->teacherID = 1;
    teacher->teacherAliase = "t";
    teacher->teacherFriendState = 1;
    teacher->teacherVisible = 2; // the byte as read: any non-zero value is set
    teacher->teacherClassInfos = std::vector<std::string>{"c"};
    auto parent = MISContactParentProtocolParent::create();
    parent->parentID = 2;
    parent->childAvatarURL = "http://a/c.png";
    parent->childVisible = 2;
    auto student = MISContactStudentProtocolStudent::create();
    student->studentID = 3;
    student->studentFriendState = 1;
    auto account = pubAccountRecord<MISContactParentProtocolPubAccount>(4);

    // Inserted as a push while the others are not, so this teacher's state 1 must be stored as 3.
    store->insertContactWithContactTeacherProtocolTeachers({teacher}, true);
    store->insertTeacherInfosWithContactTeacherProtocolTeachers({teacher});
    store->insertContactWithContactTeacherProtocolParents({parent}, false);
    store->insertParentInfosWithContactTeacherProtocolParents({parent});
    store->insertContactWithContactTeacherProtocolStudents({student}, false);
    store->insertStudentInfosWithContactTeacherProtocolStudents({student});

    EXPECT_EQ(contactRow(1)->intForColumn("contact_type"), 1);
    EXPECT_EQ(contactRow(1)->intForColumn("contact_friend_state"), 3) << "the rule holds for every record class";
    // The record said 2; the column holds 1. Visibility is reduced to 0 or 1 on its way into the
    // details table, for the child's flag two lines down as well.
    EXPECT_EQ(row("select * from teacher_info_table where contact_id = 1")->intForColumn("teacher_info_visible"), 1);
    EXPECT_EQ(contactRow(2)->stringForColumn("contact_avatar"), "http://a/c.png");
    EXPECT_EQ(row("select * from parent_info_table where contact_id = 2")->intForColumn("child_info_visible"), 1);
    EXPECT_EQ(contactRow(3)->intForColumn("contact_type"), 3);
    EXPECT_EQ(row("select * from student_info_table where contact_id = 3")->longLongIntForColumn("student_id"), 3);

    // A whole family-side body as one merge: every kind with its details, no push.
    auto body = MISContactParentProtocol::create();
    // The same objects go on with new ids, so that rows found under 11 to 14 can only come from
    // the merge and not from the single inserts above.
    teacher->teacherID = 11;
    parent->parentID = 12;
    auto familyStudent = MISContactParentProtocolStudent::create();
    familyStudent->studentID = 13;
    account->pubAccountID = 14;
    body->teachers = {teacher};
    body->parents = {parent};
    body->students = {familyStudent};
    body->pubAccounts = {account};
    // This one call has to write both the contact rows and the details rows for the four lists of
    // the body.
    store->insertContactWithContactParentProtocol(*body);
    for (int64_t id : {11, 12, 13, 14}) EXPECT_TRUE(contactRow(id)) << id;
    // The same teacher, still bringing state 1, was stored as 3 under id 1 when pushed and is
    // stored as 1 here.
    EXPECT_EQ(contactRow(11)->intForColumn("contact_friend_state"), 1) << "a merge is no push";
    EXPECT_TRUE(row("select * from teacher_info_table where contact_id = 11"));
    EXPECT_TRUE(row("select * from parent_info_table where contact_id = 12"));
    EXPECT_TRUE(row("select * from student_info_table where contact_id = 13"));
    EXPECT_TRUE(row("select * from pubaccount_info_table where contact_id = 14"));
}

// These upserts take single values in place of records, and the contact id is an argument of its
// own: last for the teacher, first for the parent and the student.
TEST_F(ContactTablesTest, TheDetailsQueriesAndTheSingleUpsertsReadAndWriteByContactId) {
    store->insertTeacherInfoWithHonorInfo(std::string("h"), {"x"}, true, kBig);
    // The second write for the same contact passes no honour text. The column must become NULL;
    // the "h" from the line before is not kept.
    store->insertTeacherInfoWithHonorInfo(std::nullopt, {}, false, kBig);
    store->insertParentInfoWithContactId(kBig, 9, "a", std::nullopt, 1, std::nullopt, {}, false);
    // Here the student's id, 8, is given separately from the contact id, whereas the insert from
    // records uses the user id for both.
    store->insertStudentInfoWithContactId(kBig, 8, "a", "n", 1, "b", {"y"}, true, std::nullopt);

    auto teacher = store->queryTeacherInfoWithContactId(kBig);
    ASSERT_TRUE(teacher && teacher->next());
    EXPECT_TRUE(teacher->columnIsNull("teacher_honor"));
    EXPECT_EQ(teacher->stringForColumn("teacher_class_info"), "");
    EXPECT_FALSE(teacher->next()) << "one row per contact";
    auto all = store->queryAllTeacherInfo();
    ASSERT_TRUE(all && all->next());
    EXPECT_FALSE(all->next());

    auto parent = store->queryParentInfoWithContactId(kBig);
    ASSERT_TRUE(parent && parent->next());
    EXPECT_EQ(parent->longLongIntForColumn("child_id"), 9);
    EXPECT_TRUE(parent->columnIsNull("child_name"));
    auto student = store->queryStudentInfoWithContactId(kBig);
    ASSERT_TRUE(student && student->next());
    EXPECT_EQ(student->longLongIntForColumn("student_id"), 8);
    EXPECT_EQ(student->stringForColumn("student_class_info"), "y||");
}

// Without an open database, writes do nothing and queries answer as if there were no match: a null
// result set, id 0, or an empty alias.
TEST_F(ContactTablesTest, WithNoUserDatabaseEveryContactOperationIsAQuietNoOp) {
    store->releaseUserDB();
    // Started after the release, so what is counted below comes from the operations on the closed
    // store and not from closing it.
    platform::log::Capture capture;
    store->insertContactWithContactTeacherProtocolTeachers({teacherRecord(1)}, true);
    store->insertTeacherInfosWithContactTeacherProtocolTeachers({teacherRecord(1)});
    store->insertContactWithContactTeacherProtocolPubAccounts({});
    store->updateAllContactsAsOld();
    store->deleteAllContacts();
    EXPECT_EQ(store->queryAllContact(), nullptr);
    EXPECT_EQ(store->queryContactWithContactId(1), nullptr);
    EXPECT_EQ(store->queryContactIdWithMobile("13800000001", 1), 0);
    EXPECT_EQ(store->queryContactAliassWithMobile("13800000001"), std::optional<std::string>(""));
    EXPECT_EQ(capture.count(platform::log::Level::Error), 0u);

    // Once a user database is open again the contact table is empty: the insert attempted in
    // between was dropped and not kept for later.
    store->setUserDBWithUserId(42);
    EXPECT_EQ(count("select count(*) from contact_table"), 0);
}

} // namespace
