// The built demo server and the built app, as a person runs them: the server started on
// its own, its first line read for the two addresses, the app given every server there
// and driver commands on its standard input.
#include "support/BuildPaths.h"
#include "support/AppFixture.h"
#include "support/DemoServerProcess.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using testsupport::DemoServerProcess;

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last screen the app printed: from the last line "window …" to the end.
std::string lastScreen(const std::string& output) {
    const size_t at = output.rfind("\nwindow ");
    return at == std::string::npos ? output : output.substr(at + 1);
}

// A first start: through the guide's four pictures to the splash, then the sign-in page.
const std::string kThroughTheGuide = "swipe left\n"
                                     "swipe left\n"
                                     "swipe left\n"
                                     "tap IntroductionPages.bundle/EnterAppN\n"
                                     "wait 3\n";

} // namespace

class DemoRunTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        server = std::make_unique<DemoServerProcess>(root() + "/demo-server.log");
    }
    void TearDown() override {
        server.reset();
        AppFixture::TearDown();
    }

    // The shell command that runs the app with its data in `home`, every server at the
    // demo server, in the folder `folder` (the test's own when empty).
    std::string appCommand(const std::string& home, const std::string& folder = "") const {
        std::string command = folder.empty() ? "" : "cd '" + folder + "' && ";
        return command + "env MIS_HOME='" + home + "' " + server->appEnvironment() + " timeout 60 '" +
               std::string(MIS_APP_BINARY) + "'";
    }

    // Runs the app on `input`; its output, and its exit status in `status` when given
    // (else the app must end well and report no error).
    std::string runApp(const std::string& home, const std::string& input, const std::string& folder = "",
                       int* status = nullptr) {
        const std::string inputFile = root() + "/input.txt";
        std::ofstream(inputFile) << input;
        const std::string command = appCommand(home, folder) + " < '" + inputFile + "' 2>&1";
        std::string output;
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) return output;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) output += buffer;
        const int ended = ::pclose(out);
        const int exitStatus = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
        if (status) {
            *status = exitStatus;
            return output;
        }
        EXPECT_EQ(exitStatus, 0) << output;
        EXPECT_EQ(output.find("error: "), std::string::npos) << output;
        return output;
    }

    std::string log() const { return fileText(root() + "/demo-server.log"); }

    std::unique_ptr<DemoServerProcess> server;
};

TEST_F(DemoRunTest, TheServerNamesItsTwoAddressesOnItsFirstLineAndEndsWithItsInput) {
    EXPECT_EQ(server->api().rfind("http://127.0.0.1:", 0), 0u) << server->firstLine();
    EXPECT_EQ(server->messageHost(), "127.0.0.1") << server->firstLine();
    EXPECT_GT(std::stoi(server->messagePort()), 0);
    EXPECT_NE(server->api(), "http://127.0.0.1:" + server->messagePort());
    EXPECT_EQ(server->stop(), 0);
}

TEST_F(DemoRunTest, ATeacherGoesThroughTheGuideAndSignsInToTheMainPage) {
    const std::string output = runApp(root() + "/first", kThroughTheGuide + "fill 手机号 13800000001\n"
                                                         "fill 请输入密码 123456\n"
                                                         "tap 登录\n"
                                                         "wait 3\n");
    EXPECT_NE(output.find("  screen (MISSplashViewController)\n"), std::string::npos) << output;
    EXPECT_NE(output.find("> fill 手机号 13800000001\nwindow 375x667\n  screen (MISLoginViewController)\n"),
              std::string::npos)
        << output;
    const std::string screen = lastScreen(output);
    EXPECT_NE(screen.find("  screen (MISMainViewController)\n"), std::string::npos) << output;
    EXPECT_NE(screen.find("      tab \"互动\" selected"), std::string::npos) << output;
    const std::string demo = log();
    EXPECT_NE(demo.find("0x1101 10001: signed in on a new device"), std::string::npos) << demo;
    EXPECT_NE(demo.find("0x2107 10001 after 0: 8 message(s)"), std::string::npos) << demo;
    // The main page loads the notice recipients of the chosen identity.
    EXPECT_NE(demo.find("/getContactList 900001: 1 school, 2 groups"), std::string::npos) << demo;
}

TEST_F(DemoRunTest, TheSecondNumberGoesThroughTheCodeRowAndTheIdentitySheet) {
    const std::string output = runApp(root() + "/second", kThroughTheGuide + "fill 手机号 13800000002\n"
                                                          "fill 请输入密码 123456\n"
                                                          "tap 登录\n"
                                                          "wait 2\n"
                                                          "alert 确定\n"
                                                          "wait 2\n"
                                                          "fill 请输入验证码 123456\n"
                                                          "tap 登录\n"
                                                          "wait 2\n"
                                                          "alert \"李明,老师,13800000002,阳光实验小学\"\n"
                                                          "wait 3\n");
    EXPECT_NE(output.find("alert \"友请提示\" message=\"保障您的帐户安全,我们已向您的手机发送短信验证码,请注意查收并填写。\"\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("      field placeholder=\"请输入验证码\"\n"), std::string::npos) << output;
    EXPECT_NE(output.find("sheet \"该账密对应对多个账户，请选择登录\"\n"
                          "  button[0] \"李明,老师,13800000002,阳光实验小学\"\n"
                          "  button[1] \"李明,管理员,13800000002,阳光实验中学\"\n"
                          "  button[2] \"取消\" cancel\n"),
              std::string::npos)
        << output;
    const std::string screen = lastScreen(output);
    EXPECT_NE(screen.find("  screen (MISMainViewController)\n"), std::string::npos) << output;
    EXPECT_NE(screen.find("      tab \"互动\" selected"), std::string::npos) << output;
    // 李明 has a pop-up ad: it lies over the main page with its close button.
    EXPECT_NE(screen.find("AdCloseButton"), std::string::npos) << output;
    const std::string demo = log();
    EXPECT_NE(demo.find("/api/ad.do 10002: the pop-up ad"), std::string::npos) << demo;
    EXPECT_NE(demo.find("/user/checkVerifyCode.do 13800000002: code accepted"), std::string::npos) << demo;
    EXPECT_NE(demo.find("/sid/updateInfo.do 13800000002: identity 900002 at 阳光实验小学"), std::string::npos) << demo;
}

// A closed app leaves the screen first and keeps its pull cursor there, so the next start
// signs in by itself and pulls only what came since.
TEST_F(DemoRunTest, TheNextStartSignsInByItselfAndPullsOnlyWhatCameSince) {
    const std::string home = root() + "/again";
    runApp(home, kThroughTheGuide + "fill 手机号 13800000001\n"
                 "fill 请输入密码 123456\n"
                 "tap 登录\n"
                 "wait 3\n"
                 "quit\n");
    const std::string first = log();
    ASSERT_NE(first.find("0x2107 10001 after 0: 8 message(s)"), std::string::npos) << first;

    const std::string output = runApp(home, "wait 4\n");
    EXPECT_NE(lastScreen(output).find("      tab \"互动\" selected"), std::string::npos) << output;
    const std::string next = log().substr(first.size());
    EXPECT_NE(next.find("0x1101 10001: signed in\n"), std::string::npos) << next;
    EXPECT_EQ(next.find("0x1201"), std::string::npos) << next;
    EXPECT_EQ(next.find("0x2107 10001 after 0:"), std::string::npos) << next;
    EXPECT_NE(next.find(": 0 message(s), 0 still waiting"), std::string::npos) << next;
}

// The quick-send bar's 通知 opens the notice home page: a parent checked on its tree, the
// composer publishes to the demo school, and the new notice heads 通知记录.
TEST_F(DemoRunTest, ANoticePublishedToTheSchoolHeadsItsRecords) {
    const std::string output = runApp(root() + "/notice", kThroughTheGuide + "fill 手机号 13800000001\n"
                                                          "fill 请输入密码 123456\n"
                                                          "tap 登录\n"
                                                          "wait 3\n"
                                                          "tap MISNotification.bundle/SendNotification\n"
                                                          "wait 1\n"
                                                          "tap 三年级二班\n"
                                                          "tap 刘子涵爸爸\n"
                                                          "tap 确认(1)\n"
                                                          "wait 1\n"
                                                          "tap 还可以输入200字\n"
                                                          "type 周五带齐运动服。\n"
                                                          "tap 发布\n"
                                                          "wait 2\n"
                                                          "tap MISNotification.bundle/SendNotification\n"
                                                          "wait 1\n"
                                                          "tap 通知记录\n"
                                                          "wait 1\n"
                                                          "show\n");
    const std::string demo = log();
    EXPECT_NE(demo.find("0x6103 10001: notice 800001 of kind 1 to 刘子涵爸爸"), std::string::npos) << demo;
    EXPECT_NE(demo.find("0x6109 10001: 2 sent item(s) of kind 1"), std::string::npos) << demo;
    const std::string screen = lastScreen(output);
    EXPECT_NE(screen.find("segments \"发通知|[通知记录]\""), std::string::npos) << output;
    const size_t fresh = screen.find("label \"周五带齐运动服。\"");
    const size_t seeded = screen.find("label \"下周三下午两点召开家长会，请各位家长准时参加，收到请回执。\"");
    ASSERT_NE(fresh, std::string::npos) << output;
    ASSERT_NE(seeded, std::string::npos) << output;
    EXPECT_LT(fresh, seeded) << "the newest first";
    EXPECT_NE(screen.find("label \"已发送\""), std::string::npos) << output;
}

// 保存 on the name page while the school answers five seconds late, and 返回 a second
// later: the name the school confirms after the page was left is the account's. 我的信息
// shows it, and the next start (its store) still has it.
TEST_F(DemoRunTest, ANameConfirmedAfterItsPageWasLeftIsTheAccountsName) {
    ASSERT_TRUE(server->say("delay 0x1261 5"));
    const std::string home = root() + "/late-name";
    const std::string output = runApp(home, "patience 20\n" + kThroughTheGuide +
                                                "fill 手机号 13800000001\n"
                                                "fill 请输入密码 123456\n"
                                                "tap 登录\n"
                                                "wait 3\n"
                                                "tap 设置\n"
                                                "wait 1\n"
                                                "tap 我的信息\n"
                                                "wait 1\n"
                                                "tap 名字\n"
                                                "fill 请输入您的名字 王芳C\n"
                                                "tap 保存\n"
                                                "wait 1\n"
                                                "back\n"
                                                "see 我的信息\n"
                                                "wait 6\n"
                                                "show\n");
    const std::string demo = log();
    EXPECT_NE(demo.find("the answers to 0x1261 are written 5 s after their requests"), std::string::npos) << demo;
    EXPECT_NE(demo.find("0x1261 10001: name 王芳C"), std::string::npos) << demo;
    const std::string screen = lastScreen(output);
    EXPECT_NE(screen.find("navbar \"我的信息\""), std::string::npos) << output;
    EXPECT_NE(screen.find("label \"王芳C\""), std::string::npos) << output;

    const std::string again = runApp(home, "patience 20\n"
                                           "wait 3\n"
                                           "tap 设置\n"
                                           "wait 1\n"
                                           "tap 我的信息\n"
                                           "wait 1\n"
                                           "show\n");
    EXPECT_NE(lastScreen(again).find("label \"王芳C\""), std::string::npos) << again;
}

// The app runs where it was started: a relative picture path is taken from there.
TEST_F(DemoRunTest, ARelativePicturePathIsTakenFromTheFolderTheAppRunsIn) {
    const std::string folder = root() + "/caller";
    std::filesystem::create_directories(folder + "/shots");
    const std::string output = runApp(root() + "/pictures", "picture first.png\n"
                                                             "picture shots/../second.png\n"
                                                             "picture shots/third.png\n",
                                      folder);
    EXPECT_NE(output.find("picture: first.png 750x1334\n"), std::string::npos) << output;
    for (const char* name : {"/first.png", "/second.png", "/shots/third.png"})
        EXPECT_GT(std::filesystem::file_size(folder + name), 1000u) << name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(MIS_APP_BINARY).parent_path() / "first.png"));
}

// A second copy on a data folder in use says so and stops; the first goes on, and once it
// has ended the folder is free again.
TEST_F(DemoRunTest, ASecondCopyOnTheSameDataFolderSaysSoAndStops) {
    const std::string home = root() + "/shared";
    const std::string firstOutput = root() + "/first-output.txt";
    FILE* first = ::popen((appCommand(home) + " > '" + firstOutput + "' 2>&1").c_str(), "w");
    ASSERT_NE(first, nullptr);
    // Until the first copy shows its first screen, holding the folder.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fileText(firstOutput).find("window ") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(fileText(firstOutput).find("window "), std::string::npos) << fileText(firstOutput);

    int status = 0;
    const std::string second = runApp(home, "show\n", "", &status);
    EXPECT_EQ(status, 1) << second;
    EXPECT_EQ(second, "mis-teacher: another copy of the app is using the data folder " + home + "; this copy stops.\n");

    std::fputs("show\nquit\n", first);
    const int ended = ::pclose(first);
    EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << fileText(firstOutput);
    EXPECT_NE(fileText(firstOutput).find("> show\n"), std::string::npos) << fileText(firstOutput);

    EXPECT_NE(runApp(home, "show\n").find("> show\nwindow "), std::string::npos);
}

// Each start of the demo server adds to its log, under a header line of its own.
TEST_F(DemoRunTest, TheDemoServersLogIsAppendedToWithAHeaderLinePerStart) {
    const std::string file = root() + "/two-starts.log";
    std::string firstServers;
    {
        DemoServerProcess one(file);
        firstServers = one.firstLine();
    }
    DemoServerProcess two(file);
    EXPECT_EQ(two.stop(), 0);
    const std::string text = fileText(file);
    const size_t firstHeader = text.find("==== mis-demo-server started ");
    ASSERT_NE(firstHeader, std::string::npos) << text;
    EXPECT_NE(text.find(": " + firstServers + "\n", firstHeader), std::string::npos) << text;
    EXPECT_NE(text.find("==== mis-demo-server started ", firstHeader + 1), std::string::npos) << text;
    EXPECT_NE(text.find(": " + two.firstLine() + "\n"), std::string::npos) << text;
}

// The log kept in the data folder is opened as the app opens its own files: whatever
// stands at its name and is no file of one name (a link to a file outside or to
// nowhere, a pipe, a folder, a hard link to a file outside) is set aside whole, the
// server starts without waiting on it, and the log is made new; nothing outside is
// made or changed.
TEST_F(DemoRunTest, TheDemoServersLogIsNeverWrittenThroughALinkNorHeldByAPipe) {
    namespace fs = std::filesystem;
    const std::string outside = root() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/file") << "outside";
    fs::permissions(outside + "/file", fs::perms(0644), fs::perm_options::replace);
    const std::string file = root() + "/odd.log";
    const std::string aside = file + ".damaged-";
    const std::vector<std::pair<const char*, std::function<void()>>> odds = {
        {"a link to a file outside", [&] { fs::create_symlink(outside + "/file", file); }},
        {"a link to nowhere", [&] { fs::create_symlink(outside + "/missing", file); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a folder", [&] { fs::create_directory(file); }},
        {"a hard link to a file outside", [&] { fs::create_hard_link(outside + "/file", file); }},
    };
    for (const auto& [name, place] : odds) {
        SCOPED_TRACE(name);
        place();
        {
            DemoServerProcess server(file);
            EXPECT_NE(server.firstLine().find("api="), std::string::npos) << "the server started";
            EXPECT_EQ(server.stop(), 0);
        }
        struct stat st {};
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_NE(fileText(file).find("==== mis-demo-server started "), std::string::npos);
        EXPECT_EQ(fileText(outside + "/file"), "outside");
        ASSERT_EQ(::stat((outside + "/file").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/missing")));
        int setAside = 0;
        for (const auto& entry : fs::directory_iterator(root()))
            if (entry.path().string().starts_with(aside)) {
                ++setAside;
                fs::remove_all(entry.path());
            }
        EXPECT_EQ(setAside, 1);
        fs::remove(file);
    }
    fs::remove_all(outside);
}

TEST_F(DemoRunTest, ThePhoneHasTheSecondPartnerAppInstalledAndTheFirstOnlyInTheStore) {
    const std::string output = runApp(root() + "/apps", kThroughTheGuide + "fill 手机号 13800000001\n"
                                                        "fill 请输入密码 123456\n"
                                                        "tap 登录\n"
                                                        "wait 3\n"
                                                        "tab 学习\n"
                                                        "wait 1\n"
                                                        "tap 英语绘本屋\n"
                                                        "wait 2\n"
                                                        "tap 打开\n"
                                                        "tap NavigationAndTabBar.bundle/NavigationButtonCancel\n"
                                                        "wait 1\n"
                                                        "tap 口算天天练\n"
                                                        "wait 2\n"
                                                        "tap 下载\n");
    // 英语绘本屋 opens, and its use is recorded; 口算天天练 goes to its store page.
    EXPECT_NE(output.find("> tap 打开\nopened: yingyuhuibenwu://\n"), std::string::npos) << output;
    EXPECT_NE(output.find("> tap 下载\nopened: itms-apps://store.example/app/id3001\n"), std::string::npos) << output;
    const std::string demo = log();
    EXPECT_NE(demo.find("/thirdPartyAppIntegral/save.do 10001: use recorded"), std::string::npos) << demo;
}

// The feedback page of the personal page (the message tab's gear, "设置") carries the
// school's form: written and sent from the console, it reaches the school, which says so
// and keeps the text in its log. Going to another page and back shows the school's
// answer again without sending the feedback a second time.
TEST_F(DemoRunTest, FeedbackWrittenOnTheFeedbackPageReachesTheSchoolOnce) {
    const std::string output = runApp(root() + "/feedback", "patience 20\n" + kThroughTheGuide +
                                                                "fill 手机号 13800000001\n"
                                                                "fill 请输入密码 123456\n"
                                                                "tap 登录\n"
                                                                "wait 3\n"
                                                                "tap 设置\n"
                                                                "tap 意见反馈\n"
                                                                "fill 请输入您的意见和建议 \"希望增加作业提醒 & 成绩单。\"\n"
                                                                "fill 联系方式（选填） 13800000001\n"
                                                                "tap 提交反馈\n"
                                                                "see 感谢您的反馈，我们已收到您的意见：\n"
                                                                "page link /UserPwd/index/\n"
                                                                "see 找回密码\n"
                                                                "page back\n"
                                                                "see 感谢您的反馈，我们已收到您的意见：\n"
                                                                "page back\n"
                                                                "see 提交反馈\n");
    EXPECT_NE(output.find("textview \"希望增加作业提醒 & 成绩单。\" [请输入您的意见和建议]"), std::string::npos) << output;
    const std::string demo = log();
    EXPECT_NE(demo.find("POST /feed/feedback: the page \"意见反馈\" for the web session "), std::string::npos) << demo;
    const std::string received = ": feedback received: \"希望增加作业提醒 & 成绩单。\" (contact \"13800000001\")";
    ASSERT_NE(demo.find(received), std::string::npos) << demo;
    EXPECT_EQ(demo.find(received, demo.find(received) + 1), std::string::npos) << demo;
}

// 更多 → 刷新 on the feedback's answer asks before the form goes again: the school hears
// the feedback once until the teacher confirms (a walk of its own, on a school of its
// own), and once more after.
struct RefreshCase {
    const char* name;
    bool confirms;
    size_t heard;
};
void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.name; }
class DemoRefreshTest : public DemoRunTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(DemoRefreshTest, RefreshingTheFeedbacksAnswerAsksBeforeSendingItAgain) {
    const auto& c = GetParam();
    const std::string output = runApp(root() + "/refresh", "patience 20\n" + kThroughTheGuide +
                                                               "fill 手机号 13800000001\n"
                                                               "fill 请输入密码 123456\n"
                                                               "tap 登录\n"
                                                               "wait 3\n"
                                                               "tap 设置\n"
                                                               "tap 意见反馈\n"
                                                               "fill 请输入您的意见和建议 食堂的菜太咸了。\n"
                                                               "tap 提交反馈\n"
                                                               "see 感谢您的反馈，我们已收到您的意见：\n"
                                                               "tap 更多\n"
                                                               "tap 刷新\n"
                                                               "see 确认重新提交表单\n"
                                                               "wait 1\n" +
                                                               (c.confirms ? "tap 重新提交\n"
                                                                             "see 感谢您的反馈，我们已收到您的意见：\n"
                                                                             "wait 1\n"
                                                                           : ""));
    const std::string demo = log();
    const std::string received = ": feedback received: \"食堂的菜太咸了。\"";
    size_t heard = 0;
    for (size_t at = demo.find(received); at != std::string::npos; at = demo.find(received, at + 1)) ++heard;
    EXPECT_EQ(heard, c.heard) << demo << output;
}

INSTANTIATE_TEST_SUITE_P(Refresh, DemoRefreshTest,
                         ::testing::Values(RefreshCase{"notConfirmed", false, 1}, RefreshCase{"confirmed", true, 2}),
                         [](const ::testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

// The message tab shows 通知 twice: the quick-send bar's caption and the title of the
// received notices' row. A tap takes the quick-send caption (the highest on screen),
// before and after the conversations were loaded again by a reconnect in a chat, and says
// that another view shows the word too.
TEST_F(DemoRunTest, TheQuickSendCaptionIsTappedWithOrWithoutAReconnectBefore) {
    const std::string output = runApp(root() + "/quick", "patience 20\n" + kThroughTheGuide +
                                                             "fill 手机号 13800000001\n"
                                                             "fill 请输入密码 123456\n"
                                                             "tap 登录\n"
                                                             "wait 3\n"
                                                             "tap 通知\n"
                                                             "wait 1\n"
                                                             "see 发通知\n"
                                                             "back\n"
                                                             "wait 1\n"
                                                             "tap 陈一鸣妈妈\n"
                                                             "wait 1\n"
                                                             "network off\n"
                                                             "wait 1\n"
                                                             "network on\n"
                                                             "wait 3\n"
                                                             "back\n"
                                                             "wait 1\n"
                                                             "tap 通知\n"
                                                             "wait 1\n"
                                                             "show\n");
    const std::string note = "tap: 2 views show it; taking the highest on screen: label \"通知\"";
    const size_t first = output.find(note);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find(note, first + 1), std::string::npos) << output;
    EXPECT_NE(lastScreen(output).find("segments \"[发通知]|通知记录\""), std::string::npos) << output;
}

// The sign-in page's 注册 opens the school's registration form: a number, a password, who
// registers and the terms accepted, and the school sends a code to that number. Sent
// before the terms are ticked, the form says it is not accepted; going back to that
// answer shows it again without sending the form again.
TEST_F(DemoRunTest, TheRegistrationFormSendsACodeToTheNumberGivenOnce) {
    const std::string output = runApp(root() + "/register", "patience 20\n" + kThroughTheGuide +
                                                                "tap 注册\n"
                                                                "fill 请输入手机号码 13800000009\n"
                                                                "fill 请设置6-16位密码 abc123\n"
                                                                "tap 获取验证码\n"
                                                                "see 请先阅读并同意《用户服务协议》。\n"
                                                                "fill 请输入手机号码 13800000009\n"
                                                                "fill 请设置6-16位密码 abc123\n"
                                                                "tap 我是老师\n"
                                                                "alert 我是家长\n"
                                                                "toggle 我已阅读并同意《用户服务协议》\n"
                                                                "tap 获取验证码\n"
                                                                "see \"验证码已发送至 13800000009，请注意查收短信。\"\n"
                                                                "page back\n"
                                                                "see 请先阅读并同意《用户服务协议》。\n");
    EXPECT_NE(output.find("field secure placeholder=\"请设置6-16位密码\""), std::string::npos) << output;
    const std::string demo = log();
    const auto count = [&demo](const std::string& line) {
        size_t n = 0;
        for (size_t at = demo.find(line); at != std::string::npos; at = demo.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("POST /Reg2/regMobile/role/1: the page \"注册\": registration refused: 请先阅读并同意《用户服务协议》。"), 1u)
        << demo;
    EXPECT_EQ(count("POST /Reg2/regMobile/role/1: the page \"注册\": a code sent to 13800000009 for a parent's registration"),
              1u)
        << demo;
}

// Commands from a file or a pipe: a command that fails says so and the walk goes on, and
// the app ends with a status that is not 0, so a script can tell.
TEST_F(DemoRunTest, AWalkWithAFailingCommandGoesOnAndEndsWithAFailingStatus) {
    int status = 0;
    const std::string output = runApp(root() + "/failing", "tap 不存在的按钮\nshow\n", "", &status);
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find("> tap 不存在的按钮\nerror: nothing on screen shows \"不存在的按钮\"\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("> show\nwindow "), std::string::npos) << output;
    EXPECT_NE(output.find("mis-teacher: 1 command(s) failed"), std::string::npos) << output;
}

// A class-circle topic links the school's web site by a name a person reads; the app,
// given the demo server's first line as MIS_HOSTS, opens that page from the demo server.
TEST_F(DemoRunTest, TheTopicsLinkToTheSchoolsSiteOpensItsPageFromTheDemoServer) {
    const std::string link = "http://www.sunshineschool.example/demo/forum/spring-trip.html";
    const std::string output = runApp(root() + "/site", "patience 20\n" + kThroughTheGuide +
                                                            "fill 手机号 13800000001\n"
                                                            "fill 请输入密码 123456\n"
                                                            "tap 登录\n"
                                                            "wait 3\n"
                                                            "tab 精选\n"
                                                            "tap 班级圈\n"
                                                            "tap 三年级二班\n"
                                                            "see Forum.bundle/TopicCellCommentButton\n"
                                                            "wait 1\n"
                                                            "drag 0 -750\n"
                                                            "link " + link + "\n"
                                                            "see 春游安排\n");
    // The topic shows the site's name, no loopback address.
    const size_t topic = output.find("richtext \"13912345678 是春游当天的联系电话，详细安排见 " + link + "\"");
    EXPECT_NE(topic, std::string::npos) << output;
    EXPECT_NE(output.find("web \"" + link + "\""), std::string::npos) << output;
    EXPECT_NE(log().find("GET /demo/forum/spring-trip.html"), std::string::npos) << log();
}

namespace {
// `echo '<command>' > <pipe>` in bash, as a person types it in a second terminal; given up
// after ten seconds (a pipe nobody reads holds the writer).
int echoInto(const std::string& pipe, const std::string& command) {
    return std::system(("timeout 10 bash -c \"echo '" + command + "' > '" + pipe + "'\"").c_str());
}

// Waits up to 30 s for the log to hold `text` `times` times.
bool logHolds(const std::function<std::string()>& log, const std::string& text, size_t times = 1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const std::string now = log();
        size_t found = 0;
        for (size_t at = now.find(text); at != std::string::npos; at = now.find(text, at + 1)) ++found;
        if (found >= times) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
} // namespace

// scripts/run keeps the server's standard input, so a person's commands to the school go
// into the named pipe it names in the data folder, from a second terminal: each `echo`
// into it is played (the pipe does not end when one writer closes it), a line that is no
// command is said in the log, and a notice played so reaches the app signed in after.
TEST_F(DemoRunTest, CommandsWrittenIntoTheInputPipeArePlayedWhileTheStandardInputIsHeld) {
    const std::string home = root() + "/pipe";
    std::filesystem::create_directories(home);
    const std::string pipe = home + "/demo-server.input";
    server = std::make_unique<DemoServerProcess>(root() + "/demo-server.log", pipe);
    ASSERT_NE(server->firstLine().find("api="), std::string::npos);
    EXPECT_NE(log().find("demo: commands are read from the pipe " + pipe + " too\n"), std::string::npos) << log();
    struct stat st {};
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    ASSERT_EQ(echoInto(pipe, "notice 10001 3000"), 0);
    ASSERT_EQ(echoInto(pipe, "no such command"), 0);
    ASSERT_EQ(echoInto(pipe, "banners " + std::string(5000, '7')), 0); // no command: too long
    ASSERT_EQ(echoInto(pipe, "banners 3"), 0);
    const auto demoLog = [this] { return log(); };
    ASSERT_TRUE(logHolds(demoLog, "demo: 0x6107 to 10001: received item ")) << log();
    ASSERT_TRUE(logHolds(demoLog, "demo: error: not a command, on the pipe: no such command\n")) << log();
    ASSERT_TRUE(logHolds(demoLog, "demo: the banner reply carries 3 more entries\n")) << log();
    EXPECT_NE(log().find("demo: error: a line of more than 4096 bytes on the pipe is no command; it was left out\n"),
              std::string::npos)
        << log();
    EXPECT_EQ(log().find("demo: the banner reply carries 7"), std::string::npos) << log();

    const std::string output = runApp(home + "/app", "patience 20\n" + kThroughTheGuide +
                                                         "fill 手机号 13800000001\n"
                                                         "fill 请输入密码 123456\n"
                                                         "tap 登录\n"
                                                         "wait 3\n"
                                                         "wait 2\n"
                                                         "show\n");
    // The message tab's row of the newest received notice shows its start.
    EXPECT_NE(lastScreen(output).find("\"一则很长的通知，请各位家长耐心读完：ab ab ab"), std::string::npos) << output;
    // The server still reads its standard input, and ends with it.
    EXPECT_EQ(server->stop(), 0);
}

// The input pipe is opened as the app opens its own files: whatever stands at its name
// and is no pipe of this user's with one name (a link to a file outside or to nowhere, a
// file, a folder, a hard link to a file outside) is set aside whole, never followed nor
// written through, and a pipe made, mode 0600; a pipe left by an earlier start is used
// again (its mode mended), nothing set aside. The server starts without waiting on it and
// plays what is written into it.
TEST_F(DemoRunTest, TheInputPipeIsMadeInPlaceOfAnythingElseAndNeverWaitedOn) {
    namespace fs = std::filesystem;
    const std::string outside = root() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/file") << "outside";
    fs::permissions(outside + "/file", fs::perms(0644), fs::perm_options::replace);
    const std::string home = root() + "/odd";
    fs::create_directories(home);
    const std::string pipe = home + "/demo-server.input";
    const std::string aside = pipe + ".damaged-";
    struct Odd {
        const char* name;
        std::function<void()> place;
        int setAside;
    };
    const std::vector<Odd> odds = {
        {"a link to a file outside", [&] { fs::create_symlink(outside + "/file", pipe); }, 1},
        {"a link to nowhere", [&] { fs::create_symlink(outside + "/missing", pipe); }, 1},
        {"a file", [&] { std::ofstream(pipe) << "banners 9\n"; }, 1},
        {"a folder", [&] { fs::create_directory(pipe); }, 1},
        {"a hard link to a file outside", [&] { fs::create_hard_link(outside + "/file", pipe); }, 1},
        {"a pipe of an earlier start, open to others",
         [&] {
             ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
             ::chmod(pipe.c_str(), 0666);
         },
         0},
    };
    for (const auto& odd : odds) {
        SCOPED_TRACE(odd.name);
        odd.place();
        const std::string logFile = home + "/" + std::to_string(&odd - odds.data()) + ".log";
        {
            DemoServerProcess started(logFile, pipe);
            EXPECT_NE(started.firstLine().find("api="), std::string::npos) << "the server started";
            ASSERT_EQ(echoInto(pipe, "banners 4"), 0);
            EXPECT_TRUE(logHolds([&] { return fileText(logFile); }, "demo: the banner reply carries 4 more entries\n"))
                << fileText(logFile);
            EXPECT_EQ(started.stop(), 0);
        }
        EXPECT_EQ(fileText(logFile).find("carries 9 more"), std::string::npos) << "a file's lines are no commands";
        struct stat st {};
        ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(fileText(outside + "/file"), "outside");
        ASSERT_EQ(::stat((outside + "/file").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/missing")));
        int setAside = 0;
        for (const auto& entry : fs::directory_iterator(home))
            if (entry.path().string().starts_with(aside)) {
                ++setAside;
                fs::remove_all(entry.path());
            }
        EXPECT_EQ(setAside, odd.setAside);
        if (odd.setAside) {
            EXPECT_NE(fileText(logFile).find("; set aside as " + aside), std::string::npos) << fileText(logFile);
        }
        fs::remove(pipe);
    }
    fs::remove_all(outside);
}
