#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/AppFixture.h"

#include "Core/MISSetting.h"
#include "Core/MISUserLoginHandler.h"
#include "Core/MISUserLoginSetting.h"
#include "Data/Contacts/MISLoginUserInfo.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Contacts/MISTeachInfo.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIDialogStack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace {

class MISSQLiteHandlerTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        store = MISSQLiteHandler::handler();
    }

    std::shared_ptr<MISSQLiteHandler> store;

    // A connection of the test's own to a user's file, to look at it from outside.
    static std::shared_ptr<MISDatabase> inspect(int64_t userId) {
        auto db = MISDatabase::databaseWithPath(Utils::usersFilePath(std::to_string(userId) + ".sqlite"));
        db->setLogsErrors(true);
        db->open();
        return db;
    }

    static int64_t count(MISDatabase& db, const std::string& sqlText) {
        auto rs = db.executeQuery(sqlText);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    static std::vector<double> lastMessageTimes(MISDatabase& db) {
        std::vector<double> times;
        auto rs = db.executeQuery("select * from last_message_time");
        while (rs && rs->next()) times.push_back(rs->doubleForColumn("last_message_time"));
        return times;
    }
};

TEST_F(MISSQLiteHandlerTest, TheSharedInstanceStartsWithNoUserDatabase) {
    EXPECT_EQ(MISSQLiteHandler::handler(), store);
    EXPECT_EQ(store->db(), nullptr);
}

TEST_F(MISSQLiteHandlerTest, FirstLaunchHasNoPastUserAndEveryPerUserOperationIsANoOp) {
    EXPECT_EQ(store->queryLastLoginUserId(), 0);
    EXPECT_TRUE(std::filesystem::exists(Utils::usersFilePath("user.sqlite")));

    platform::log::Capture capture;
    store->insertUserWithUserId(1);
    store->insertSettingWithUserId(1);
    store->updateUserValue(int64_t{5}, "lastReceivedMsgID");
    store->insertTeacherInfos({MISTeachInfo::create()});
    EXPECT_EQ(store->queryUser(), nullptr);
    EXPECT_EQ(store->querySetting(), nullptr);
    EXPECT_TRUE(store->queryTeachInfo().empty());
    EXPECT_TRUE(store->queryEcCodeInfos().empty());
    EXPECT_EQ(store->queryPBUpdateTime(), std::nullopt);
    EXPECT_TRUE(store->querySplashInfo().empty());
    auto identity = store->queryMutiIdentifyModelWithUserId(1);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->zuq_userId, nullptr);
    EXPECT_EQ(capture.count(platform::log::Level::Error), 0u) << "a closed store is quiet, not failing";

    // Nothing but the past-users file (with its write-ahead log) exists.
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(Utils::usersFilePath("")))) {
        ++files;
        EXPECT_EQ(e.path().filename().string().rfind("user.sqlite", 0), 0u) << e.path();
    }
    EXPECT_GE(files, 1u);
    EXPECT_FALSE(std::filesystem::exists(Utils::usersFilePath("1.sqlite")));
}

TEST_F(MISSQLiteHandlerTest, PastUsersKeepOneRowEachAndTheNewestLoginWins) {
    const int64_t big = 9000000000123; // above 2^31
    store->insertLoginUserWithUserId(big);
    EXPECT_EQ(store->queryLastLoginUserId(), big) << "an id above 2147483647 comes back whole";

    advance(10);
    store->insertLoginUserWithUserId(42);
    EXPECT_EQ(store->queryLastLoginUserId(), 42);

    advance(10);
    store->insertLoginUserWithUserId(big);
    EXPECT_EQ(store->queryLastLoginUserId(), big);

    auto db = store->publicDB();
    EXPECT_EQ(count(*db, "select count(*) from tb_users"), 2);
    auto rs = db->executeQuery("select login_date from tb_users where user_id = ?", {big});
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->dateForColumn("login_date"), platform::Date{testsupport::kStartTime + 20});
}

TEST_F(MISSQLiteHandlerTest, PastUsersSurviveARestartOfTheApp) {
    store->insertLoginUserWithUserId(77);
    restartApp();
    EXPECT_EQ(MISSQLiteHandler::handler()->queryLastLoginUserId(), 77);
}

TEST_F(MISSQLiteHandlerTest, ReleasingClosesTheUserDatabaseAndReopeningFindsTheRowsAgain) {
    store->setUserDBWithUserId(5);
    store->insertUserWithUserId(5);
    store->updateUserValue("老王", "userName");
    auto open = store->db();

    store->releaseUserDB();
    EXPECT_EQ(store->db(), nullptr);
    EXPECT_FALSE(open->isOpen());
    store->updateUserValue("changed while closed", "userName");
    EXPECT_EQ(store->queryUser(), nullptr);

    store->setUserDBWithUserId(5);
    auto rs = store->queryUser();
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->stringForColumn("userName"), "老王");
    EXPECT_EQ(rs->longLongIntForColumn("userId"), 5);
    EXPECT_FALSE(rs->next());
}

TEST_F(MISSQLiteHandlerTest, EveryOpeningAppendsOneTimeZeroRowToLastMessageTime) {
    store->setUserDBWithUserId(8);
    EXPECT_EQ(lastMessageTimes(*store->db()), std::vector<double>{0});
    store->setUserDBWithUserId(8);
    store->setUserDBWithUserId(8);
    store->setUserDBWithUserId(8);
    EXPECT_EQ(lastMessageTimes(*store->db()), (std::vector<double>{0, 0, 0, 0}));

    // Rows written before an update hold its time; rows of later openings hold 0.
    ASSERT_TRUE(store->db()->executeUpdate("update last_message_time set last_message_time = ? where 1",
                                           {platform::Date{1234.5}}));
    store->setUserDBWithUserId(8);
    EXPECT_EQ(lastMessageTimes(*store->db()), (std::vector<double>{1234.5, 1234.5, 1234.5, 1234.5, 0}));
}

TEST_F(MISSQLiteHandlerTest, OpeningAnotherUserClosesTheFirstAndWritesGoToTheSecondOnly) {
    store->setUserDBWithUserId(1);
    auto first = store->db();
    store->setUserDBWithUserId(2);
    EXPECT_FALSE(first->isOpen());
    EXPECT_NE(store->db(), first);

    store->insertUserWithUserId(2);
    store->updateUserValue("B", "userName");

    EXPECT_EQ(count(*inspect(1), "select count(*) from user"), 0);
    EXPECT_EQ(count(*inspect(2), "select count(*) from user"), 1);
}

TEST_F(MISSQLiteHandlerTest, AUserDatabaseThatCannotBeOpenedGivesEmptyResultsAndLoggedFailures) {
    // A data folder whose path is longer than SQLite takes makes the opening fail (what
    // stands at the file's name, a link or a folder, is set aside instead, as a damaged
    // file is).
    const std::string shortRoot = root();
    std::string longRoot = shortRoot;
    while (longRoot.size() < 600) longRoot += "/" + std::string(100, 'd');
    std::filesystem::create_directories(longRoot);
    platform::paths::setRoot(longRoot);
    platform::log::Capture capture;
    store->setUserDBWithUserId(9);
    platform::paths::setRoot(shortRoot);
    ASSERT_TRUE(store->db()) << "the connection object stays";
    EXPECT_FALSE(store->db()->isOpen());
    EXPECT_GT(capture.count(platform::log::Level::Error), 0u);

    store->insertUserWithUserId(9);
    EXPECT_EQ(store->queryUser(), nullptr);
    EXPECT_TRUE(store->queryTeachInfo().empty());
    ASSERT_TRUE(store->queryMutiIdentifyModelWithUserId(9));

    // The next opening of a sound file works as usual.
    store->setUserDBWithUserId(10);
    EXPECT_TRUE(store->db()->isOpen());
}

TEST_F(MISSQLiteHandlerTest, ReleasingThePastUsersDatabaseReopensItOnNextUse) {
    store->insertLoginUserWithUserId(3);
    auto first = store->publicDB();
    store->releasePublicDB();
    EXPECT_FALSE(first->isOpen());
    EXPECT_EQ(store->queryLastLoginUserId(), 3);
    EXPECT_NE(store->publicDB(), first);
}

// Only MISSetting decides which user database is open. A store operation that made
// the current user (MISSetting) would open the newest past user's database in place
// of the caller's, and the caller's rows would go to another user's file.
TEST_F(MISSQLiteHandlerTest, NoStoreOperationChangesWhichDatabaseIsOpen) {
    store->insertLoginUserWithUserId(42); // the newest past user is someone else
    store->setUserDBWithUserId(7);
    const auto open = store->db();

    auto identity = MISMutiIdentifyModel::create();
    identity->zuq_userId = MISMutiIdentifyModel::textValue("700");
    auto teach = MISTeachInfo::create();
    auto code = SchoolEcCodeInfo::create();
    auto tip = MISTipsMessage::create();
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"queryUser", [&] { store->queryUser(); }},
        {"querySetting", [&] { store->querySetting(); }},
        {"insertUserWithUserId", [&] { store->insertUserWithUserId(7); }},
        {"insertSettingWithUserId", [&] { store->insertSettingWithUserId(7); }},
        {"updateUserValue", [&] { store->updateUserValue("seven", "userName"); }},
        {"updateSettingValue", [&] { store->updateSettingValue(int64_t{2}, "fontSizeType"); }},
        {"insertTeacherInfos", [&] { store->insertTeacherInfos({teach}); }},
        {"queryTeachInfo", [&] { store->queryTeachInfo(); }},
        {"insertEcCodeInfos", [&] { store->insertEcCodeInfos({code}); }},
        {"queryEcCodeInfos", [&] { store->queryEcCodeInfos(); }},
        {"insertMutiIndetifyInfoWithModel", [&] { store->insertMutiIndetifyInfoWithModel(identity, 7); }},
        {"queryMutiIdentifyModelWithUserId", [&] { store->queryMutiIdentifyModelWithUserId(7); }},
        {"queryPBUpdateTime", [&] { store->queryPBUpdateTime(); }},
        {"insertLastMessageTimeWithTime", [&] { store->insertLastMessageTimeWithTime(platform::Date{5}); }},
        {"insertTipsWithNoticeMessages", [&] { store->insertTipsWithNoticeMessages({tip}); }},
        {"insertSplashWithURL", [&] { store->insertSplashWithURL(std::string("http://s/7.png"), std::nullopt, 7); }},
        {"querySplashInfo", [&] { store->querySplashInfo(); }},
        {"queryLastLoginUserId", [&] { store->queryLastLoginUserId(); }},
        {"insertLoginUserWithUserId", [&] { store->insertLoginUserWithUserId(42); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        operation();
        EXPECT_EQ(store->db(), open);
        EXPECT_TRUE(open->isOpen());
        EXPECT_EQ(platform::Singletons::existing<MISSetting>(), nullptr) << "the store made the current user";
    }

    EXPECT_FALSE(std::filesystem::exists(Utils::usersFilePath("42.sqlite")));
    auto seven = inspect(7);
    EXPECT_EQ(count(*seven, "select count(*) from muti_schoolInfo_table where userId = 7 and zuq_userId = '700'"), 1);
    EXPECT_EQ(count(*seven, "select count(*) from splash_screen_table where userId = 7"), 1);
}

// Every connection writes ahead with NORMAL syncing: a commit is an append, not a
// wait for the disk.
TEST_F(MISSQLiteHandlerTest, EveryDatabaseWritesAheadWithNormalSyncing) {
    store->setUserDBWithUserId(5);
    auto logins = MISUserLoginHandler::shareUserLoginHandler();
    const std::vector<std::pair<const char*, std::shared_ptr<MISDatabase>>> databases = {
        {"user database", store->db()}, {"past users", store->publicDB()}, {"remembered logins", logins->db}};
    for (const auto& [name, db] : databases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(db && db->isOpen());
        auto mode = db->executeQuery("pragma journal_mode");
        ASSERT_TRUE(mode && mode->next());
        EXPECT_EQ(mode->stringForColumnIndex(0), "wal");
        auto sync = db->executeQuery("pragma synchronous");
        ASSERT_TRUE(sync && sync->next());
        EXPECT_EQ(sync->intForColumnIndex(0), 1) << "NORMAL";
    }
}

// Each database of the device, found damaged at the next start, is moved aside whole
// and made anew: the past users, the remembered logins and the user's own database
// then take what the next sign-in writes, instead of failing every statement for good.
TEST_F(MISSQLiteHandlerTest, EveryDatabaseFoundDamagedIsSetAsideAndWorksAgain) {
    auto login = [](const std::string& phone, int64_t userId) {
        auto info = MISLoginUserInfo::create();
        info->phoneNumber = phone;
        info->userId = userId;
        info->role = 1;
        info->lastLoginDate = platform::Date::now();
        return info;
    };
    store->insertLoginUserWithUserId(7);
    store->setUserDBWithUserId(7);
    store->insertUserWithUserId(7);
    MISUserLoginSetting::sharedSetting()->writeToDBWithUserLoginInfo(login("13800000007", 7));
    store.reset();
    restartApp(); // every connection closed

    const std::vector<std::string> files = {"user.sqlite", "userLogin.sqlite", "7.sqlite"};
    std::mt19937 random(11);
    std::string noise(16384, '\0');
    for (auto& b : noise) b = static_cast<char>(random() & 0xff);
    for (const auto& name : files) std::ofstream(Utils::usersFilePath(name), std::ios::binary | std::ios::trunc) << noise;

    platform::log::Capture log;
    store = MISSQLiteHandler::handler();
    EXPECT_EQ(store->queryLastLoginUserId(), 0);
    auto logins = MISUserLoginSetting::sharedSetting();
    EXPECT_EQ(logins->lastStudentLoginUserInfo, nullptr);
    store->setUserDBWithUserId(7);
    auto noUser = store->queryUser();
    EXPECT_FALSE(noUser && noUser->next()); // the new file has no row yet
    if (noUser) noUser->close();
    const std::string suffix = ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));
    for (const auto& name : files) {
        SCOPED_TRACE(name);
        std::ifstream aside(Utils::usersFilePath(name + suffix), std::ios::binary);
        ASSERT_TRUE(aside) << "kept aside";
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), std::istreambuf_iterator<char>()), noise);
        EXPECT_TRUE(log.contains("moved to " + Utils::usersFilePath(name + suffix)));
    }

    // The new files take the next sign-in, and keep it over a restart.
    store->insertLoginUserWithUserId(7);
    store->insertUserWithUserId(7);
    logins->writeToDBWithUserLoginInfo(login("13800000007", 7));
    store.reset();
    logins.reset();
    restartApp();
    store = MISSQLiteHandler::handler();
    EXPECT_EQ(store->queryLastLoginUserId(), 7);
    store->setUserDBWithUserId(7);
    auto user = store->queryUser();
    EXPECT_TRUE(user && user->next());
    if (user) user->close();
    auto remembered = MISUserLoginSetting::sharedSetting()->lastStudentLoginUserInfo;
    ASSERT_NE(remembered, nullptr);
    EXPECT_EQ(remembered->phoneNumber, "13800000007");
}

// Damage that a statement meets in the middle of a session (a torn write under the
// conversations' table) is set aside only at the next opening: until then the lists read
// empty and nothing new is kept. The teacher is told once, on the main loop, to start
// the app again; further statements that meet it say nothing more, and the opening
// that sets it aside says nothing.
TEST_F(MISSQLiteHandlerTest, DamageFoundInASessionIsToldOnceToStartTheAppAgain) {
    store->setUserDBWithUserId(7);
    store->insertUserWithUserId(7);
    store.reset();
    restartApp(); // every connection closed
    const std::string path = Utils::usersFilePath("7.sqlite");
    int64_t page = 0, pageSize = 0;
    {
        auto db = inspect(7);
        page = count(*db, "select rootpage from sqlite_master where name = 'topic_table'");
        pageSize = count(*db, "pragma page_size");
        db->close();
    }
    ASSERT_GT(page, 1);
    {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp((page - 1) * pageSize);
        const std::string noise(static_cast<size_t>(pageSize), '\x5a');
        f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }

    store = MISSQLiteHandler::handler();
    store->setUserDBWithUserId(7);
    drain();
    EXPECT_TRUE(platform::ui::UIDialogStack::dialogs().empty());
    for (int read = 0; read < 3; ++read) {
        auto topics = store->queryAllTopic();
        while (topics && topics->next()) {
        }
        if (topics) topics->close();
        drain();
    }
    EXPECT_TRUE(store->db()->isDamaged());
    const auto dialogs = platform::ui::UIDialogStack::dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    auto alert = std::dynamic_pointer_cast<platform::ui::UIAlertView>(dialogs[0]);
    ASSERT_TRUE(alert);
    // It says what happened in its title, and that the password will be asked for.
    EXPECT_EQ(alert->title(), "本地数据已损坏");
    EXPECT_EQ(alert->message(), MISSQLiteHandler::kUserDatabaseDamagedText);
    EXPECT_NE(alert->message().find("用密码重新登录"), std::string::npos);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "确定");
    alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    drain();

    store->setUserDBWithUserId(7);
    drain();
    EXPECT_FALSE(store->db()->isDamaged());
    EXPECT_TRUE(platform::ui::UIDialogStack::dialogs().empty());
}

} // namespace
