// The built app signing in as a person would: driver commands on standard input, the
// main API on a loopback HTTP server, the message server a fake on loopback.
#include "support/BuildPaths.h"
#include "support/ShellRun.h"
#include "Protocol/ChatWire.h"
#include "Protocol/ContactWire.h"
#include "Protocol/SessionTestSupport.h"
#include "support/LoopbackHttpServer.h"

#include "Core/Utils.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>

namespace {

using namespace sessiontest;

class SignInAppTest : public testsupport::AppFixture {
protected:
    // Runs the app on `input` with its data in this test's folder, the network down at
    // start, the main API and the message server pointed at the two fakes.
    std::string runApp(const std::string& input) {
        const std::string inputFile = root() + "/input.txt";
        std::ofstream(inputFile) << input;
        std::string command = "env MIS_HOME='" + root() + "' MIS_NETWORK=off MIS_API_URL=" + http.baseURL() +
                              " MIS_MESSAGE_HOST=" + server.host() + " MIS_MESSAGE_PORT=" + std::to_string(server.port());
        for (const char* variable : {"MIS_NOTICE_QUERY_URL", "MIS_NOTICE_CONTACTS_URL", "MIS_APP_SCORE_URL",
                                     "MIS_OPEN_API_URL", "MIS_CARE_OPEN_API_URL"})
            command += std::string(" ") + variable + "=" + testsupport::kClosedServerURL;
        command += " timeout 60 '" + std::string(MIS_APP_BINARY) + "' < '" + inputFile + "' 2>&1";
        const auto ran = testsupport::runShell(command);
        EXPECT_TRUE(ran.started);
        EXPECT_EQ(ran.exitCode, 0) << ran.output;
        return ran.output;
    }

    // The password sign-in over HTTP, the activation and the login on the message server.
    // How many of the two teachers of answerTwoTeachers the user's database at `path` holds.
    static int64_t storedTeachers(const std::string& path) {
        auto db = MISDatabase::databaseWithPath(path);
        if (!db->open()) return -1;
        auto rows = db->executeQuery("select count(*) from contact_table where contact_id in (501, 502)");
        const int64_t count = rows && rows->next() ? rows->longLongIntForColumnIndex(0) : -1;
        if (rows) rows->close();
        db->close();
        return count;
    }

    // The sign-in as a person makes it on the sign-in page.
    static constexpr const char* kSignIn = "network on\n"
                                           "fill 手机号 13800000001\n"
                                           "fill 请输入密码 pa55word\n"
                                           "tap 登录\n"
                                           "wait 2\n";

    // A first start past the guide pages, then the first sign-in, whose first sync stores
    // the two teachers of answerTwoTeachers.
    void signInOnAFreshDevice() {
        answerSignIn();
        answerTwoTeachers();
        runApp("quit\n"); // the first start marks the version (and empties Users)
        Utils::writeStateWithState(1, "GuidePageHasShowed");
        runApp(kSignIn);
        ASSERT_EQ(server.requestCount(0x1203), 1u);
    }

    void answerSignIn() {
        http.answer("/user/login.do", 200,
                    R"({"error_code":0,"isCode":false,"ticket":"TK","result":[{"schoolname":"实验小学","name":"王老师","zuq_userid":"88"}]})");
        http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"S1","zuq_userid":"88"})");
        server.answer(0x1201, 0x1202, 0, activationBody());
        server.answer(0x1101, 0x1102, 0, LoginReply{}.body());
    }

    // The whole contact list: two teachers, 501 and 502.
    void answerTwoTeachers() {
        contactwire::ContactList list;
        for (int64_t id : {501, 502}) {
            contactwire::Person t;
            t.relaId = id + 1000;
            t.userId = id;
            t.name = "老师" + std::to_string(id);
            list.teachers.push_back(t);
        }
        server.answer(0x1203, 0x1204, 0, list.teacherBody());
    }

    testsupport::LoopbackHttpServer http;
    testsupport::FakeMessageServer server;
};

} // namespace

// A fresh device has no contacts: after the login the first-sync page asks for the
// whole contact list (0x1203). The main tab bar follows once that list is taken in.
TEST_F(SignInAppTest, TheSignInPageSignsInOnceTheNetworkIsBack) {
    answerSignIn();

    runApp("quit\n"); // the first start marks the version (and empties Users)
    Utils::writeStateWithState(1, "GuidePageHasShowed");

    const std::string output = runApp("network on\n"
                                      "fill 手机号 13800000001\n"
                                      "fill 请输入密码 pa55word\n"
                                      "tap 登录\n"
                                      "wait 2\n");
    // Offline and without auto-login the start page is the sign-in page.
    EXPECT_EQ(output.rfind("window 375x667\n  screen (MISLoginViewController)\n", 0), 0u) << output;
    EXPECT_NE(output.find("> tap 登录\n"), std::string::npos) << output;
    EXPECT_NE(output.find("overlay \"登录中...\""), std::string::npos) << output;
    const std::string syncPage = "window 375x667\n"
                                 "  screen (MISSyncUserDataViewController)\n"
                                 "    image \"Sync@2x\"\n"
                                 "    label \"0%\"\n";
    ASSERT_GE(output.size(), syncPage.size());
    EXPECT_EQ(output.substr(output.size() - syncPage.size()), syncPage) << output;

    EXPECT_EQ(http.requestsTo("/user/login.do").at(0).params.at("mobile"), "13800000001");
    EXPECT_EQ(http.requestsTo("/sid/updateInfo.do").at(0).params.at("zuq_userid"), "88");
    std::vector<int16_t> codes;
    for (const auto& r : server.requests()) codes.push_back(r.commandCode);
    ASSERT_GE(codes.size(), 4u) << output;
    EXPECT_EQ(std::vector<int16_t>(codes.begin(), codes.begin() + 3), (std::vector<int16_t>{0x1249, 0x1201, 0x1101}));
    EXPECT_EQ(server.requestCount(0x1203), 1u);
}

// The first sync takes the whole contact list in and goes on to the cloud history
// (0x2110, which this server leaves unanswered, so the sync stays on its page); the next
// start signs in by itself and, with contacts stored and no changes reported, asks for
// no list and goes straight on to the cloud history, no session being stored yet.
TEST_F(SignInAppTest, TheFirstSyncStoresTheContactListAndTheNextStartDoesWithoutOne) {
    answerSignIn();
    answerTwoTeachers();

    runApp("quit\n");
    Utils::writeStateWithState(1, "GuidePageHasShowed");
    const std::string first = runApp("network on\n"
                                     "fill 手机号 13800000001\n"
                                     "fill 请输入密码 pa55word\n"
                                     "tap 登录\n"
                                     "wait 2\n");
    EXPECT_NE(first.find("    label \"0%\"\n"), std::string::npos) << first;
    EXPECT_EQ(server.requestCount(0x1203), 1u);
    EXPECT_EQ(server.requestCount(0x2110), 1u) << first;
    EXPECT_EQ(server.requestCount(0x1205), 0u);
    EXPECT_EQ(storedTeachers(root() + "/Documents/Users/" + std::to_string(kTeacherId) + ".sqlite"), 2);

    server.clearRequests();
    const std::string next = runApp("network on\n"
                                    "wait 2\n");
    std::vector<int16_t> codes;
    for (const auto& r : server.requests()) codes.push_back(r.commandCode);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 0x1101), codes.end()) << next;
    EXPECT_EQ(std::find(codes.begin(), codes.end(), 0x1201), codes.end()) << next;
    EXPECT_EQ(server.requestCount(0x1203), 0u) << next;
    EXPECT_EQ(server.requestCount(0x2110), 1u) << next;
}

// The teacher's database found damaged at a start (random bytes in place of it) is
// moved aside, kept, and a new one made: the sign-in page shows, and signing in runs
// the first sync again, which fills the new database from the server.
TEST_F(SignInAppTest, ADamagedUserDatabaseIsSetAsideAndTheNextSignInFillsANewOne) {
    ASSERT_NO_FATAL_FAILURE(signInOnAFreshDevice());

    const std::string users = root() + "/Documents/Users/";
    const std::string database = users + std::to_string(kTeacherId) + ".sqlite";
    std::string noise(32768, '\0');
    unsigned state = 12345;
    for (auto& b : noise) b = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(database + suffix);
    std::ofstream(database, std::ios::binary | std::ios::trunc) << noise;

    server.clearRequests();
    const std::string output = runApp(kSignIn);
    // Nobody is signed in from the new file: the sign-in page first, then the first sync.
    EXPECT_EQ(output.find("window 375x667\n"), output.find("window 375x667\n  screen (MISLoginViewController)\n"))
        << output;
    EXPECT_EQ(server.requestCount(0x1203), 1u) << output;
    EXPECT_NE(output.find("moved to " + database + ".damaged-"), std::string::npos) << output;

    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(users))
        if (const std::string name = entry.path().filename().string();
            name.starts_with(std::to_string(kTeacherId) + ".sqlite.damaged-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm"))
            aside.push_back(entry.path().string());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), noise);

    EXPECT_EQ(storedTeachers(database), 2);
}

// Damage that the opening cannot see, and what is no file at all, are set aside too:
// - a torn write that left the contact table's page unreadable while the schema reads:
//   the next start's sign-in meets it when it loads the contacts; from then on the file
//   takes no writes (the whole list it asks for is not stored, nor acknowledged), and
//   the start after that sets it aside;
// - a folder in the database's place, set aside at the opening.
// Either way the old one is kept under its own name, the sign-in page shows, and
// signing in fills a new database from the server.
TEST_F(SignInAppTest, DamageFoundByAStatementOrAFolderInTheDatabasesPlaceIsSetAsideAndANewOneFilled) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool foundByAStatement;
    };
    for (const Case c : {Case{"a damaged table page", true}, Case{"a folder", false}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root() + "/Documents");
        fs::remove_all(root() + "/Library");
        server.clearRequests();
        ASSERT_NO_FATAL_FAILURE(signInOnAFreshDevice());

        const std::string users = root() + "/Documents/Users/";
        const std::string database = users + std::to_string(kTeacherId) + ".sqlite";
        ASSERT_FALSE(fs::exists(database + "-wal")) << "closed cleanly";
        if (c.foundByAStatement) {
            int64_t page = 0, pageSize = 0;
            {
                auto db = MISDatabase::databaseWithPath(database);
                ASSERT_TRUE(db->open());
                auto rs = db->executeQuery("select rootpage from sqlite_master where name = 'contact_table'");
                ASSERT_TRUE(rs && rs->next());
                page = rs->longLongIntForColumnIndex(0);
                rs->close();
                auto size = db->executeQuery("pragma page_size");
                ASSERT_TRUE(size && size->next());
                pageSize = size->longLongIntForColumnIndex(0);
                size->close();
                db->close();
            }
            std::fstream f(database, std::ios::binary | std::ios::in | std::ios::out);
            f.seekp((page - 1) * pageSize);
            const std::string noise(static_cast<size_t>(pageSize), '\x5a');
            f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
            f.close();

            // The next start signs in by itself and meets the damage loading the contacts.
            server.clearRequests();
            const std::string meets = runApp("network on\nwait 2\n");
            EXPECT_NE(meets.find("the database is damaged"), std::string::npos) << meets;
            // The teacher is told once to start the app again, which sets the file aside.
            const std::string told = std::string("alert \"") + MISSQLiteHandler::kUserDatabaseDamagedTitle +
                                     "\" message=\"" + MISSQLiteHandler::kUserDatabaseDamagedText + "\"";
            EXPECT_NE(meets.find(told), std::string::npos) << meets;
            EXPECT_EQ(server.requestCount(0x1101), 1u) << meets;
            EXPECT_EQ(server.requestCount(0x1203), 1u) << meets;
            EXPECT_EQ(server.requestCount(0x1205), 0u) << meets;
            EXPECT_TRUE(fs::exists(database + "-damaged"));
        } else {
            for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(database + suffix);
            fs::create_directory(database);
        }

        server.clearRequests();
        const std::string output = runApp(kSignIn);
        // Nobody is signed in from the new file: the sign-in page first, then the first sync.
        EXPECT_EQ(output.find("window 375x667\n"), output.find("window 375x667\n  screen (MISLoginViewController)\n"))
            << output;
        EXPECT_EQ(server.requestCount(0x1203), 1u) << output;
        EXPECT_NE(output.find("moved to " + database + ".damaged-"), std::string::npos) << output;

        std::vector<std::string> aside;
        for (const auto& entry : fs::directory_iterator(users))
            if (const std::string name = entry.path().filename().string();
                name.starts_with(std::to_string(kTeacherId) + ".sqlite.damaged-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm") && !name.ends_with("-damaged"))
                aside.push_back(entry.path().string());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::is_directory(aside[0]), !c.foundByAStatement);
        // The mark went with the file it marks.
        EXPECT_FALSE(fs::exists(database + "-damaged"));
        EXPECT_EQ(fs::exists(aside[0] + "-damaged"), c.foundByAStatement);
        EXPECT_EQ(storedTeachers(database), 2);
    }
}

// What stands where the teacher's database needs a file of its own (a folder in the
// place of its write-ahead log, shared memory or journal) fails every statement for
// good: the account would store and show nothing at every start. It is set aside at the
// start, alone, and the database kept: the app signs in by itself with what it held,
// its contacts stored, so no list is asked for.
TEST_F(SignInAppTest, AFolderBesideTheDatabaseIsSetAsideAndTheAccountStartsWithWhatItHeld) {
    namespace fs = std::filesystem;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix);
        fs::remove_all(root() + "/Documents");
        fs::remove_all(root() + "/Library");
        server.clearRequests();
        ASSERT_NO_FATAL_FAILURE(signInOnAFreshDevice());

        const std::string database = root() + "/Documents/Users/" + std::to_string(kTeacherId) + ".sqlite";
        fs::create_directory(database + suffix);
        std::ofstream(database + suffix + "/note") << "kept";

        server.clearRequests();
        const std::string output = runApp("network on\nwait 2\n");
        EXPECT_EQ(output.find("screen (MISLoginViewController)"), std::string::npos) << output;
        EXPECT_NE(output.find("moved to " + database + suffix + ".damaged-"), std::string::npos) << output;
        EXPECT_EQ(server.requestCount(0x1101), 1u) << output;
        EXPECT_EQ(server.requestCount(0x1201), 0u) << output;
        EXPECT_EQ(server.requestCount(0x1203), 0u) << output;
        EXPECT_EQ(storedTeachers(database), 2);
        EXPECT_TRUE(fs::is_regular_file(database));
        EXPECT_FALSE(fs::exists(database + ".damaged-"));
        size_t asides = 0;
        for (const auto& entry : fs::directory_iterator(root() + "/Documents/Users"))
            if (entry.path().filename().string().starts_with(std::to_string(kTeacherId) + ".sqlite" + suffix +
                                                             ".damaged-")) {
                ++asides;
                std::ifstream note(entry.path() / "note");
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(note), std::istreambuf_iterator<char>()), "kept");
            }
        EXPECT_EQ(asides, 1u);
    }
}

// A file in the place of the folder of every database ("Users") fails each of them:
// nobody is remembered, nothing is stored. It is set aside at the start, kept under its
// own name, and the folder made again; signing in fills a new database.
TEST_F(SignInAppTest, AFileInPlaceOfTheUsersFolderIsSetAsideAndSigningInFillsANewDatabase) {
    namespace fs = std::filesystem;
    ASSERT_NO_FATAL_FAILURE(signInOnAFreshDevice());

    const std::string users = root() + "/Documents/Users";
    fs::remove_all(users);
    std::ofstream(users) << "not a folder";
    const std::string started = runApp("quit\n");
    EXPECT_NE(started.find("moved to " + users + ".damaged-"), std::string::npos) << started;
    ASSERT_TRUE(fs::is_directory(users));
    std::vector<std::string> asides;
    for (const auto& entry : fs::directory_iterator(root() + "/Documents"))
        if (entry.path().filename().string().starts_with("Users.damaged-")) asides.push_back(entry.path().string());
    ASSERT_EQ(asides.size(), 1u);
    std::ifstream kept(asides[0]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), "not a folder");

    // The flags went with the folder: the guide pages were shown again.
    Utils::writeStateWithState(1, "GuidePageHasShowed");
    server.clearRequests();
    const std::string output = runApp(kSignIn);
    EXPECT_EQ(output.find("window 375x667\n"), output.find("window 375x667\n  screen (MISLoginViewController)\n"))
        << output;
    EXPECT_EQ(server.requestCount(0x1203), 1u) << output;
    EXPECT_EQ(storedTeachers(users + "/" + std::to_string(kTeacherId) + ".sqlite"), 2);
}

// A first sign-in on a new device runs through to the main page: the contact list, the
// list of cloud sessions, the ten newest messages of each session filed into their
// conversations, and then the main page with the pull of waiting messages.
TEST_F(SignInAppTest, AFirstSignInDownloadsTheCloudHistoryAndReachesTheMainPage) {
    answerSignIn();
    answerTwoTeachers();
    // Two person sessions, one with each teacher.
    server.answer(0x2110, 0x2111, 0, chatwire::sessionListBody({{{501}, {502}}}, {}, {}));
    // Each session's page: one message from its teacher, one the user sent.
    server.onCommand(0x2112, [](const testsupport::FakeMessageServer::Request& request) {
        auto body = request.body();
        const int8_t type = body->readByte();
        const int32_t index = body->readInt();
        const chatwire::Record received{.id = 9001 + 2 * index, .sender = 501 + index, .timeMS = 1600000100000,
                                        .content = "老师好"};
        const chatwire::Record sent{.id = 9002 + 2 * index, .sender = kTeacherId, .timeMS = 1600000000000,
                                    .content = "家长会"};
        auto reply = testsupport::FakeMessageServer::replyPacket(0x2113, 0);
        reply->appendData(chatwire::cloudBody(type, index, {received, sent}));
        return std::vector<std::shared_ptr<MISMessagePacket>>{reply};
    });

    runApp("quit\n");
    Utils::writeStateWithState(1, "GuidePageHasShowed");
    const std::string output = runApp("network on\n"
                                      "fill 手机号 13800000001\n"
                                      "fill 请输入密码 pa55word\n"
                                      "tap 登录\n"
                                      "wait 2\n");
    // The first-sync page comes and goes between two prints with a server this quick;
    // what it shows on the way is the session tests' business.
    const size_t mainPage = output.rfind("window 375x667\n  screen (MISMainViewController)\n");
    ASSERT_NE(mainPage, std::string::npos) << output;
    EXPECT_EQ(output.find("screen (MISSyncUserDataViewController)", mainPage), std::string::npos) << output;
    EXPECT_EQ(server.requestCount(0x2112), 2u) << output;
    EXPECT_EQ(server.requestCount(0x2107), 1u) << output;

    auto db = MISDatabase::databaseWithPath(root() + "/Documents/Users/" + std::to_string(kTeacherId) + ".sqlite");
    ASSERT_TRUE(db->open());
    auto rows = db->executeQuery("select t.topic_name, count(m.message_id) from message_sync_session_table s "
                                 "join topic_table t on t.topic_id = s.message_sync_session_topic_id "
                                 "join message_table m on m.message_topic_id = t.topic_id "
                                 "group by s.message_sync_session_index order by s.message_sync_session_index");
    std::vector<std::string> linked;
    while (rows && rows->next())
        linked.push_back(rows->stringForColumnIndex(0).value_or("") + ":" +
                         std::to_string(rows->longLongIntForColumnIndex(1)));
    if (rows) rows->close();
    db->close();
    EXPECT_EQ(linked, (std::vector<std::string>{"老师501:2", "老师502:2"}));
}
