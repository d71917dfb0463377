/*
 * Checks how the store keeps the user, setting, teaching, school-code, identity and splash tables,
 * by writing through the store's methods and reading back through its queries or through raw SQL.
 * The fixture supplies `store`. The user and setting tests insert the single row first, since the
 * column updates name no user and need a row to change. Refusals and failed statements are seen
 * through a log Capture, which has to exist before the call it watches; what was really committed
 * is seen through a second connection.
 */
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"
#include "Store/MISSQLiteHandler.h"

#include "support/UserDatabaseFixture.h"

#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Contacts/MISTeachInfo.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Platform/Log.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

class UserTablesTest : public testsupport::UserDatabaseFixture {
protected:
    // Steps onto the first row before returning, so the caller can read columns at once. Null
    // stands for a failed query as well as an empty table, so assert the result before using it.
    std::shared_ptr<MISResultSet> firstUserRow() {
        auto rs = store->queryUser();
        return rs && rs->next() ? rs : nullptr;
    }

    // The result already stands on its row; another next() would move past it.
    std::shared_ptr<MISResultSet> firstSettingRow() {
        auto rs = store->querySetting();
        return rs && rs->next() ? rs : nullptr;
    }

    // Only the subject varies, so tests tell rows apart by it. The two class names differ from
    // each other, so that swapped columns would show when a row is read back.
    static std::shared_ptr<MISTeachInfo> teach(const std::string& subject) {
        auto t = MISTeachInfo::create();
        t->leadClassName = "一年级1班";
        t->teachClassName = "一年级2班";
        t->subjectName = subject;
        t->schoolName = "实验小学";
        return t;
    }
};

TEST_F(UserTablesTest, AFreshUserRowHoldsItsDefaults) {
    store->insertUserWithUserId(42);
    auto rs = firstUserRow();
    // ASSERT leaves the test on failure, while EXPECT goes on; the lines below would otherwise
    // dereference a null result.
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->longLongIntForColumn("userId"), 42);
    for (const char* column : {"phoneNumber", "password", "sid", "userName", "signature", "avatarURL", "birthday",
                               "childName", "childClassInfo", "splashURL"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(rs->stringForColumn(column), "");
    }
    EXPECT_EQ(rs->dateForColumn("birthday"), std::nullopt) << "the empty default is no date";
    // SQLite reads NULL as the number 0, so the null check is what tells a stored zero from a
    // missing value.
    for (const char* column : {"exp", "level", "sex", "role", "childSex", "relation", "isAutoLogin", "isDataAvailabe",
                               "isRegisterUser", "lastReceivedMsgID"}) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(rs->columnIsNull(column));
        EXPECT_EQ(rs->longLongIntForColumn(column), 0);
    }
    // These two dates start as NULL, unlike birthday, whose default is an empty text.
    EXPECT_TRUE(rs->columnIsNull("loginDate"));
    EXPECT_TRUE(rs->columnIsNull("expireTime"));
}

TEST_F(UserTablesTest, AFreshSettingRowHoldsItsDefaults) {
    store->insertSettingWithUserId(42);
    auto rs = firstSettingRow();
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->longLongIntForColumn("userId"), 42);
    // The default is 2^32 - 1, too large for a signed 32-bit int, hence the 64-bit read.
    EXPECT_EQ(rs->longLongIntForColumn("notifyTime"), 4294967295);
    EXPECT_EQ(rs->intForColumn("fontSizeType"), 1);
    EXPECT_TRUE(rs->boolForColumn("isSpeakerMode"));
    EXPECT_TRUE(rs->columnIsNull("updatePBTime"));
    for (const char* column : {"notifySoundId", "isFilterConfirmMsg", "bAddFriendCheck", "bTeacherPhoneShow",
                               "bSearchPhoneCheck", "isHiden", "isSyncFavorite", "hasOrderedPB"}) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(rs->columnIsNull(column));
        EXPECT_EQ(rs->intForColumn(column), 0);
    }
    // A NULL time comes back as no value, not as an empty text.
    EXPECT_EQ(store->queryPBUpdateTime(), std::nullopt);
}

// The second insert must neither add a row nor replace the first: after ids 42 and 43, each table
// still holds 42, and the second next() finds nothing more.
TEST_F(UserTablesTest, TheSingleRowsAreMadeOnceWhateverIdComesLater) {
    store->insertUserWithUserId(42);
    store->insertUserWithUserId(43);
    store->insertSettingWithUserId(42);
    store->insertSettingWithUserId(43);
    for (auto rs : {store->queryUser(), store->querySetting()}) {
        ASSERT_TRUE(rs && rs->next());
        EXPECT_EQ(rs->longLongIntForColumn("userId"), 42);
        EXPECT_FALSE(rs->next());
    }
}

TEST_F(UserTablesTest, ColumnUpdatesBindNumbersTextsDatesAndNil) {
    store->insertUserWithUserId(42);
    // The value is 2^33 + 1, so a binding cut to 32 bits would store 1 and fail the check below.
    const int64_t cursor = 8589934593; // above 2^31
    store->updateUserValue(cursor, "lastReceivedMsgID");
    // int8_t is a character type in C++; reading back 2 shows that it was bound as a number and
    // not as a one-letter text.
    store->updateUserValue(int8_t{2}, "role");
    store->updateUserValue(true, "isAutoLogin");
    // A string literal converts to bool more readily than to std::string, so a wrongly chosen
    // overload would store 1 here.
    store->updateUserValue("13800000000", "phoneNumber");
    store->updateUserValue(platform::Date{testsupport::kStartTime}, "loginDate");
    // An empty optional plays the part of nil. The column starts as an empty text, so finding NULL
    // proves that the update took place.
    store->updateUserValue(std::optional<std::string>(), "signature");

    auto rs = firstUserRow();
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->longLongIntForColumn("lastReceivedMsgID"), cursor);
    EXPECT_EQ(rs->intForColumn("role"), 2);
    EXPECT_TRUE(rs->boolForColumn("isAutoLogin"));
    EXPECT_EQ(rs->stringForColumn("phoneNumber"), "13800000000");
    EXPECT_EQ(rs->dateForColumn("loginDate"), platform::Date{testsupport::kStartTime});
    EXPECT_TRUE(rs->columnIsNull("signature")) << "nil writes NULL";
}

// The names come from the schema itself, so a column added to either table is covered without a
// change here.
TEST_F(UserTablesTest, EveryColumnOfBothTablesCanBeUpdatedByItsNameInAnyCase) {
    store->insertUserWithUserId(42);
    store->insertSettingWithUserId(42);
    // Opened after the inserts, so it counts only the errors of the updates. A refused name logs
    // one error, so a count of zero means that every name was accepted.
    platform::log::Capture capture;
    for (const char* table : {"user", "setting"}) {
        auto columns = store->db()->executeQuery(std::string("pragma table_info(") + table + ")");
        while (columns->next()) {
            std::string name = *columns->stringForColumn("name");
            if (name == "userId") continue; // the key stays, so the row stays found below
            // Without the std::string, == would compare two addresses instead of the characters.
            if (std::string(table) == "user")
                store->updateUserValue(7, name);
            else
                store->updateSettingValue(7, name);
        }
    }
    // The loop left 7 in this column, so the 3 read below can only come from the upper-case name.
    // SQLite ignores case in column names.
    store->updateSettingValue(3, "FONTSIZETYPE");
    EXPECT_EQ(capture.count(platform::log::Level::Error), 0u);
    auto user = firstUserRow();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->intForColumn("lastReceivedMsgID"), 7);
    EXPECT_EQ(user->intForColumn("isDataAvailabe"), 7);
    auto setting = firstSettingRow();
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->intForColumn("notifyTime"), 7);
    EXPECT_EQ(setting->intForColumn("fontSizeType"), 3);
}

// SQL cannot bind a column name as a parameter, so a key has to match a column of its own table
// before it may become part of a statement.
TEST_F(UserTablesTest, AKeyThatIsNotAColumnIsRefusedLoggedAndChangesNothing) {
    store->insertUserWithUserId(42);
    store->insertSettingWithUserId(42);
    // Differs from both the empty default and the "x" written below, so a lost value and a
    // slipped-through write would each show.
    store->updateUserValue("kept", "userName");

    // Each key breaks the rule in its own way: empty, unknown, a second assignment, a second
    // statement, a changed condition, another table's column, a trailing space. Put into "set
    // <key> = ?", the third would write userName as well as role, and the fifth would set role to
    // 3 under a condition of its own.
    const char* keys[] = {
        "",
        "nickname",
        "userName = 'x', role",
        "userName = ?; drop table user; --",
        "role = 3 where 1 or role",
        "isSpeakerMode", // a setting column is not a user column
        "userName ",
    };
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        // A new capture for each key makes the expected count one per key instead of a running
        // total.
        platform::log::Capture capture;
        store->updateUserValue("x", key);
        EXPECT_EQ(capture.count(platform::log::Level::Error), 1u);
        EXPECT_TRUE(capture.contains("not a column"));
    }
    platform::log::Capture capture;
    // Both columns named here default to 1, so if either assignment ran, its 0 would show in the
    // checks at the end.
    store->updateSettingValue(0, "isSpeakerMode = 0, fontSizeType");
    store->updateSettingValue(0, "userName");
    EXPECT_EQ(capture.count(platform::log::Level::Error), 2u);

    auto user = firstUserRow();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->stringForColumn("userName"), "kept");
    EXPECT_EQ(user->intForColumn("role"), 0);
    auto setting = firstSettingRow();
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->intForColumn("fontSizeType"), 1);
    EXPECT_EQ(setting->intForColumn("isSpeakerMode"), 1);
}

TEST_F(UserTablesTest, TeachingInformationIsReplacedWholeAndReadBackInOrder) {
    // Four entries make three rows: the null one is passed over without ending the batch, and the
    // others keep the order given.
    store->insertTeacherInfos({teach("语文"), teach("数学"), nullptr, teach("英语")});
    auto infos = store->queryTeachInfo();
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0]->subjectName, "语文");
    EXPECT_EQ(infos[1]->subjectName, "数学");
    EXPECT_EQ(infos[2]->subjectName, "英语");
    EXPECT_EQ(infos[2]->leadClassName, "一年级1班");
    EXPECT_EQ(infos[2]->teachClassName, "一年级2班");
    EXPECT_EQ(infos[2]->schoolName, "实验小学");

    // One row is left, not four, because a batch clears what the previous one stored.
    store->insertTeacherInfos({teach("美术")});
    infos = store->queryTeachInfo();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0]->subjectName, "美术");

    // An empty batch still clears the table, and must close its transaction like any other.
    store->insertTeacherInfos({});
    EXPECT_TRUE(store->queryTeachInfo().empty());
    EXPECT_FALSE(store->db()->inTransaction());
}

TEST_F(UserTablesTest, ABatchWhoseThirdItemFailsStillWritesTheOthersAndCommits) {
    // A trigger refuses one subject, so exactly one insert of the batch fails.
    ASSERT_TRUE(store->db()->executeUpdate(
        "create trigger refuse before insert on teachInfo when new.subjectName = 'refused' "
        "begin select raise(abort, 'refused by test'); end"));
    platform::log::Capture capture;
    store->insertTeacherInfos({teach("a"), teach("b"), teach("refused"), teach("d"), teach("e")});
    EXPECT_EQ(capture.count(platform::log::Level::Error), 1u);
    EXPECT_TRUE(capture.contains("refused by test"));
    EXPECT_FALSE(store->db()->inTransaction());

    // Another connection sees the committed rows.
    auto other = MISDatabase::databaseWithPath(store->db()->databasePath());
    ASSERT_TRUE(other->open());
    std::vector<std::string> subjects;
    auto rs = other->executeQuery("select subjectName from teachInfo");
    while (rs && rs->next()) subjects.push_back(*rs->stringForColumn("subjectName"));
    EXPECT_EQ(subjects, (std::vector<std::string>{"a", "b", "d", "e"}));
}

TEST_F(UserTablesTest, ABatchWhoseCommitFailsIsRolledBackAndTheNextBatchCommits) {
    // A deferred foreign key is checked only at the commit: every teaching row makes a
    // row that points nowhere, so the commit of the teaching batch fails and leaves its
    // transaction open.
    auto db = store->db();
    ASSERT_TRUE(db->executeUpdate("pragma foreign_keys = on"));
    // Stays empty, so the 404 written by the trigger never finds its parent.
    ASSERT_TRUE(db->executeUpdate("create table parent (id integer primary key)"));
    ASSERT_TRUE(db->executeUpdate(
        "create table child (parentId integer references parent(id) deferrable initially deferred)"));
    ASSERT_TRUE(db->executeUpdate("create trigger dangling after insert on teachInfo "
                                  "begin insert into child (parentId) values (404); end"));
    platform::log::Capture capture;
    store->insertTeacherInfos({teach("a"), teach("b")});
    // SQLite keeps the transaction open after such a failed commit and refuses a begin inside it,
    // so without the rollback the next batch could not start its own.
    EXPECT_TRUE(capture.contains("rolled back"));
    EXPECT_FALSE(db->inTransaction());

    ASSERT_TRUE(db->executeUpdate("drop trigger dangling"));
    auto code = SchoolEcCodeInfo::create();
    code->schoolname = "一中";
    code->ecCode = "0571001";
    store->insertEcCodeInfos({code});

    // Another connection sees what committed: the codes, and none of the failed rows.
    auto other = MISDatabase::databaseWithPath(db->databasePath());
    ASSERT_TRUE(other->open());
    // Gives -1 when the query fails, so that a failure cannot pass for one of the zeros expected
    // below.
    auto count = [&](const char* sql) {
        auto rs = other->executeQuery(sql);
        return rs && rs->next() ? rs->intForColumnIndex(0) : -1;
    };
    EXPECT_EQ(count("select count(*) from eccode_table"), 1);
    // The two zeros show that the rollback took the teaching rows and also the rows the trigger
    // made from them.
    EXPECT_EQ(count("select count(*) from teachInfo"), 0);
    EXPECT_EQ(count("select count(*) from child"), 0);
}

TEST_F(UserTablesTest, EcCodesAreReplacedWholeAndAnEmptyListEmptiesTheTable) {
    auto code = [](const std::string& school, const std::string& ec) {
        auto c = SchoolEcCodeInfo::create();
        c->schoolname = school;
        c->ecCode = ec;
        return c;
    };
    // The second school has an empty code: it still gets a row, and the code reads back as an
    // empty text.
    store->insertEcCodeInfos({code("一中", "0571001"), code("二中", "")});
    auto codes = store->queryEcCodeInfos();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0]->schoolname, "一中");
    EXPECT_EQ(codes[0]->ecCode, "0571001");
    EXPECT_EQ(codes[1]->schoolname, "二中");
    EXPECT_EQ(codes[1]->ecCode, "");

    store->insertEcCodeInfos({});
    EXPECT_TRUE(store->queryEcCodeInfos().empty());
}

TEST_F(UserTablesTest, TheIdentityKeepsOneRowPerUserHoldingTheLastModel) {
    auto first = MISMutiIdentifyModel::create();
    first->schoolId = MISMutiIdentifyModel::textValue("s1");
    first->zuq_userId = MISMutiIdentifyModel::textValue("111");
    store->insertMutiIndetifyInfoWithModel(first, 42);

    // Sets every field the test reads, while the first model set only two, so each column is
    // checked against the later model.
    auto second = MISMutiIdentifyModel::create();
    second->isAdmin = 1;
    second->schoolId = MISMutiIdentifyModel::textValue("s2");
    second->schoolName = MISMutiIdentifyModel::textValue("实验中学");
    second->name = MISMutiIdentifyModel::textValue("王老师");
    second->mobile = MISMutiIdentifyModel::textValue("13900000000");
    second->eccode = MISMutiIdentifyModel::textValue("EC9");
    second->zuq_userId = MISMutiIdentifyModel::textValue("00012345"); // leading zeros are kept
    store->insertMutiIndetifyInfoWithModel(second, 42);

    // Counted in the table itself, since the query by user id returns a single model and would not
    // reveal a second row.
    auto rows = store->db()->executeQuery("select count(*) from muti_schoolInfo_table");
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->intForColumnIndex(0), 1);

    auto model = store->queryMutiIdentifyModelWithUserId(42);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->isAdmin, 1);
    ASSERT_TRUE(model->schoolId && model->schoolName && model->name && model->mobile && model->eccode &&
                model->zuq_userId);
    EXPECT_EQ(*model->schoolId, "s2");
    EXPECT_EQ(*model->schoolName, "实验中学");
    EXPECT_EQ(*model->name, "王老师");
    EXPECT_EQ(*model->mobile, "13900000000");
    EXPECT_EQ(*model->eccode, "EC9");
    EXPECT_EQ(*model->zuq_userId, "00012345");
}

TEST_F(UserTablesTest, RawReplyValuesAreStoredAsWhatTheyAreAndReadBackAsTexts) {
    // Fields are shared pointers to JSON values, so a field can be unset, hold a JSON null or hold
    // a value. Here mobile is left unset and zuq_userId points to a JSON null; both become SQL
    // NULL and read back as null pointers.
    auto model = MISMutiIdentifyModel::create();
    model->schoolId = std::make_shared<const nlohmann::json>(1001);
    model->zuq_userId = std::make_shared<const nlohmann::json>(nullptr);
    model->name = std::make_shared<const nlohmann::json>("张三");
    store->insertMutiIndetifyInfoWithModel(model, 42);

    // typeof tells how SQLite stored each value, before any conversion made by reading it.
    auto rs = store->db()->executeQuery("select typeof(schoolId), typeof(zuq_userId), typeof(mobile) "
                                        "from muti_schoolInfo_table");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->stringForColumnIndex(0), "text") << "the number is bound as a number; the text column keeps it as text";
    EXPECT_EQ(rs->stringForColumnIndex(1), "null");
    EXPECT_EQ(rs->stringForColumnIndex(2), "null");

    auto back = store->queryMutiIdentifyModelWithUserId(42);
    ASSERT_TRUE(back->schoolId);
    // The reply held the number 1001; it comes back as a JSON text, which does not equal the
    // number.
    EXPECT_EQ(*back->schoolId, "1001");
    EXPECT_EQ(back->zuq_userId, nullptr);
    EXPECT_EQ(back->mobile, nullptr);
    EXPECT_EQ(*back->name, "张三");
}

TEST_F(UserTablesTest, WithoutARowTheIdentityIsAnEmptyModelNeverNothing) {
    auto model = store->queryMutiIdentifyModelWithUserId(404);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->isAdmin, 0);
    // Each `field` is the address of a shared pointer, so *field is that pointer, and the check
    // asks whether a value is absent, not whether it is empty.
    for (auto* field : {&model->schoolId, &model->schoolName, &model->name, &model->mobile, &model->eccode,
                        &model->zuq_userId})
        EXPECT_EQ(*field, nullptr);

    // Saving with no identity chosen stores an empty one for the current user.
    store->insertMutiIndetifyInfoWithModel(nullptr, 42);
    auto empty = store->queryMutiIdentifyModelWithUserId(42);
    EXPECT_EQ(empty->zuq_userId, nullptr);
    EXPECT_EQ(empty->isAdmin, 0);
}

// The counterpart of the fresh setting row, where the same query gives nullopt: a stored text
// comes back character for character, not parsed as a date.
TEST_F(UserTablesTest, ThePhoneBookUpdateTimeIsTheTextOfTheLastSettingRow) {
    store->insertSettingWithUserId(42);
    store->updateSettingValue("20240102", "updatePBTime");
    EXPECT_EQ(store->queryPBUpdateTime(), "20240102");
}

TEST_F(UserTablesTest, SplashLinksAreOneRowPerUser) {
    // With no row the result is an empty map, not one with empty links.
    EXPECT_TRUE(store->querySplashInfo().empty());
    store->insertSplashWithURL(std::string("http://a/1.png"), std::string("http://a/go"), 42);
    store->insertSplashWithURL(std::string("http://a/2.png"), std::string("http://a/next"), 42);
    auto info = store->querySplashInfo();
    EXPECT_EQ(info, (std::map<std::string, std::string>{{"splashURL", "http://a/2.png"},
                                                         {"activityURL", "http://a/next"}}));
    auto rows = store->db()->executeQuery("select userId from splash_screen_table");
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->longLongIntForColumn("userId"), 42);
    EXPECT_FALSE(rows->next());

    // A missing link leaves its key out of the map. The earlier 2.png is gone too, so a new insert
    // replaces the whole row and does not merge with it.
    store->insertSplashWithURL(std::nullopt, std::string("http://a/only"), 42);
    EXPECT_EQ(store->querySplashInfo(), (std::map<std::string, std::string>{{"activityURL", "http://a/only"}}));
}

} // namespace
