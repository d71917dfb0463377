/*
 * Exercises how sign-ins are written to the userLogin.sqlite table and read back at the next
 * launch as the last parent, the last student and which of the two came later. MISUserLoginSetting
 * holds the remembered values and MISUserLoginHandler the database under it; both are reached
 * through shared instances, so the tests write, call restartApp() and fetch them again to see what
 * survived in the file. Dates are offsets from kStartTime, which makes the expected order exact.
 * Later tests put something unusable in place of the file before the first access after a restart,
 * since that access is what opens it.
 */
#include "Core/MISUserLoginSetting.h"

#include "support/AppFixture.h"

#include "Core/MISSetting.h"
#include "Core/MISUserLoginHandler.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISLoginUserInfo.h"
#include "Platform/Log.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::AppFixture;
using testsupport::kStartTime;
namespace fs = std::filesystem;

// Without seconds, lastLoginDate stays as create() left it, which gives a sign-in with no date.
std::shared_ptr<MISLoginUserInfo> login(const std::string& phone, int64_t userId, int8_t role,
                                        std::optional<double> seconds) {
    auto info = MISLoginUserInfo::create();
    info->phoneNumber = phone;
    info->userId = userId;
    info->role = role;
    if (seconds) info->lastLoginDate = platform::Date{*seconds};
    return info;
}

struct Row {
    std::string phone;
    int64_t userId;
    int role;
    std::optional<platform::Date> date;
    // Compares all four fields, so comparing two vectors of rows checks content and order
    // together.
    bool operator==(const Row&) const = default;
};

// A null result set gives an empty vector, the same as a query with no rows; tests that must tell
// the two apart check the pointer itself. The result set is used up by the call.
std::vector<Row> rowsOf(const std::shared_ptr<MISResultSet>& rs) {
    std::vector<Row> rows;
    while (rs && rs->next())
        rows.push_back({rs->stringForColumn("phoneNumber").value_or("?"), rs->longLongIntForColumn("userId"),
                        rs->intForColumn("role"), rs->dateForColumn("lastLoginDate")});
    return rows;
}

class MISUserLoginSettingTest : public AppFixture {
protected:
    // Rows written in one process, then a launch that reads them.
    static void rememberThenLaunch(const std::vector<std::shared_ptr<MISLoginUserInfo>>& logins) {
        for (const auto& l : logins) MISUserLoginSetting::sharedSetting()->writeToDBWithUserLoginInfo(l);
        restartApp();
    }
};

// Nothing but sharedSetting() is called before the checks, so fetching the instance is enough to
// read the database and to create its file.
TEST_F(MISUserLoginSettingTest, AnEmptyDatabaseAtLaunchRemembersNobody) {
    auto s = MISUserLoginSetting::sharedSetting();
    EXPECT_TRUE(s->hasReadFromDB);
    EXPECT_EQ(s->lastParentLoginUserInfo, nullptr);
    EXPECT_EQ(s->lastStudentLoginUserInfo, nullptr);
    EXPECT_EQ(s->studentPhoneNumber, "");
    EXPECT_EQ(s->normalParentPhoneNumber, "");
    EXPECT_FALSE(s->isStudentLogin);
    EXPECT_TRUE(fs::exists(Utils::usersFilePath("userLogin.sqlite")));
    EXPECT_EQ(MISUserLoginSetting::sharedSetting(), s);
}

// Each case is a set of sign-ins with the two phone numbers and the flag expected after a launch.
// The later of the two kinds decides the flag: with the student kind at t - 5 and the parent at t
// - 10 it is true, and with both at t it is false. A student sign-in without a date still gives
// its phone number but loses to a dated parent.
TEST_F(MISUserLoginSettingTest, TheNewestSignInOfEachKindIsRememberedPerRole) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<MISLoginUserInfo>> logins;
        std::string student;
        std::string parent;
        bool isStudentLogin;
    };
    const double t = kStartTime;
    const std::vector<Case> cases = {
        {"teachers only count as the student kind",
         {login("1001", 1, 1, t - 20), login("1002", 2, 1, t - 10)}, "1002", "", true},
        {"parents only", {login("2001", 3, 2, t - 20), login("2002", 4, 2, t - 5)}, "", "2002", false},
        {"parent newer", {login("1001", 1, 1, t - 20), login("2001", 3, 2, t - 10)}, "1001", "2001", false},
        {"student newer", {login("3001", 5, 3, t - 5), login("2001", 3, 2, t - 10)}, "3001", "2001", true},
        {"equal dates give the parent kind", {login("1001", 1, 1, t), login("2001", 3, 2, t)}, "1001", "2001", false},
        {"any role but 2 is the student kind",
         {login("1001", 1, 1, t - 30), login("3001", 5, 3, t - 20), login("9001", 9, 7, t - 10), login("2001", 3, 2, t - 40)},
         "9001", "2001", true},
        {"a missing date never wins", {login("1001", 1, 1, std::nullopt), login("2001", 3, 2, t - 10)}, "1001", "2001", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database file. Left in place, teacher 1002 of the first case would
        // give the "parents only" case a student.
        MISUserLoginHandler::shareUserLoginHandler()->db->executeUpdate("delete from userLoginTable");
        rememberThenLaunch(c.logins);
        auto s = MISUserLoginSetting::sharedSetting();
        EXPECT_TRUE(s->hasReadFromDB);
        EXPECT_EQ(s->studentPhoneNumber, c.student);
        EXPECT_EQ(s->normalParentPhoneNumber, c.parent);
        EXPECT_EQ(s->isStudentLogin, c.isStudentLogin);
        // The record is expected to be null exactly when the phone number of its kind is empty.
        EXPECT_EQ(s->lastStudentLoginUserInfo != nullptr, !c.student.empty());
        EXPECT_EQ(s->lastParentLoginUserInfo != nullptr, !c.parent.empty());
        if (s->lastParentLoginUserInfo) {
            EXPECT_EQ(s->lastParentLoginUserInfo->role, 2);
        }
    }
}

// The phone number is the primary key, so the third write replaces the first: user 42 with role 1
// gives way to user 44 with role 2, and two rows remain, newest first.
TEST_F(MISUserLoginSettingTest, TheSamePhoneTwiceKeepsOneRowWithTheNewerLogin) {
    auto s = MISUserLoginSetting::sharedSetting();
    s->writeToDBWithUserLoginInfo(login("13800000001", 42, 1, kStartTime - 100));
    s->writeToDBWithUserLoginInfo(login("13800000002", 43, 1, kStartTime - 50));
    s->writeToDBWithUserLoginInfo(login("13800000001", 44, 2, kStartTime));
    auto rows = rowsOf(MISUserLoginHandler::shareUserLoginHandler()->queryAllLoginUserInfo());
    EXPECT_EQ(rows, (std::vector<Row>{{"13800000001", 44, 2, platform::Date{kStartTime}},
                                      {"13800000002", 43, 1, platform::Date{kStartTime - 50}}}));

    restartApp();
    auto read = MISUserLoginSetting::sharedSetting();
    ASSERT_TRUE(read->lastParentLoginUserInfo);
    EXPECT_EQ(read->lastParentLoginUserInfo->userId, 44);
    EXPECT_EQ(read->lastParentLoginUserInfo->lastLoginDate, platform::Date{kStartTime});
    // The first number now belongs to a parent, so the student kind falls to the other one. Its
    // date is 50 seconds older than the parent's, hence the false flag below.
    EXPECT_EQ(read->studentPhoneNumber, "13800000002");
    EXPECT_FALSE(read->isStudentLogin);
}

TEST_F(MISUserLoginSettingTest, WritesAfterResetAndClearDBAreDroppedUntilTheNextLaunch) {
    auto s = MISUserLoginSetting::sharedSetting();
    s->writeToDBWithUserLoginInfo(login("13800000001", 42, 1, kStartTime - 100));
    // These two are set by hand so that the reset has values other than the defaults to clear.
    s->studentPassword = "typed";
    s->isStudentLogin = true;

    s->resetAndClearDB();
    // The handler lets go of its database, but the rows stay in the file: the launch at the end of
    // the test finds the first number again.
    EXPECT_EQ(MISUserLoginHandler::shareUserLoginHandler()->db, nullptr);
    EXPECT_EQ(s->studentPhoneNumber, "");
    EXPECT_EQ(s->studentPassword, "");
    EXPECT_EQ(s->lastStudentLoginUserInfo, nullptr);
    EXPECT_FALSE(s->isStudentLogin);
    EXPECT_FALSE(s->hasReadFromDB);

    // The sign-in that follows in this process is not recorded, and reads see nothing.
    s->writeToDBWithUserLoginInfo(login("13800000002", 43, 1, kStartTime));
    auto handler = MISUserLoginHandler::shareUserLoginHandler();
    // With no database the queries return null rather than an empty result set, so callers have to
    // check the pointer.
    EXPECT_EQ(handler->queryAllLoginUserInfo(), nullptr);
    EXPECT_EQ(handler->queryParentLoginUserInfo(), nullptr);
    EXPECT_EQ(handler->queryStudentLoginUserInfo(), nullptr);
    // Neither call has a result to check; the test shows that both can be made while there is no
    // database.
    handler->createUserLoginTable();
    handler->resetDB();

    restartApp();
    auto read = MISUserLoginSetting::sharedSetting();
    EXPECT_EQ(read->studentPhoneNumber, "13800000001");
    // One row, not two: the sign-in written after the reset never reached the file.
    EXPECT_EQ(rowsOf(MISUserLoginHandler::shareUserLoginHandler()->queryAllLoginUserInfo()).size(), 1u);
}

TEST_F(MISUserLoginSettingTest, TheTableAndItsStatementsAreTheQuotedOnes) {
    auto handler = MISUserLoginHandler::shareUserLoginHandler();
    ASSERT_TRUE(handler->db);
    auto rs = handler->db->executeQuery("select sql from sqlite_master where name = 'userLoginTable'");
    ASSERT_TRUE(rs && rs->next());
    // SQLite keeps the text of the statement that made the table, tabs included, but drops "if not
    // exists". A change to the spacing of the column list therefore fails here too.
    EXPECT_EQ(rs->stringForColumn("sql"),
              "CREATE TABLE userLoginTable (\tphoneNumber text  primary key default '',\tuserId integer default 0,"
              "\trole integer default '',\tlastLoginDate real)");
    // Just one row was stepped through, so the query is still open until it is closed here, ahead
    // of the inserts.
    rs->close();

    handler->insertUserLoginWithUserInfo(login("1", 1, 1, kStartTime - 3));
    handler->insertUserLoginWithUserInfo(login("2", 2, 2, kStartTime - 2));
    handler->insertUserLoginWithUserInfo(login("3", 3, 3, kStartTime - 1));
    handler->insertUserLoginWithUserInfo(login("4", 4, 2, kStartTime));
    // A null record is skipped: the queries below find four rows.
    handler->insertUserLoginWithUserInfo(nullptr);
    // Joins the one-digit phone numbers, so a single string shows both which rows came back and in
    // what order.
    auto phones = [](const std::vector<Row>& rows) {
        std::string out;
        for (const auto& r : rows) out += r.phone;
        return out;
    };
    // The dates rise from "1" to "4", so newest first reads "4321".
    EXPECT_EQ(phones(rowsOf(handler->queryAllLoginUserInfo())), "4321");
    EXPECT_EQ(phones(rowsOf(handler->queryParentLoginUserInfo())), "42");
    // The row with role 1 is not in this result, although MISUserLoginSetting counts that role as
    // the student kind.
    EXPECT_EQ(phones(rowsOf(handler->queryStudentLoginUserInfo())), "3");

    // Opening again keeps the rows: "create table if not exists".
    handler->readFromDB();
    EXPECT_EQ(phones(rowsOf(handler->queryAllLoginUserInfo())), "4321");
}

// The record is held in memory in both halves of the test; whether it also reaches the table
// depends on the userId in MISSetting, not on the one in the record.
TEST_F(MISUserLoginSettingTest, SetLoginUserInfoRemembersOnlyWhileAUserIsSignedIn) {
    auto s = MISUserLoginSetting::sharedSetting();
    auto handler = MISUserLoginHandler::shareUserLoginHandler();
    s->setLoginUserInfo(login("1", 1, 1, kStartTime));
    EXPECT_EQ(s->loginUserInfo()->phoneNumber, "1");
    EXPECT_TRUE(rowsOf(handler->queryAllLoginUserInfo()).empty());

    MISSetting::sharedSetting()->userId = 42;
    s->setLoginUserInfo(login("2", 42, 1, kStartTime));
    EXPECT_EQ(rowsOf(handler->queryAllLoginUserInfo()).size(), 1u);
}

// A file that opens but is no database, a folder in its place, or a link there (even
// one to itself, which would not open) is moved aside, kept, and a new one takes the
// writes, so the next sign-ins are remembered again.
TEST_F(MISUserLoginSettingTest, AnUnusableFileLeavesEmptyValuesAndADamagedOneIsMadeAnew) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
        bool setAside;
    };
    const std::vector<Case> cases = {
        {"a link to itself", [](const std::string& path) { fs::create_symlink("userLogin.sqlite", path); }, true},
        {"a folder in its place", [](const std::string& path) { fs::create_directories(path); }, true},
        {"not a database",
         [](const std::string& path) { std::ofstream(path) << std::string(4096, 'x'); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh launch, so that the file is swapped before sharedSetting() opens it.
        restartApp();
        const std::string path = Utils::usersFilePath("userLogin.sqlite");
        // The name ends in the start time in whole seconds, so it is the same for each case and
        // has to be cleared below along with the file.
        const std::string aside = path + ".damaged-" + std::to_string(static_cast<long long>(kStartTime));
        fs::remove_all(path);
        fs::remove_all(aside);
        c.spoil(path);
        // Must be in place before sharedSetting(), because opening the spoiled file is what logs
        // the error.
        platform::log::Capture capture;
        auto s = MISUserLoginSetting::sharedSetting();
        EXPECT_TRUE(s->hasReadFromDB);
        EXPECT_FALSE(s->isStudentLogin);
        EXPECT_EQ(s->studentPhoneNumber, "");
        s->writeToDBWithUserLoginInfo(login("1", 1, 1, kStartTime));
        EXPECT_EQ(rowsOf(MISUserLoginHandler::shareUserLoginHandler()->queryAllLoginUserInfo()).size(),
                  c.setAside ? 1u : 0u);
        // Looks at the entry itself without following it. The link's target is relative, so once
        // moved aside it points at the new userLogin.sqlite, and following it would test that file
        // instead.
        EXPECT_EQ(fs::exists(fs::symlink_status(aside)), c.setAside);
        EXPECT_GT(capture.count(platform::log::Level::Error), 0u);
        restartApp();
    }
}


// A hard link in place of the file, to an empty file elsewhere, holds no database: the
// logins (the phone numbers among them) would be written into the file elsewhere. It is
// set aside, kept, and the logins go to a new file of the app's own; the file elsewhere
// stays empty, its mode as it was.
TEST_F(MISUserLoginSettingTest, AHardLinkInPlaceOfTheFileNeverReceivesTheLogins) {
    const std::string path = Utils::usersFilePath("userLogin.sqlite");
    // A sibling of the test's root folder, not inside it, which is why the test removes it itself
    // at the end.
    const std::string outside = root() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/empty") << "";
    // Set explicitly so that the mode checked later does not depend on the umask.
    fs::permissions(outside + "/empty", fs::perms(0644), fs::perm_options::replace);
    fs::create_hard_link(outside + "/empty", path);
    restartApp();
    auto s = MISUserLoginSetting::sharedSetting();
    s->writeToDBWithUserLoginInfo(login("13800000001", 42, 1, kStartTime));
    EXPECT_EQ(rowsOf(MISUserLoginHandler::shareUserLoginHandler()->queryAllLoginUserInfo()).size(), 1u);
    EXPECT_EQ(fs::file_size(outside + "/empty"), 0u);
    EXPECT_EQ(fs::status(outside + "/empty").permissions() & fs::perms::mask, fs::perms(0644));
    EXPECT_EQ(fs::hard_link_count(path), 1u);
    // Two names, the one outside and the one set aside, still share the empty file, which shows
    // that it was renamed and not copied. The new database above has a single name.
    EXPECT_EQ(fs::hard_link_count(path + ".damaged-" + std::to_string(static_cast<long long>(kStartTime))), 2u);
    restartApp();
    fs::remove_all(outside);
}

} // namespace
