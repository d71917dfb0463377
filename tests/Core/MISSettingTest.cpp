/*
 * Checks the current user's settings through their whole life: launch, activation, saving,
 * sign-out and the remembered sign-in. Recorders stand in for the handlers the setting calls and
 * write to one shared log, which shows the order of the calls and the state during each. A test
 * first creates the shared setting and then posts an activation to it, which opens that user's
 * database. The fields reach the database through a save, and restart() drops the objects so that
 * the next sharedSetting() has to read them back. Anything changed after the last save is lost
 * there.
 */
#include "Core/MISSetting.h"

#include "support/AppFixture.h"

#include "Core/MISConfig.h"
#include "Core/MISUserLoginHandler.h"
#include "Core/MISUserLoginSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISSyncSessionManager.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISLoginUserInfo.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Contacts/MISTeachInfo.h"
#include "Data/Contacts/MISUserInfo.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Media/Audio/QXAudioPlayer.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/Singletons.h"
#include "Platform/UserDefaults.h"
#include "Protocol/Account/MISHomePageTopicCountProtocol.h"
#include "Protocol/Account/MISUserInfoGetProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace settingtest {
namespace {

using testsupport::AppFixture;
namespace fs = std::filesystem;

// ---- Recording stand-ins of the handlers the current user talks to ----------------

// What each stand-in saw, in call order: "<handler>.<operation> <state at the call>".
struct CallLog {
    // One log is shared by all recorders of an installation, so the entries of different handlers
    // stand in the true order of the calls. The other members keep arguments that do not fit into
    // the text.
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<MISUserInfoGetProtocol>> userInfoRequests;
    std::vector<int64_t> topicCountRequests;
    // Holds the latest batch only: the recorder assigns and does not append.
    std::vector<std::shared_ptr<MISFavorite>> presetFavorites;

    // The state the sign-out chain promises at each step: the user database open or
    // closed, the current user id, and auto-login in memory.
    void record(const std::string& call) {
        // The setting may not exist when a handler is called. Then the user and auto-login parts
        // are left out, and the entry has the database state alone.
        auto setting = platform::Singletons::existing<MISSetting>();
        std::string state = MISSQLiteHandler::handler()->db() ? "db=open" : "db=closed";
        if (setting) state += " user=" + std::to_string(setting->userId) + " auto=" + (setting->isAutoLogin ? "1" : "0");
        // The state is taken while the call runs, not when the test reads the log. That is what
        // lets a test tell a step before the database closes from one after it.
        calls.push_back(call + " " + state);
    }
    std::vector<std::string> names() const {
        // Cuts each entry at its first space. The handler and operation names must therefore
        // contain none.
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.substr(0, c.find(' ')));
        return out;
    }
};

// None of the overrides call the base class, so the real sign-out, disconnect and requests do not
// run. The requests are also kept with their arguments, for the tests that check whom they ask
// about.
class RecordingMessageHandler : public MISMessageHandler {
public:
    explicit RecordingMessageHandler(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void clearDeviceToken() override { log_->record("MISMessageHandler.clearDeviceToken"); }
    void logout() override { log_->record("MISMessageHandler.logout"); }
    void disconnect() override { log_->record("MISMessageHandler.disconnect"); }
    void getUserInfo(const std::shared_ptr<MISUserInfoGetProtocol>& body) override {
        log_->userInfoRequests.push_back(body);
        log_->record("MISMessageHandler.getUserInfo");
    }
    std::shared_ptr<MISHomePageTopicCountProtocol> getUserTopicCountWithUserId(int64_t userId) override {
        log_->topicCountRequests.push_back(userId);
        log_->record("MISMessageHandler.getUserTopicCountWithUserId");
        // No request object is made, so the caller under test gets null back.
        return nullptr;
    }

private:
    std::shared_ptr<CallLog> log_;
};

// Serves the handlers of which only the sign-out is of interest. The class derives from the real
// handler, so its other operations stay as they are, and the name passed in tells the instances
// apart in the log.
template <class Base>
class RecordingLogout : public Base {
public:
    RecordingLogout(std::shared_ptr<CallLog> log, std::string name) : log_(std::move(log)), name_(std::move(name)) {}
    void logout() override { log_->record(name_ + ".logout"); }

private:
    std::shared_ptr<CallLog> log_;
    std::string name_;
};

// Takes the folders that an activation brings and stores none of them, so tests can compare ids
// and names without reading the favourites back.
class RecordingFavoriteManager : public MISFavoriteManager {
public:
    explicit RecordingFavoriteManager(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void insertPresetFavorites(const std::vector<std::shared_ptr<MISFavorite>>& favorites) override {
        log_->presetFavorites = favorites;
        log_->record("MISFavoriteManager.insertPresetFavorites");
    }

private:
    std::shared_ptr<CallLog> log_;
};

// ---- Fixture --------------------------------------------------------------------------

constexpr int64_t kTeacherId = 42;
constexpr char kTeacherPhone[] = "13800000001";

// The base fixture must be set up first, because the recorders go into the singletons it prepares.
// A test that restarts the app gets a new log as well, so it sees only the calls made since the
// restart.
class MISSettingTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        installRecorders();
    }

    // Every handler the current user calls is replaced by a recorder; a restart of
    // the app drops them, so tests that restart install them again.
    void installRecorders() {
        // A recorder from before a restart still shares the old log, so a late call from it cannot
        // appear in the new one.
        log = std::make_shared<CallLog>();
        messages = std::make_shared<RecordingMessageHandler>(log);
        // Registered under the base type that the app asks for. If a recorder were registered
        // under its own type, the lookup would not find it.
        platform::Singletons::set<MISMessageHandler>(messages);
        platform::Singletons::set<MISMasterNoticeHandler>(
            std::make_shared<RecordingLogout<MISMasterNoticeHandler>>(log, "MISMasterNoticeHandler"));
        platform::Singletons::set<MISSyncSessionManager>(
            std::make_shared<RecordingLogout<MISSyncSessionManager>>(log, "MISSyncSessionManager"));
        platform::Singletons::set<MISNoticeDataHandler>(
            std::make_shared<RecordingLogout<MISNoticeDataHandler>>(log, "MISNoticeDataHandler"));
        platform::Singletons::set<MISMessageDataHandler>(
            std::make_shared<RecordingLogout<MISMessageDataHandler>>(log, "MISMessageDataHandler"));
        platform::Singletons::set<MISContactDataHandler>(
            std::make_shared<RecordingLogout<MISContactDataHandler>>(log, "MISContactDataHandler"));
        platform::Singletons::set<MISFavoriteManager>(std::make_shared<RecordingFavoriteManager>(log));
    }

    void restart() {
        // The setting is not created here. A test can still change files or defaults after the
        // restart, before its first sharedSetting() call reads them.
        restartApp();
        installRecorders();
    }

    // A reply with a full profile. The role decides which part of it is taken: the tests use 1 for
    // a teacher and 2 for a parent. Tests that need classes, children or folders add them before
    // posting.
    static std::shared_ptr<MISUserActiveProtocol> activation(int64_t userId, int8_t role) {
        auto reply = std::make_shared<MISUserActiveProtocol>();
        reply->userId = userId;
        reply->userName = "王老师";
        reply->exp = 120;
        reply->level = 3;
        reply->sex = 2;
        reply->signature = "教书育人";
        // Two addresses in one text, the large picture and the small one, joined by a "#". The
        // setting keeps the text unsplit.
        reply->avatarURL = "http://a/big.jpg#http://a/small.jpg";
        reply->birthday = "1985-06-01";
        reply->role = role;
        reply->isCharge = 1;
        return reply;
    }

    static void activate(const std::shared_ptr<MISUserActiveProtocol>& reply) {
        // The setting learns of an activation only through this notification. It must have been
        // created before, or nobody listens and nothing is opened.
        platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyUserActive, reply);
    }

    // A teacher activated on this device and saved, as after a first sign-in.
    std::shared_ptr<MISSetting> signedInTeacher(int64_t userId = kTeacherId, const std::string& phone = kTeacherPhone) {
        // The order matters: creating the setting starts the listening, the number and the
        // password are in place before the activation opens the database, and the successful login
        // then marks this user as the last one, whom the next launch reads.
        auto setting = MISSetting::sharedSetting();
        setting->phoneNumber = phone;
        setting->password = "pa55word";
        activate(activation(userId, 1));
        setting->loginSucess();
        return setting;
    }

    // The raw text of one column of the open user database's single user row.
    static std::optional<std::string> storedUserText(const char* column) {
        // Reads the column past the setting object, so a test sees what was really stored. No
        // result or no row gives nullopt, and tests that must tell a NULL column from a missing
        // row query the row themselves.
        auto rs = MISSQLiteHandler::handler()->queryUser();
        if (!rs || !rs->next()) return std::nullopt;
        return rs->stringForColumn(column);
    }

    static std::string userDatabasePath(int64_t userId) {
        // One database file per user, named by the id. For user 42 it is 42.sqlite in the users'
        // folder.
        return Utils::usersFilePath(std::to_string(userId) + ".sqlite");
    }

    std::shared_ptr<CallLog> log;
    std::shared_ptr<RecordingMessageHandler> messages;
};

// ---- Creation and reading -------------------------------------------------------------

TEST_F(MISSettingTest, ALaunchWithNoPastUserOpensNothingAndTheBackgroundSaveWritesNothing) {
    // Creating the setting already does the launch's reading. Without a last user it must stop
    // before it opens a database.
    auto setting = MISSetting::sharedSetting();
    EXPECT_EQ(setting->userId, 0);
    EXPECT_EQ(MISSQLiteHandler::handler()->db(), nullptr);
    // The zero values of a new object, not the signed-out ones.
    EXPECT_EQ(setting->notifyTime, 0);
    EXPECT_EQ(setting->fontSizeType.get(), 0);
    EXPECT_FALSE(setting->isSpeakerMode);

    // The app posts this on its way to the background, and the setting saves itself then. With the
    // user id still 0 the save must not open or create anything.
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::UIApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(MISSQLiteHandler::handler()->db(), nullptr);
    // A save that did not check the id would leave a file for user 0 here.
    EXPECT_FALSE(fs::exists(userDatabasePath(0)));
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(MISSetting::sharedSetting(), setting);
}

// Gives the fields values that differ from those a sign-in leaves, saves, restarts and compares. A
// field that is added to the table belongs in both halves of this test, or a forgotten column goes
// unnoticed.
TEST_F(MISSettingTest, EverySavedValueReadsBackAtTheNextLaunch) {
    auto setting = signedInTeacher();
    setting->userName = "李老师";
    setting->sex = 1;
    setting->signature = "签名";
    setting->avatarURL = "http://x/b.jpg#http://x/s.jpg";
    setting->birthday = platform::Date{486000000};
    setting->loginDate = platform::Date{testsupport::kStartTime};
    setting->expireTime = platform::Date{1800000000};
    setting->splashURL = "http://x/splash.png";
    setting->childName = "小明";
    setting->childSex = 1;
    setting->childClassInfo = "一年级1班,一年级2班";
    setting->isRegisterUser = 7;
    setting->sid = "SID-1";
    // Needs more than 32 bits, so a column read or bound as a plain int would bring back another
    // number.
    setting->lastReceivedMsgID = 9876543210123;
    setting->exp = 55;
    setting->level = 9;
    setting->isFilterConfirmMsg = true;
    setting->bAddFriendCheck = 1;
    setting->bSearchPhoneCheck = 1;
    setting->bTeacherPhoneShow = 1;
    setting->isSpeakerMode = false;
    setting->isSyncFavorite = true;
    setting->notifySoundId = 3;
    setting->fontSizeType = 2;
    setting->isHiden = true;
    // The lists of classes and schools and the identity model are objects, not plain columns. One
    // entry with a recognisable text shows that they survive being stored and rebuilt.
    auto teach = MISTeachInfo::create();
    teach->schoolName = "实验小学";
    teach->subjectName = "语文";
    setting->teachInfos = {teach};
    auto ec = SchoolEcCodeInfo::create();
    ec->schoolname = "实验小学";
    ec->ecCode = "EC01";
    setting->ecCodeInfos = {ec};
    setting->mutiIdentifyModel = MISMutiIdentifyModel::create();
    setting->mutiIdentifyModel->zuq_userId = MISMutiIdentifyModel::textValue("880001");
    // A window chosen offline is kept, so a restart without the server still has it.
    setting->notifyTime = 0x071E150F;
    // Never written from here: the store's own operations keep them.
    setting->hasOrderedPB = true;
    setting->pbUpdateTime = "20231115";
    // Saves through the notification and not by a direct call, so the listening is tested along
    // with the writing.
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::UIApplicationDidEnterBackgroundNotification);

    restart();
    auto read = MISSetting::sharedSetting();
    // The old object is still held here, so the new one cannot have the same address. A restart
    // that kept the object would otherwise pass without reading anything.
    ASSERT_NE(read, setting);
    EXPECT_EQ(read->userId, kTeacherId);
    EXPECT_EQ(read->phoneNumber, kTeacherPhone);
    EXPECT_EQ(read->password, "pa55word");
    EXPECT_EQ(read->userName.get(), "李老师");
    EXPECT_EQ(read->sex.get(), 1);
    EXPECT_EQ(read->signature.get(), "签名");
    EXPECT_EQ(read->avatarURL.get(), "http://x/b.jpg#http://x/s.jpg");
    EXPECT_EQ(read->birthday.get(), platform::Date{486000000});
    EXPECT_EQ(read->role, 1);
    EXPECT_EQ(read->loginDate, platform::Date{testsupport::kStartTime});
    EXPECT_EQ(read->expireTime, platform::Date{1800000000});
    EXPECT_EQ(read->childName.get(), "小明");
    EXPECT_EQ(read->childSex.get(), 1);
    EXPECT_EQ(read->childClassInfo, "一年级1班,一年级2班");
    // Not set in this test: the activation switched it on, and the save carried it along.
    EXPECT_TRUE(read->isAutoLogin);
    EXPECT_EQ(read->isRegisterUser, 7);
    EXPECT_EQ(read->sid, "SID-1");
    EXPECT_EQ(read->lastReceivedMsgID, 9876543210123);
    EXPECT_EQ(read->exp, 55);
    EXPECT_EQ(read->level, 9);
    EXPECT_TRUE(read->isFilterConfirmMsg);
    EXPECT_EQ(read->bAddFriendCheck, 1);
    EXPECT_EQ(read->bSearchPhoneCheck, 1);
    EXPECT_EQ(read->bTeacherPhoneShow, 1);
    EXPECT_FALSE(read->isSpeakerMode);
    EXPECT_TRUE(read->isSyncFavorite);
    EXPECT_EQ(read->notifySoundId.get(), 3);
    EXPECT_EQ(read->fontSizeType.get(), 2);
    EXPECT_TRUE(read->isHiden);
    ASSERT_EQ(read->teachInfos.size(), 1u);
    EXPECT_EQ(read->teachInfos[0]->subjectName, "语文");
    ASSERT_EQ(read->ecCodeInfos.size(), 1u);
    EXPECT_EQ(read->ecCodeInfos[0]->ecCode, "EC01");
    ASSERT_TRUE(read->mutiIdentifyModel && read->mutiIdentifyModel->zuq_userId);
    EXPECT_EQ(read->mutiIdentifyModel->zuq_userId->get<std::string>(), "880001");
    EXPECT_EQ(read->notifyTime, 0x071E150F);
    // The table defaults, untouched by the save.
    EXPECT_FALSE(read->hasOrderedPB);
    EXPECT_EQ(read->pbUpdateTime, "");
    // splashURL is stored, but read back only by whoever reads the column.
    EXPECT_EQ(storedUserText("splashURL"), "http://x/splash.png");
}

// No text and an empty text are two states of the field, stored as different values. Reading one
// back as the other would fail for one of the two rounds.
TEST_F(MISSettingTest, NoClassTextDiffersFromAnEmptyOneAndBothReadBack) {
    // Nobody signed in has none; a sign-out leaves none.
    EXPECT_FALSE(MISSetting::sharedSetting()->childClassInfo.has_value());
    for (const std::optional<std::string>& classes : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        SCOPED_TRACE(classes ? "empty" : "none");
        auto setting = signedInTeacher();
        setting->childClassInfo = classes;
        setting->saveToDB();
        // Drops the object that still holds the value, so the comparison below is with what the
        // database returned.
        restart();
        EXPECT_EQ(MISSetting::sharedSetting()->childClassInfo, classes);
        // Ends the round signed out, so the next one starts with a fresh activation and not with
        // the class text of this one.
        MISSetting::sharedSetting()->logout();
        EXPECT_FALSE(MISSetting::sharedSetting()->childClassInfo.has_value());
    }
}

// The speaker switch is not just kept in the setting: reading the table also sets the mode of the
// audio player, 0 for the speaker and 1 without it.
TEST_F(MISSettingTest, ReadingTheSettingsRoutesVoiceByTheSpeakerSwitch) {
    struct Case {
        bool speaker;
        int64_t playMode;
    };
    for (Case c : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(c.speaker);
        auto setting = signedInTeacher();
        setting->isSpeakerMode = c.speaker;
        setting->saveToDB();
        // A mode that neither case expects, so the value found afterwards must have been set by
        // the reading.
        QXAudioPlayer::setPlayMode(-1);
        setting->readTableSetting();
        EXPECT_EQ(QXAudioPlayer::playMode(), c.playMode);
        setting->logout();
    }
}

// Other parts of the app write single columns directly, past the object in memory. A successful
// login must take those values over and not put the older ones from memory back.
TEST_F(MISSettingTest, SettingRowWrittenElsewhereIsReadBackWhenTheLoginSucceeds) {
    auto setting = signedInTeacher();
    MISSQLiteHandler::handler()->updateSettingValue(int64_t{0x08001400}, "notifyTime");
    MISSQLiteHandler::handler()->updateSettingValue(1, "hasOrderedPB");
    MISSQLiteHandler::handler()->updateSettingValue("20231115", "updatePBTime");
    setting->loginSucess();
    EXPECT_EQ(setting->notifyTime, 0x08001400);
    EXPECT_TRUE(setting->hasOrderedPB);
    EXPECT_EQ(setting->pbUpdateTime, "20231115");
    // The login also records who signed in last, and the next launch opens that user's database.
    EXPECT_EQ(MISSQLiteHandler::handler()->queryLastLoginUserId(), kTeacherId);
}

// The launch must get through a file that is no database. The user id is still known, because it
// does not come from the damaged file, while the fields that do come from it keep their empty
// values.
TEST_F(MISSettingTest, ADamagedUserDatabaseAtLaunchLeavesTheFieldsEmpty) {
    signedInTeacher();
    // Only the app is restarted here, without the recorders. The file is overwritten while no
    // setting exists and before one can open it.
    restartApp();
    {
        // The stream is a temporary and closes at the end of the statement, so all 8,192 bytes are
        // in the file before the setting is created.
        std::ofstream(userDatabasePath(kTeacherId), std::ios::trunc) << std::string(8192, '\x7f');
    }
    installRecorders();
    auto setting = MISSetting::sharedSetting();
    EXPECT_EQ(setting->userId, kTeacherId);
    EXPECT_EQ(setting->phoneNumber, "");
    EXPECT_EQ(setting->userName.get(), "");
    EXPECT_FALSE(setting->isAutoLogin);
    EXPECT_EQ(setting->lastReceivedMsgID, 0);
    // Saving and signing out on it complete without effect.
    setting->saveToDB();
    setting->logout();
    EXPECT_EQ(setting->userId, 0);
}

// ---- The stored password --------------------------------------------------------------

TEST_F(MISSettingTest, PasswordIsStoredEncryptedAndReadsBack) {
    // The values cover an empty password, a plain one, one with characters beyond ASCII and one
    // longer than several cipher blocks.
    for (std::string password : {std::string(""), std::string("pa55word"), std::string("密码 with spaces"),
                                 std::string(100, 'x')}) {
        SCOPED_TRACE(password);
        auto setting = signedInTeacher();
        setting->password = password;
        setting->saveToDB();

        // Read from the column itself, since the setting would hand the password back decrypted.
        auto stored = storedUserText("password");
        ASSERT_TRUE(stored);
        // Comparing with a second encryption works because the same text and key always give the
        // same result. If the encryption took a random start value, this check would have to
        // decrypt instead.
        EXPECT_EQ(stored, Utils::AES256EncryptWithPlainText(password, MISConfig::kPasswordAESKey,
                                                            MISConfig::kPasswordAESKey));
        // An empty text is found at position 0 of any string, so the search makes sense only for
        // the other passwords. For the empty one the length is checked: 16 bytes of padding make
        // 24 characters of Base64.
        if (!password.empty()) {
            EXPECT_EQ(stored->find(password), std::string::npos);
        } else {
            // Base64 of one block of padding.
            EXPECT_EQ(stored->size(), 24u);
        }

        restart();
        EXPECT_EQ(MISSetting::sharedSetting()->password, password);
        MISSetting::sharedSetting()->logout();
    }
}

// A password that cannot be decrypted counts as none and must not spoil the rest of the row. The
// user is still known afterwards and only has to enter the password again.
TEST_F(MISSettingTest, AnUndecryptableStoredPasswordReadsAsNoneAndTheRestOfTheRowStill) {
    const std::string otherKey = "00112233445566778899AABBCCDDEEFF";
    // Four ways to fail: text that is no Base64, Base64 too short to hold one cipher block, a
    // proper encryption under another key, and NULL.
    for (std::optional<std::string> stored :
         {std::optional<std::string>("not base64 at all !!"), std::optional<std::string>("QUJD"),
          Utils::AES256EncryptWithPlainText("secret", otherKey, otherKey), std::optional<std::string>()}) {
        SCOPED_TRACE(stored.value_or("NULL"));
        signedInTeacher();
        // Puts the value into the column directly, since the setting itself would encrypt it
        // first.
        MISSQLiteHandler::handler()->updateUserValue(stored, "password");

        restart();
        auto read = MISSetting::sharedSetting();
        EXPECT_EQ(read->password, std::nullopt);
        EXPECT_EQ(read->userId, kTeacherId);
        EXPECT_EQ(read->phoneNumber, kTeacherPhone);
        // A column read with the same row, to show that the reading went on after the password had
        // failed.
        EXPECT_EQ(read->userName.get(), "王老师");

        // Saved back, no password stays NULL: it never becomes an encrypted "".
        read->saveToDB();
        // The row is queried here because only columnIsNull tells NULL from a row that is missing.
        auto rs = MISSQLiteHandler::handler()->queryUser();
        ASSERT_TRUE(rs && rs->next());
        EXPECT_TRUE(rs->columnIsNull("password"));
        // The result is closed before the sign-out closes the database it belongs to.
        rs->close();
        read->logout();
    }
}

// No password and an empty one are stored differently: the first as NULL, the second as an
// encrypted block. So "never entered" stays apart from "entered as empty" after a restart.
TEST_F(MISSettingTest, NoPasswordIsStoredAsNullAndReadsBackAsNone) {
    auto setting = signedInTeacher();
    setting->password = std::nullopt;
    setting->saveToDB();
    auto rs = MISSQLiteHandler::handler()->queryUser();
    ASSERT_TRUE(rs && rs->next());
    EXPECT_TRUE(rs->columnIsNull("password"));
    rs->close();

    restart();
    EXPECT_EQ(MISSetting::sharedSetting()->password, std::nullopt);
}

// ---- Activation -------------------------------------------------------------------------

TEST_F(MISSettingTest, ActivationOpensTheUsersDatabaseAndTakesTheProfile) {
    // Comes first because the setting has to be listening when the activation is posted.
    auto setting = MISSetting::sharedSetting();
    auto reply = activation(kTeacherId, 1);
    auto teach = MISTeachInfo::create();
    teach->teachClassName = "三年级2班";
    reply->teachInfos = {teach};
    // A teacher's reply may carry a child's name, but the setting takes the child fields for a
    // parent only. The check further down expects the name to stay empty.
    reply->childName = "ignored for a teacher";
    // The ids and names of the folders come as two lists that belong together by position.
    reply->favoriteIDs = {11, 12};
    reply->favoriteNames = {"常用", "家长"};
    activate(reply);

    EXPECT_EQ(setting->userId, kTeacherId);
    ASSERT_NE(MISSQLiteHandler::handler()->db(), nullptr);
    // The path proves that the database opened is that of the activated user. The rows in both
    // tables must be there as well, because the later saves write to them.
    EXPECT_EQ(MISSQLiteHandler::handler()->db()->databasePath(), userDatabasePath(kTeacherId));
    EXPECT_TRUE(storedUserText("userId"));
    auto settingRow = MISSQLiteHandler::handler()->querySetting();
    EXPECT_TRUE(settingRow && settingRow->next());

    EXPECT_EQ(setting->userName.get(), "王老师");
    EXPECT_EQ(setting->exp, 120);
    EXPECT_EQ(setting->level, 3);
    EXPECT_EQ(setting->sex.get(), 2);
    EXPECT_EQ(setting->signature.get(), "教书育人");
    EXPECT_EQ(setting->avatarURL.get(), "http://a/big.jpg#http://a/small.jpg");
    // The reply carries the birthday as text and the setting keeps a date. Formatting it back
    // avoids a fixed number of seconds, which would depend on the time zone.
    EXPECT_EQ(Utils::stringFromDate(setting->birthday.get(), "yyyy-MM-dd"), "1985-06-01");
    EXPECT_EQ(setting->role, 1);
    EXPECT_TRUE(setting->isAutoLogin);
    // The reply has no such field: the activation itself marks the user as registered, as it does
    // with auto-login.
    EXPECT_EQ(setting->isRegisterUser, 1);
    ASSERT_EQ(setting->teachInfos.size(), 1u);
    EXPECT_EQ(setting->teachInfos[0]->teachClassName, "三年级2班");
    EXPECT_EQ(setting->childName.get(), "");

    EXPECT_EQ(setting->favoriteIDs, (std::vector<int64_t>{11, 12}));
    // The folders go to the favourites manager as objects, while the setting keeps the ids alone.
    // Both must have the order of the reply.
    ASSERT_EQ(log->presetFavorites.size(), 2u);
    EXPECT_EQ(log->presetFavorites[0]->favoriteId, 11);
    EXPECT_EQ(log->presetFavorites[0]->favoriteName, "常用");
    EXPECT_EQ(log->presetFavorites[1]->favoriteId, 12);
    EXPECT_EQ(log->presetFavorites[1]->favoriteName, "家长");
}

// The class names are joined with a comma between them and none at the end. Without classes the
// text becomes empty and not absent, which the setting treats as different.
TEST_F(MISSettingTest, ActivationAsAParentJoinsTheClassNamesWithCommas) {
    struct Case {
        std::vector<std::string> classes;
        std::string joined;
    };
    for (const Case& c : {Case{{}, ""}, Case{{"一年级1班"}, "一年级1班"}, Case{{"一年级1班", "二年级3班"}, "一年级1班,二年级3班"}}) {
        SCOPED_TRACE(c.joined);
        auto setting = MISSetting::sharedSetting();
        // A value from before, so that the case without classes shows the field being overwritten
        // and not merely left alone.
        setting->childClassInfo = "left over";
        // The same user is activated in each round without a sign-out between, so a repeated
        // activation must replace the child's data and not add to it.
        auto reply = activation(77, 2);
        reply->childName = "小红";
        reply->childSex = 2;
        reply->childClassInfos = c.classes;
        activate(reply);
        EXPECT_EQ(setting->childClassInfo, c.joined);
        EXPECT_EQ(setting->childName.get(), "小红");
        EXPECT_EQ(setting->childSex.get(), 2);
        EXPECT_TRUE(setting->teachInfos.empty());
    }
}

// The notification may carry something other than a reply, or nothing, and the lists of folder ids
// and names may differ in length. Neither case may open a database for a wrong user or read past
// the end of a list.
TEST_F(MISSettingTest, ActivationWithFewerNamesThanFoldersAndOtherObjectsIsSafe) {
    auto setting = MISSetting::sharedSetting();
    // Not an activation reply: nothing happens.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyUserActive, std::string("error"));
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyUserActive);
    // The id and the database are still untouched, so both notifications were dropped before any
    // part of the activation ran.
    EXPECT_EQ(setting->userId, 0);
    EXPECT_EQ(MISSQLiteHandler::handler()->db(), nullptr);

    auto reply = activation(5, 3);
    // Three ids and one name: the first folder gets the name and the others an empty one. The ids
    // decide how many folders there are.
    reply->favoriteIDs = {1, 2, 3};
    reply->favoriteNames = {"一"};
    activate(reply);
    ASSERT_EQ(log->presetFavorites.size(), 3u);
    EXPECT_EQ(log->presetFavorites[0]->favoriteName, "一");
    EXPECT_EQ(log->presetFavorites[2]->favoriteId, 3);
    EXPECT_EQ(log->presetFavorites[2]->favoriteName, "");
}

// ---- Own profile and topic count ------------------------------------------------------

TEST_F(MISSettingTest, OwnProfileIsAskedForAsTheHandlersCurrentUser) {
    // The request must carry the id of the signed-in user, and the handler must recognise this
    // very setting object as its current user.
    auto setting = signedInTeacher();
    setting->getUserInfo();
    ASSERT_EQ(log->userInfoRequests.size(), 1u);
    EXPECT_EQ(log->userInfoRequests[0]->userID, kTeacherId);
    EXPECT_TRUE(messages->isCurrentUser(setting.get()));

    setting->getUserPageTopicCount();
    // The topic count is asked for by id alone, so the log keeps plain numbers.
    EXPECT_EQ(log->topicCountRequests, (std::vector<int64_t>{kTeacherId}));
}

// ---- Sign-out -----------------------------------------------------------------------------

TEST_F(MISSettingTest, SignOutRunsItsStepsInOrderAroundTheDatabaseClosing) {
    auto setting = signedInTeacher();
    // The sign-in may have called handlers too. Emptying the log leaves the steps of the sign-out
    // alone for the comparison.
    log->calls.clear();
    setting->logout();

    // Auto-login is off before the first step. The first three handlers still find the database
    // open and user 42 in place; then the database closes and the id becomes 0, and the data
    // handlers run after that. The connection goes last. A handler that needs the user's data
    // while signing out has to stand in the first group.
    EXPECT_EQ(log->calls, (std::vector<std::string>{
                              "MISMessageHandler.clearDeviceToken db=open user=42 auto=0",
                              "MISMessageHandler.logout db=open user=42 auto=0",
                              "MISMasterNoticeHandler.logout db=open user=42 auto=0",
                              "MISSyncSessionManager.logout db=closed user=0 auto=0",
                              "MISNoticeDataHandler.logout db=closed user=0 auto=0",
                              "MISMessageDataHandler.logout db=closed user=0 auto=0",
                              "MISContactDataHandler.logout db=closed user=0 auto=0",
                              "MISMessageHandler.disconnect db=closed user=0 auto=0",
                          }));

    // Auto-login went off in the user table too, before the database closed.
    MISSQLiteHandler::handler()->setUserDBWithUserId(kTeacherId);
    // The database was closed by the sign-out and is opened again here just to read the column.
    // Had the flag been cleared in memory only, the next launch would sign the user in by itself.
    EXPECT_EQ(storedUserText("isAutoLogin"), "0");
    // Closed again, so the test ends in the signed-out state.
    MISSQLiteHandler::handler()->releaseUserDB();

    // The role and number outlive the sign-out in the user defaults. The number's key contains the
    // role, here "lastUserRole" + "1" + "lastUserPhoneNumber", so each role keeps its own last
    // number.
    auto defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->integerForKey("lastUserRole"), 1);
    EXPECT_EQ(defaults->stringForKey("lastUserRole1lastUserPhoneNumber"), kTeacherPhone);
}

// Fills fields of many kinds with values that differ from the signed-out ones, signs out and
// checks what is left. Part of them must be reset and part must stay. A new per-user field that
// the sign-out forgets would pass from one account to the next.
TEST_F(MISSettingTest, SignOutLeavesTheSignedOutValues) {
    auto setting = signedInTeacher();
    setting->appURL = "http://discover";
    setting->pxURL = "http://px";
    setting->hasShowedSplashView = true;
    setting->relation = 4;
    setting->deviceToken = std::string("\x01\x02", 2);
    setting->isVisitorLogin = true;
    setting->visitorPhone = "139";
    setting->currentPBClassId = 8;
    setting->topicCount = 6;
    setting->hasSafeNotice = true;
    setting->adArrayInCampus = {std::any(1)};
    setting->favoriteIDs = {1};
    setting->mutiIdentifyModel = MISMutiIdentifyModel::create();
    setting->fontSizeType = 2;
    setting->notifySoundId = 3;
    setting->sex = 1;
    setting->avatarURL = "http://a/1.png#http://a/s.png";
    setting->birthday = platform::Date{86400};
    // The defaults go straight into the values: no observer is told of them.
    std::vector<std::string> told;
    // The observables hold different types, so a generic lambda works out each value type for the
    // callback. The fixture's address is the key under which the observers are removed again.
    auto watch = [&](auto& observable, const char* name) {
        using T = std::decay_t<decltype(observable.get())>;
        // The callback refers to a list that lives only in this test, so it must be removed before
        // the test returns. The name is copied, because the parameter is gone by the time the
        // callback runs.
        observable.addObserver(this, [&told, name](const T&, const T&) { told.push_back(name); });
    };
    watch(setting->userName, "userName");
    watch(setting->sex, "sex");
    watch(setting->signature, "signature");
    watch(setting->avatarURL, "avatarURL");
    watch(setting->birthday, "birthday");
    watch(setting->childName, "childName");
    watch(setting->childSex, "childSex");
    watch(setting->notifySoundId, "notifySoundId");
    watch(setting->fontSizeType, "fontSizeType");
    watch(setting->topicCount, "topicCount");
    watch(setting->hasSafeNotice, "hasSafeNotice");

    setting->logout();
    // Checked before the fields themselves: views that observe the profile must not redraw with
    // empty values during a sign-out.
    EXPECT_EQ(told, std::vector<std::string>{});

    EXPECT_EQ(setting->userId, 0);
    // The number stays for the next sign-in, while the password is emptied. It becomes an empty
    // text here and not the absent value that an undecryptable column gives.
    EXPECT_EQ(setting->phoneNumber, kTeacherPhone);
    EXPECT_EQ(setting->password, "");
    EXPECT_EQ(setting->userName.get(), "");
    EXPECT_EQ(setting->role, 0);
    // The signed-out defaults differ from the zeros of a new object: the font size is 1 here and 0
    // at a first launch, and the speaker is on here and off there.
    EXPECT_EQ(setting->fontSizeType.get(), 1);
    EXPECT_EQ(setting->notifySoundId.get(), 0);
    EXPECT_EQ(setting->sex.get(), 0);
    EXPECT_EQ(setting->avatarURL.get(), "");
    EXPECT_TRUE(setting->isSpeakerMode);
    // 4294967295 is the largest unsigned 32-bit number. The field must be wider than a signed
    // 32-bit integer, or it would read as −1.
    EXPECT_EQ(setting->notifyTime, 4294967295);
    EXPECT_FALSE(setting->isAutoLogin);
    EXPECT_FALSE(setting->birthday.get());
    EXPECT_FALSE(setting->loginDate);
    EXPECT_FALSE(setting->deviceToken);
    EXPECT_EQ(setting->topicCount.get(), 0);
    EXPECT_FALSE(setting->hasSafeNotice.get());
    EXPECT_FALSE(setting->isVisitorLogin);
    EXPECT_EQ(setting->visitorPhone, "");
    EXPECT_EQ(setting->currentPBClassId, 0);
    EXPECT_TRUE(setting->adArrayInCampus.empty());
    EXPECT_TRUE(setting->favoriteIDs.empty());
    EXPECT_TRUE(setting->teachInfos.empty());
    EXPECT_EQ(setting->mutiIdentifyModel, nullptr);
    EXPECT_EQ(setting->sid, "");
    // Kept across the sign-out.
    EXPECT_EQ(setting->appURL, "http://discover");
    EXPECT_EQ(setting->pxURL, "http://px");
    EXPECT_TRUE(setting->hasShowedSplashView);
    EXPECT_EQ(setting->relation, 4);
    EXPECT_EQ(MISSQLiteHandler::handler()->db(), nullptr);

    // A background save after it writes nowhere.
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::UIApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(MISSQLiteHandler::handler()->db(), nullptr);
    // These four share one type and can go through one loop. The others have different types, so
    // they are removed one by one.
    for (auto* o : {&setting->userName, &setting->signature, &setting->avatarURL, &setting->childName})
        o->removeObserver(this);
    setting->sex.removeObserver(this);
    setting->birthday.removeObserver(this);
    setting->childSex.removeObserver(this);
    setting->notifySoundId.removeObserver(this);
    setting->fontSizeType.removeObserver(this);
    setting->topicCount.removeObserver(this);
    setting->hasSafeNotice.removeObserver(this);
}

// A sign-out may also come when nobody is signed in. Its steps still run, but the number and role
// remembered for the last real user must not be overwritten by what stands in the fields at the
// moment.
TEST_F(MISSettingTest, SignOutWithNobodySignedInCompletesAndKeepsTheRememberedUser) {
    auto defaults = platform::UserDefaults::standardUserDefaults();
    // Set before the setting exists, as an earlier session would have left them.
    defaults->setInteger("lastUserRole", 1);
    defaults->setString("lastUserRole1lastUserPhoneNumber", "13800000001");
    auto setting = MISSetting::sharedSetting();
    setting->phoneNumber = "13900000000"; // typed on a sign-in page, nobody signed in
    setting->logout();
    // The same eight handler calls as in a normal sign-out: none is skipped because the user id is
    // 0.
    EXPECT_EQ(log->names().size(), 8u);
    EXPECT_EQ(defaults->integerForKey("lastUserRole"), 1);
    EXPECT_EQ(defaults->stringForKey("lastUserRole1lastUserPhoneNumber"), "13800000001");
    // The role of a signed-out setting is 0. A sign-out that remembered the number without
    // checking the user would have created this key.
    EXPECT_FALSE(defaults->hasKey("lastUserRole0lastUserPhoneNumber"));
}

// Only the values typed into the sign-in panels are emptied. The number of the current user is set
// as a control and has to survive.
TEST_F(MISSettingTest, ClearVisitorCacheEmptiesOnlyThePanelValues) {
    auto setting = MISSetting::sharedSetting();
    setting->phoneNumber = "13800000009";
    setting->isVisitorLogin = true;
    setting->visitorPhone = "a";
    setting->visitorPassword = "b";
    setting->visitorVerifycode = "c";
    setting->isShowVerifyButton = true;
    setting->tempStudentPhoneNumber = "d";
    setting->tempStudentPassword = "e";
    setting->tempStudentVerifycode = "f";
    setting->tempSegmentSelectIndex = 1;
    setting->tempCorParentPhoneNumber = "g";
    setting->tempCorParentPassword = "h";
    setting->clearVisitorCache();
    EXPECT_FALSE(setting->isVisitorLogin);
    EXPECT_FALSE(setting->isShowVerifyButton);
    EXPECT_EQ(setting->tempSegmentSelectIndex, 0);
    // Going over pointers keeps the eight texts in one check. A further panel text has to be added
    // both here and to the values set above.
    for (const std::string* text :
         {&setting->visitorPhone, &setting->visitorPassword, &setting->visitorVerifycode, &setting->tempStudentPhoneNumber,
          &setting->tempStudentPassword, &setting->tempStudentVerifycode, &setting->tempCorParentPhoneNumber,
          &setting->tempCorParentPassword})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(setting->phoneNumber, "13800000009");
}

// The flag belongs to the device and not to a user: it lives in the user defaults, so it can be
// set with nobody signed in and no database open.
TEST_F(MISSettingTest, SafeStatementFlagIsAUserDefaultThatSurvivesARestart) {
    auto setting = MISSetting::sharedSetting();
    EXPECT_FALSE(setting->isHidenSafeStatement());
    setting->setIsHidenSafeStatement(true);
    EXPECT_TRUE(platform::UserDefaults::standardUserDefaults()->boolForKey("isHidenSafeStatement"));
    // A new setting object has to find the flag again, so a copy kept only in the old object would
    // not be enough.
    restart();
    EXPECT_TRUE(MISSetting::sharedSetting()->isHidenSafeStatement());
    MISSetting::sharedSetting()->setIsHidenSafeStatement(false);
    EXPECT_FALSE(MISSetting::sharedSetting()->isHidenSafeStatement());
}

// ---- The pull cursor belongs to one user ------------------------------------------------

TEST_F(MISSettingTest, PullCursorOfUserBNeverCarriesUserAsCursor) {
    // User A pulled up to 500 and signs out.
    auto setting = signedInTeacher(kTeacherId, kTeacherPhone);
    // The cursor marks how far messages have been pulled. If B took over A's 500, B's messages up
    // to that id would be skipped, so the value must follow the user's database and not the object
    // in memory.
    setting->lastReceivedMsgID = 500;
    setting->saveToDB();
    setting->logout();
    EXPECT_EQ(setting->lastReceivedMsgID, 0);

    // User B, new on this device, activates: B starts from 0.
    setting->phoneNumber = "13800000002";
    activate(activation(43, 1));
    // Tested right after the activation and before any save: a new row starts at 0.
    EXPECT_EQ(setting->lastReceivedMsgID, 0);
    // Moves the clock on, so the two logins have different times and the later one can be told
    // from the earlier.
    advance(60);
    setting->loginSucess();
    setting->lastReceivedMsgID = 70;
    setting->saveToDB();
    setting->logout();

    // A activates again: A's own cursor comes back from A's row.
    setting->phoneNumber = kTeacherPhone;
    activate(activation(kTeacherId, 1));
    // Comes from A's row, because the object in memory held B's 70 before the sign-out and 0 after
    // it.
    EXPECT_EQ(setting->lastReceivedMsgID, 500);

    // A logs in last, so the next launch reads A, with A's own cursor.
    advance(60);
    setting->loginSucess();
    restart();
    EXPECT_EQ(MISSetting::sharedSetting()->userId, kTeacherId);
    EXPECT_EQ(MISSetting::sharedSetting()->lastReceivedMsgID, 500);
}

// Here no sign-out lies between the two users, so nothing has reset the fields. The activation
// alone must change the database and the cursor.
TEST_F(MISSettingTest, ActivatingAnotherUserWithoutSigningOutSwitchesTheCursorToo) {
    auto setting = signedInTeacher();
    setting->lastReceivedMsgID = 900;
    setting->saveToDB();
    activate(activation(43, 1));
    EXPECT_EQ(setting->lastReceivedMsgID, 0);
    // Together with the cursor this shows that the later save of 70 goes to user 43 and leaves the
    // 900 of user 42 alone.
    EXPECT_EQ(MISSQLiteHandler::handler()->db()->databasePath(), userDatabasePath(43));

    // Reading another user's database the way the launch does: that user's own
    // cursor, or 0 for one without a row.
    setting->lastReceivedMsgID = 70;
    setting->saveToDB();
    // Changing the id and then reading is the order of a launch: the id decides which database the
    // reading opens. The database of user 43 is still open at this point and must not be read in
    // its place.
    setting->userId = kTeacherId;
    setting->readFromDB();
    EXPECT_EQ(setting->lastReceivedMsgID, 900);
    // Closes the current database, so the reading for user 44 has to open a new one.
    MISSQLiteHandler::handler()->releaseUserDB();
    setting->userId = 44;
    setting->readFromDB();
    // A user without a row keeps the id, and the cursor becomes 0. The 900 just read must not stay
    // behind.
    EXPECT_EQ(setting->userId, 44);
    EXPECT_EQ(setting->lastReceivedMsgID, 0);
}

// ---- The remembered sign-in of this login ------------------------------------------------

std::vector<std::tuple<std::string, int64_t, int>> rememberedRows() {
    // Reads the device-wide table of sign-ins as tuples of number, user id and role, in the order
    // of the query. A missing number shows as "?", and a failed query gives an empty list.
    std::vector<std::tuple<std::string, int64_t, int>> rows;
    auto rs = MISUserLoginHandler::shareUserLoginHandler()->queryAllLoginUserInfo();
    while (rs && rs->next())
        rows.emplace_back(rs->stringForColumn("phoneNumber").value_or("?"), rs->longLongIntForColumn("userId"),
                          rs->intForColumn("role"));
    return rows;
}

// The sign-in must be stored with the number of the current user. The slot of the student kind
// still holds another teacher's number, and taking the number from there would overwrite that
// teacher's row.
TEST_F(MISSettingTest, ATeachersSignInIsRememberedUnderItsOwnNumberAndRole) {
    // Another teacher signed in on this device before: at start the newest
    // non-parent row makes the student kind current.
    auto before = MISLoginUserInfo::create();
    before->phoneNumber = "13800000099";
    before->userId = 99;
    before->role = 1;
    // Lies 100 seconds before the test clock's start, so the sign-in made below is the newer one
    // and comes first in the query.
    before->lastLoginDate = platform::Date{testsupport::kStartTime - 100};
    MISUserLoginSetting::sharedSetting()->writeToDBWithUserLoginInfo(before);
    // The sign-in settings choose their current kind when they are created, so the row has to be
    // in the table before they are made anew.
    restart();
    // These two assertions confirm the misleading starting point. Without it the test would pass
    // even if the number were taken from the wrong slot.
    ASSERT_TRUE(MISUserLoginSetting::sharedSetting()->isStudentLogin);
    ASSERT_EQ(MISUserLoginSetting::sharedSetting()->studentPhoneNumber, "13800000099");

    auto setting = signedInTeacher();
    setting->loginDate = platform::Date::now();
    setting->writeLoginUserInfoToDB();
    auto rows = rememberedRows();
    // Two rows mean that the earlier teacher was kept and the new one was added beside it.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::make_tuple(std::string(kTeacherPhone), kTeacherId, 1));
    EXPECT_EQ(rows[1], std::make_tuple(std::string("13800000099"), int64_t{99}, 1));
}

// A student account may sign in while the slots of the two kinds hold different numbers. The row
// has to take its number from the current user, whatever kind is marked as current.
TEST_F(MISSettingTest, AStudentAccountIsRememberedUnderTheNumberItSignedInWith) {
    // The student-kind slot still holds the number read at start; the sign-in screens
    // typed another one into the parent-kind slot and into the current user.
    auto loginSetting = MISUserLoginSetting::sharedSetting();
    loginSetting->isStudentLogin = true;
    loginSetting->studentPhoneNumber = "13800000099";
    loginSetting->normalParentPhoneNumber = "13700000003";
    auto setting = MISSetting::sharedSetting();
    setting->phoneNumber = "13700000003";
    activate(activation(300, 3));
    setting->loginDate = platform::Date::now();
    setting->writeLoginUserInfoToDB();
    auto rows = rememberedRows();
    // Exactly one row: the number in the student slot, 13800000099, must not have been stored as
    // well.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::make_tuple(std::string("13700000003"), int64_t{300}, 3));
}

// A number alone is no sign-in. With the user id at 0, neither the direct call nor a save may add
// a row, or a number merely typed would later be offered as a known account.
TEST_F(MISSettingTest, NothingIsRememberedWhileNobodyIsSignedIn) {
    auto setting = MISSetting::sharedSetting();
    setting->phoneNumber = kTeacherPhone;
    setting->writeLoginUserInfoToDB();
    setting->saveToDB();
    EXPECT_TRUE(rememberedRows().empty());
}

} // namespace
} // namespace settingtest
