// The built app, run as a person would run it: driver commands on standard input, the
// screens on standard output. Its data lives in this test's folder, and every server
// points at a closed port on loopback, so it never reaches the network.
#include "support/BuildPaths.h"
#include "support/ShellRun.h"
#include "Core/ZUQPartnerSide.h"
#include "support/AppFixture.h"

#include "Core/Utils.h"
#include "Platform/Bundle.h"
#include "Platform/UserDefaults.h"
#include "Store/MISDatabase.h"

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include <fstream>
#include <string>

namespace {

struct AppRun {
    int exitCode = -1;
    std::string output;
};

class AppEntryTest : public testsupport::AppFixture {
protected:
    // Runs the app with `input` on standard input (nothing at all for nullptr).
    // `home` names the data folder's environment: MIS_HOME at the test's folder by
    // default, or another setting (e.g. no HOME at all) given as env's arguments.
    AppRun runApp(const char* input, const std::string& home = "") {
        const std::string inputFile = root() + "/input.txt";
        std::ofstream(inputFile) << (input ? input : "");
        std::string command = "env " + (home.empty() ? "MIS_HOME='" + root() + "'" : home) + " MIS_MESSAGE_HOST=" + testsupport::kClosedServerHost +
                              " MIS_MESSAGE_PORT=" + std::to_string(testsupport::kClosedServerPort);
        for (const char* variable : {"MIS_API_URL", "MIS_NOTICE_QUERY_URL", "MIS_NOTICE_CONTACTS_URL", "MIS_APP_SCORE_URL",
                                     "MIS_OPEN_API_URL", "MIS_CARE_OPEN_API_URL"})
            command += std::string(" ") + variable + "=" + testsupport::kClosedServerURL;
        // A hung app fails the test instead of holding it up.
        command += " timeout 60 '" + std::string(MIS_APP_BINARY) + "' < '" + inputFile + "' 2>&1";
        const auto ran = testsupport::runShell(command);
        return AppRun{ran.exitCode, ran.output};
    }
};

} // namespace

TEST_F(AppEntryTest, AFirstStartShowsTheGuideAndTakesDriverCommandsUntilTheInputEnds) {
    const std::string partnerURL = partnerside::requestURL("partnerapp");
    const AppRun run = runApp(("show\n"
                               "tap 登录\n"
                               "bogus\n"
                               "alert 确定\n"
                               "open wxeabbe8c4c7294d35://pay/?ret=-2\n"
                               "alert OK\n"
                               "open " + partnerURL + "\n").c_str());
    // Three commands failed and the others still ran: a script learns it from the status.
    EXPECT_EQ(run.exitCode, 2) << run.output;
    const std::string guide = "window 375x667\n"
                              "  screen (MISIntroductionPageViewController)\n"
                              "    scroll\n"
                              "      image \"1-667h@2x\"\n"
                              "    pages 1/4\n";
    const std::string payAlert = "alert \"支付结果\" message=\"支付结果：失败！用户点击取消\"\n"
                                 "  button[0] \"OK\" cancel\n";
    EXPECT_EQ(run.output, guide +                         // at launch
                              "> show\n" + guide +        // asked for
                              "> tap 登录\n"
                              "error: nothing on screen shows \"登录\"\n"
                              "> bogus\n"
                              "error: unknown command \"bogus\" (help lists the commands)\n"
                              "> alert 确定\n"
                              "error: can't pick \"确定\": no alert or sheet is on screen\n"
                              "> open wxeabbe8c4c7294d35://pay/?ret=-2\n"
                              "open: the app answered YES\n" +
                              guide + payAlert +          // WeChat came back from a cancelled payment
                              "> alert OK\n" + guide +
                              // A partner's request: taken by the exchange, kept for a signed-in
                              // user, while the app's own answer (the sharing SDK's) is NO.
                              "> open " + partnerURL + "\n"
                              "open: ZUQApi: request of type 1 from partnerapp read from the URL\n"
                              "open: MISSupportAppHandler: request of partnerapp kept until a user is signed in and connected\n"
                              "open: the app answered NO\n"
                              "mis-teacher: 3 command(s) failed (their lines say \"error: \").\n");

    // The first start stored the version; the data is where MIS_HOME says.
    restartApp();
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults()->stringForKey("version"),
              platform::Bundle::infoValue("CFBundleShortVersionString"));
}

TEST_F(AppEntryTest, AfterTheGuideTheNextStartShowsTheSplashAndQuitEndsIt) {
    EXPECT_EQ(runApp(nullptr).exitCode, 0); // the end of the input alone ends the app
    Utils::writeStateWithState(1, "GuidePageHasShowed");

    const AppRun run = runApp("quit\nshow\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "window 375x667\n"
                          "  screen (MISSplashViewController)\n"
                          "    image \"LoginBg-667h@2x\"\n"
                          "> quit\n"); // nothing after quit runs
}

TEST_F(AppEntryTest, AFirstStartGoesThroughTheGuideAndTheSplashToTheSignIn) {
    const AppRun run = runApp("swipe left\n"
                              "swipe left\n"
                              "swipe left\n"
                              "tap IntroductionPages.bundle/EnterAppN\n"
                              "wait 3\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto after = [&](const std::string& command) {
        const size_t at = run.output.find("> " + command + "\n");
        return at == std::string::npos ? std::string() : run.output.substr(at + command.size() + 3);
    };
    // The last picture shows the enter button in place of the indicator.
    const std::string lastPicture = "window 375x667\n"
                                    "  screen (MISIntroductionPageViewController)\n"
                                    "    scroll\n"
                                    "      image \"4-667h@2x\"\n"
                                    "    button label=\"立即体验\" image=\"IntroductionPages.bundle/EnterAppN\"\n"
                                    "> tap IntroductionPages.bundle/EnterAppN\n";
    EXPECT_NE(run.output.find(lastPicture), std::string::npos) << run.output;
    // The network is there, so the splash comes first; no advert comes from the closed port.
    const std::string splash = "window 375x667\n"
                               "  screen (MISSplashViewController)\n"
                               "    image \"LoginBg-667h@2x\"\n"
                               "> wait 3\n";
    EXPECT_EQ(after("tap IntroductionPages.bundle/EnterAppN").substr(0, splash.size()), splash);
    EXPECT_NE(after("wait 3").find("(MISLoginViewController)"), std::string::npos) << run.output;
    EXPECT_TRUE(Utils::readStateWithKey("GuidePageHasShowed"));
}

// Without HOME the data folder is one of this user's own in the temporary folder: made
// 0700 when missing; a link there, a folder of another user or one others may write to
// could have been placed by someone else first, and the app refuses to start on it.
TEST_F(AppEntryTest, WithoutHomeTheDataFolderIsThisUsersOwnOrTheAppDoesNotStart) {
    namespace fs = std::filesystem;
    const std::string temp = root() + "/shared-tmp";
    const std::string folder = temp + "/mis-teacher-" + std::to_string(::getuid());
    const std::string elsewhere = root() + "/elsewhere";
    const std::string noHome = "-u HOME -u MIS_HOME TMPDIR='" + temp + "'";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* refusal; // empty: the app starts
    };
    const std::vector<Case> cases = {
        {"missing", [] {}, ""},
        {"ours and private", [&] { fs::create_directory(folder); fs::permissions(folder, fs::perms::owner_all); }, ""},
        {"a link", [&] { fs::create_directory(elsewhere); fs::create_directory_symlink(elsewhere, folder); }, "is a link"},
        {"writable by others", [&] { fs::create_directory(folder); fs::permissions(folder, fs::perms::all); },
         "may be written by other users"},
        {"another user's", [&] {
             fs::create_directory(folder);
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
             }
         }, "belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "another user's" && ::geteuid() != 0) continue; // only root can give it away
        fs::remove_all(temp);
        fs::remove_all(elsewhere);
        fs::create_directories(temp);
        fs::permissions(temp, fs::perms::all | fs::perms::sticky_bit); // like /tmp
        c.prepare();
        const AppRun run = runApp("quit\n", noHome);
        if (*c.refusal) {
            EXPECT_EQ(run.exitCode, 1) << run.output;
            EXPECT_NE(run.output.find("the data folder " + folder + " " + c.refusal), std::string::npos) << run.output;
            EXPECT_FALSE(fs::exists(folder + "/Documents"));
            if (fs::exists(elsewhere)) {
                EXPECT_TRUE(fs::is_empty(elsewhere));
            }
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_EQ(fs::symlink_status(folder).permissions(), fs::perms::owner_all);
            EXPECT_TRUE(fs::is_directory(folder + "/Documents"));
        }
    }
}

// A data folder an older version left open to others (folders 0755, databases 0644,
// the password and the session id among what they hold) is closed at the next start:
// its folders 0700, the databases the start opens and their logs 0600.
TEST_F(AppEntryTest, ADataFolderLeftReadableByOthersIsClosedToThemAtStart) {
    namespace fs = std::filesystem;
    const std::string home = root() + "/home";
    fs::create_directories(home);
    const std::string env = "-u MIS_HOME HOME='" + home + "'";
    const std::string folder = home + "/.mis-teacher";
    ASSERT_EQ(runApp("quit\n", env).exitCode, 0);
    const std::string users = folder + "/Documents/Users/";
    ASSERT_TRUE(fs::exists(users + "user.sqlite"));
    {
        // Someone signed in before: the start opens that user's database too.
        auto past = MISDatabase::databaseWithPath(users + "user.sqlite");
        ASSERT_TRUE(past->open());
        ASSERT_TRUE(past->executeUpdate("replace into tb_users(user_id, login_date) values(42, 1.0)"));
        past->close();
        auto mine = MISDatabase::databaseWithPath(users + "42.sqlite");
        ASSERT_TRUE(mine->open());
        ASSERT_TRUE(mine->executeUpdate("create table if not exists user (userId integer)"));
        mine->close();
    }
    const auto openFolder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;
    const auto openFile = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(folder, openFolder);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        fs::permissions(entry.path(), entry.is_directory() ? openFolder : openFile);

    const AppRun run = runApp("quit\n", env);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const std::string& f : {folder, folder + "/Documents", folder + "/Documents/Users", folder + "/Library",
                                 folder + "/Library/Preferences"})
        EXPECT_EQ(fs::symlink_status(f).permissions(), fs::perms::owner_all) << f;
    for (const std::string& f : {users + "user.sqlite", users + "42.sqlite"})
        EXPECT_EQ(fs::symlink_status(f).permissions(), fs::perms::owner_read | fs::perms::owner_write) << f;
}
