// The README's listings, run as printed: every ```sh block of README.md that feeds
// scripts/run a heredoc of console commands runs through bash as it stands, on a first
// start and again on the data folder it used, both runs against one demo school. What
// scripts/run does besides (install, build) is done already: in the listing's folder a
// scripts/run of this test's starts the built app as the real one does, on the demo school
// unless the listing names a server. Each listing has a school of its own, as a person
// meets one: a school that had seen the teacher sign in from another listing's folder
// would greet her with "signed in on another device", which scripts/run, starting a new
// school each time, never shows. Every run ends with status 0 and no
// step says "error: ", so the README cannot drift from the app. Of the teacher's first
// steps, the school's log shows each task reached it: the parent answered, the kept
// message, the notice with its picture to the whole class, the web app, the topic and the
// comment, the sign-out and the second sign-in; the screen showed the parent's number
// and the lamp joined.
#include "support/AppFixture.h"
#include "support/BuildPaths.h"
#include "support/DemoServerProcess.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace readmelistingstest {

namespace {
struct Listing {
    std::string heading; // the last heading above it
    std::string text;    // the block's lines, as printed
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ```sh blocks that feed scripts/run a heredoc, in the README's order.
std::vector<Listing> pasteableListings(const std::string& readme) {
    std::vector<Listing> found;
    std::string heading, block;
    bool inShell = false, inOther = false;
    size_t at = 0;
    while (at < readme.size()) {
        const size_t end = readme.find('\n', at);
        const std::string line = readme.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? readme.size() : end + 1;
        if (inShell || inOther) {
            if (line == "```") {
                if (inShell && block.find("scripts/run <<'EOF'") != std::string::npos) found.push_back({heading, block});
                inShell = inOther = false;
                block.clear();
            } else if (inShell) {
                block += line + "\n";
            }
        } else if (line == "```sh") {
            inShell = true;
        } else if (line.rfind("```", 0) == 0) {
            inOther = true;
        } else if (line.rfind("#", 0) == 0) {
            heading = line;
        }
    }
    return found;
}

// scripts/run as the listings call it: the app built already, on the demo school (its data
// in MIS_HOME, by default ~/.mis-teacher-demo) unless a server is named, as scripts/run decides.
std::string runStandIn(const std::string& demoEnvironment) {
    return "#!/usr/bin/env bash\n"
           "for name in $(compgen -e); do\n"
           "  case \"$name\" in MIS_MESSAGE_HOST | MIS_*_URL) exec '" MIS_APP_BINARY "' \"$@\" ;; esac\n"
           "done\n"
           "export MIS_HOME=\"${MIS_HOME:-$HOME/.mis-teacher-demo}\"\n"
           "mkdir -p \"$MIS_HOME\"\n"
           "exec env " + demoEnvironment + " '" MIS_APP_BINARY "' \"$@\"\n";
}
} // namespace

class ReadmeListingsTest : public testsupport::AppFixture {
protected:
    // Runs the listing through bash in `folder` (its scripts/run the stand-in), with HOME
    // and the temporary folder under it: what it printed, and bash's exit status.
    int run(const Listing& listing, const std::string& folder, std::string& output) {
        std::ofstream(folder + "/listing.sh") << listing.text;
        const std::string command = "cd '" + folder + "' && env -i PATH=\"$PATH\" HOME='" + folder + "/home' TMPDIR='" +
                                    folder + "/tmp' timeout 300 bash listing.sh 2>&1";
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) return -1;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) output += buffer;
        return ::pclose(out);
    }
};

TEST_F(ReadmeListingsTest, EveryListingRunsAsPrintedOnAFirstStartAndAgainOnTheFolderItUsed) {
    const auto listings = pasteableListings(readFile(std::string(MIS_SOURCE_DIR) + "/README.md"));
    bool teachersSteps = false;
    for (size_t i = 0; i < listings.size(); ++i) {
        const Listing& listing = listings[i];
        SCOPED_TRACE(listing.heading + "\n" + listing.text);
        const std::string folder = root() + "/listing-" + std::to_string(i);
        const std::string logFile = folder + "-demo-server.log";
        testsupport::DemoServerProcess server(logFile);
        ASSERT_FALSE(server.api().empty()) << "the demo server did not start: " << server.firstLine();
        for (const char* sub : {"/scripts", "/home", "/tmp"}) std::filesystem::create_directories(folder + sub);
        std::ofstream(folder + "/scripts/run") << runStandIn(server.appEnvironment());
        ::chmod((folder + "/scripts/run").c_str(), 0755);
        const bool teachers = listing.heading == "### A teacher's first steps";
        teachersSteps = teachersSteps || teachers;

        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start == 1 ? "a first start" : "the folder it used");
            const size_t logBefore = readFile(logFile).size();
            std::string output;
            const int status = run(listing, folder, output);
            ASSERT_TRUE(WIFEXITED(status)) << output;
            EXPECT_EQ(WEXITSTATUS(status), 0) << output;
            EXPECT_EQ(output.find("error: "), std::string::npos) << output;
            if (!teachers) continue;

            const std::string heard = readFile(logFile).substr(logBefore);
            if (start == 1) {
                // What the school heard of each task, in the words of its log.
                for (const char* task : {
                         "0x2101 from 10001 to 20003 (kind 0)",               // the answer to 陈一鸣妈妈
                         "kept in 7001",                                     // her message kept in 默认分类
                         "notice 800001 of kind 1 to 三年级二班, 1 picture(s)", // the notice to the whole class
                         "the check-in page for 13800000001",                // the web app
                         "0x4105 10001: topic",                              // the topic in the class circle
                         "0x4107 10001: comment",                            // and the comment
                     })
                    EXPECT_NE(heard.find(task), std::string::npos) << task << "\n" << heard;
                // The parent's number on her profile.
                EXPECT_NE(output.find("label \"13900000001\""), std::string::npos) << output;
                // 开启 joins the lamp again: the page says it is joining or has joined, as
                // the radio's timing falls.
                const size_t on = output.find("> tap 开启");
                ASSERT_NE(on, std::string::npos) << output;
                const size_t next = output.find("\n> ", on + 1);
                const std::string afterTap = output.substr(on, next == std::string::npos ? std::string::npos : next - on);
                EXPECT_TRUE(afterTap.find("overlay \"正在连接\"") != std::string::npos ||
                            afterTap.find("overlay \"连接成功\"") != std::string::npos)
                    << output;
            } else {
                // Started signed in, past the guide and the sign-in, with the message kept already.
                EXPECT_NE(output.find("if: nothing on screen shows \"1-667h@2x\""), std::string::npos) << output;
                EXPECT_NE(output.find("alert \"提示\" message=\"您已收藏过该信息\""), std::string::npos) << output;
            }
            // Signed out, then in again.
            const size_t out = heard.find("0x1103 10001: signed out");
            EXPECT_NE(out, std::string::npos) << heard;
            EXPECT_NE(heard.find("0x1101 10001: signed in\n", out == std::string::npos ? 0 : out), std::string::npos)
                << heard;
        }
    }
    EXPECT_TRUE(teachersSteps) << "README.md has no listing under \"### A teacher's first steps\"";
}

} // namespace readmelistingstest
