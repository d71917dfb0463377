// The teacher's tasks of the README (scripts/teacher-walk.txt), done by the words a person
// reads on screen: the built app, on a built demo server of its own as scripts/run
// starts it, takes the walk's lines on its console. Every step acts (none says
// "error: "), and the demo school's log shows each task reached the school: the
// parent answered, the notice with its picture sent to the whole class, the topic and
// the comment in the class circle, the kept message, and the second sign-in.
#include "support/AppFixture.h"
#include "support/BuildPaths.h"
#include "support/DemoServerProcess.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace teachertaskswalktest {

class TeacherTasksWalkTest : public testsupport::AppFixture {
protected:
    // Runs the walk on the app with its data in `home`, on a demo server of its own whose
    // log goes to `logFile`: what the app printed, and its exit status.
    void runWalk(const std::string& home, const std::string& logFile, std::string& output, int& status) {
        const std::string walkFile = std::string(MIS_SOURCE_DIR) + "/scripts/teacher-walk.txt";
        ASSERT_TRUE(std::filesystem::exists(walkFile)) << walkFile;
        testsupport::DemoServerProcess server(logFile);
        ASSERT_FALSE(server.api().empty()) << "the demo server did not start: " << server.firstLine();
        const std::string command = "cd '" + root() + "' && env MIS_HOME='" + home + "' " + server.appEnvironment() +
                                    " timeout 300 '" + std::string(MIS_APP_BINARY) + "' < '" + walkFile + "' 2>&1";
        FILE* out = ::popen(command.c_str(), "r");
        ASSERT_TRUE(out);
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) output += buffer;
        status = ::pclose(out);
    }
};

TEST_F(TeacherTasksWalkTest, ATeacherDoesTheReadmesTasksByTheWordsOnScreen) {
    const std::string logFile = root() + "/demo-server.log";
    std::string output;
    int status = -1;
    runWalk(root() + "/home", logFile, output, status);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_EQ(output.find("error: "), std::string::npos) << output;

    std::ifstream in(logFile);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // What the school heard of each task, in the words of its log.
    const char* heard[] = {
        "0x2101 from 10001 to 20003 (kind 0)",               // the answer to 陈一鸣妈妈
        "kept in 7001",                                     // her message kept in 默认分类
        "notice 800001 of kind 1 to 三年级二班, 1 picture(s)", // the notice to the whole class
        "the check-in page for 13800000001",                // the web app
        "0x4105 10001: topic",                              // the topic in the class circle
        "0x4107 10001: comment",                            // and the comment
        "0x1103 10001: signed out",
    };
    for (const char* line : heard) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // Signed in again after signing out.
    const size_t out = log.find("0x1103 10001: signed out");
    EXPECT_NE(log.find("0x1101 10001: signed in\n", out == std::string::npos ? 0 : out), std::string::npos) << log;
    // What the screen showed of the others: the parent's number on her profile, the lamp on.
    EXPECT_NE(output.find("label \"13900000001\""), std::string::npos) << output;
    const size_t on = output.find("> tap 开启");
    ASSERT_NE(on, std::string::npos) << output;
    // 开启 joins the lamp again: the page says it is joining or has joined, as the radio's
    // timing falls.
    EXPECT_TRUE(output.find("overlay \"正在连接\"", on) != std::string::npos ||
                output.find("overlay \"连接成功\"", on) != std::string::npos)
        << output;
}

// The walk runs on a data folder used before as well: that start is signed in, past the
// guide and the sign-in page, whose steps the walk passes over, and the message kept the
// first time is kept already.
TEST_F(TeacherTasksWalkTest, TheWalkRunsAgainOnTheDataFolderItUsed) {
    const std::string home = root() + "/home";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        std::string output;
        int status = -1;
        runWalk(home, root() + "/demo-server-" + std::to_string(run) + ".log", output, status);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        EXPECT_EQ(output.find("error: "), std::string::npos) << output;
        if (run == 2) {
            EXPECT_NE(output.find("if: nothing on screen shows \"1-667h@2x\""), std::string::npos) << output;
            EXPECT_NE(output.find("alert \"提示\" message=\"您已收藏过该信息\""), std::string::npos) << output;
        }
    }
}

} // namespace teachertaskswalktest
