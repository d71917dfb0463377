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
//
// The listing that plays a line into the demo server's input pipe is run as a person
// runs it in two terminals: scripts/run started with its console open, the ```sh line
// played beside it once the app shows its first screen, then the console lines of the
// plain block after it typed in; on a first start and again on the folder it used, each
// start with a school of its own, as scripts/run starts one. Every console line acts,
// and the screen they end on shows the played notice.
#include "support/AppFixture.h"
#include "support/BuildPaths.h"
#include "support/DemoServerProcess.h"
#include "support/PipedChild.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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

// Every fenced block of the README, in its order: its fence's word ("sh", or empty for a
// plain block of console lines), the last heading above it and its lines.
struct Block {
    std::string fence;
    Listing listing;
};

std::vector<Block> fencedBlocks(const std::string& readme) {
    std::vector<Block> found;
    std::string heading;
    std::optional<Block> open;
    size_t at = 0;
    while (at < readme.size()) {
        const size_t end = readme.find('\n', at);
        const std::string line = readme.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? readme.size() : end + 1;
        if (open) {
            if (line == "```") {
                found.push_back(std::move(*open));
                open.reset();
            } else {
                open->listing.text += line + "\n";
            }
        } else if (line.rfind("```", 0) == 0) {
            open = Block{line.substr(3), {heading, ""}};
        } else if (line.rfind("#", 0) == 0) {
            heading = line;
        }
    }
    return found;
}

// The ```sh blocks that feed scripts/run a heredoc, in the README's order.
std::vector<Listing> pasteableListings(const std::string& readme) {
    std::vector<Listing> found;
    for (const auto& block : fencedBlocks(readme))
        if (block.fence == "sh" && block.listing.text.find("scripts/run <<'EOF'") != std::string::npos)
            found.push_back(block.listing);
    return found;
}

// The ```sh block that writes into the demo server's input pipe beside a running
// scripts/run, and the plain block of console lines that follows it.
struct PipeListing {
    Listing pipe;
    std::string console;
};

std::optional<PipeListing> pipeListing(const std::string& readme) {
    const auto blocks = fencedBlocks(readme);
    for (size_t i = 0; i + 1 < blocks.size(); ++i)
        if (blocks[i].fence == "sh" && blocks[i].listing.text.find("demo-server.input") != std::string::npos &&
            blocks[i].listing.text.find("scripts/run") == std::string::npos && blocks[i + 1].fence.empty())
            return PipeListing{blocks[i].listing, blocks[i + 1].listing.text};
    return std::nullopt;
}

// The last screen printed: from the last line "window …" to the end.
std::string lastScreen(const std::string& output) {
    const size_t at = output.rfind("\nwindow ");
    return at == std::string::npos ? output : output.substr(at + 1);
}

// Waits up to a minute for the file to hold `text` past its first `from` bytes: the demo
// server writes its log as it plays a line, on its own time.
bool fileHolds(const std::string& path, const std::string& text, size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const std::string now = readFile(path);
        if (now.size() > from && now.find(text, from) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::chrono::steady_clock::time_point deadlineIn(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// A shell command run as in a terminal of its own: its standard input a pipe written by
// the test as a person types, its output (standard error too) read as it comes.
class Terminal {
public:
    explicit Terminal(const std::string& command) {
        const auto child = testsupport::spawnPiped("/bin/bash", {"bash", "-c", command}, true);
        pid_ = child.pid;
        input_ = child.input;
        output_ = child.output;
    }
    ~Terminal() {
        if (input_ >= 0) ::close(input_);
        if (output_ >= 0) ::close(output_);
        // Its input ended, the app ends; what still runs is told to (timeout passes it on).
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    const std::string& output() const { return shown_; }

    // Reads on until the output holds `text` (true), it ends, or `seconds` have passed.
    bool readUntil(const std::string& text, double seconds) {
        const auto deadline = deadlineIn(seconds);
        while (shown_.find(text) == std::string::npos) {
            if (!readSome(deadline)) return false;
        }
        return true;
    }

    // Types the lines in, as a person does.
    bool type(const std::string& lines) {
        if (input_ < 0) return false;
        std::signal(SIGPIPE, SIG_IGN); // a command that has ended makes the write fail, not the test
        size_t written = 0;
        while (written < lines.size()) {
            const ssize_t n = ::write(input_, lines.data() + written, lines.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            written += static_cast<size_t>(n);
        }
        return true;
    }

    // Ends the input, reads the output to its end and waits for the command: its wait
    // status, -1 when it did not end within `seconds`.
    int finish(double seconds) {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
        const auto deadline = deadlineIn(seconds);
        while (readSome(deadline)) {
        }
        if (pid_ <= 0 || std::chrono::steady_clock::now() > deadline) return -1;
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = 0;
        return status;
    }

private:
    // Whether more output came before the deadline.
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        if (output_ < 0) return false;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{output_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            char buffer[4096];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            shown_.append(buffer, static_cast<size_t>(n));
            return true;
        }
    }

    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
    std::string shown_;
};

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

TEST_F(ReadmeListingsTest, TheDemoPipeListingRunsAsPrintedBesideTheRunningApp) {
    const auto listing = pipeListing(readFile(std::string(MIS_SOURCE_DIR) + "/README.md"));
    ASSERT_TRUE(listing) << "README.md has no ```sh line into demo-server.input followed by a block of console lines";
    SCOPED_TRACE(listing->pipe.heading + "\n" + listing->pipe.text + "then, at the app's console:\n" + listing->console);
    const std::string folder = root() + "/pipe-listing";
    const std::string home = folder + "/home";
    // scripts/run's data folder, where its school makes the input pipe.
    const std::string data = home + "/.mis-teacher-demo";
    for (const char* sub : {"/scripts", "/tmp"}) std::filesystem::create_directories(folder + sub);
    std::filesystem::create_directories(data);
    const std::string logFile = folder + "-demo-server.log";

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start == 1 ? "a first start" : "the folder it used");
        const size_t logBefore = readFile(logFile).size();
        // Each scripts/run starts a school of its own, reading the pipe in its data folder.
        testsupport::DemoServerProcess server(logFile, data + "/demo-server.input");
        ASSERT_FALSE(server.api().empty()) << "the demo server did not start: " << server.firstLine();
        std::ofstream(folder + "/scripts/run") << runStandIn(server.appEnvironment());
        ::chmod((folder + "/scripts/run").c_str(), 0755);

        // The first terminal: scripts/run, the app's first screen printed.
        Terminal app("cd '" + folder + "' && exec env -i PATH=\"$PATH\" HOME='" + home + "' TMPDIR='" + folder +
                     "/tmp' timeout 300 scripts/run");
        ASSERT_TRUE(app.readUntil("window ", 120)) << app.output();
        // The second terminal: the pipe line, played by the school.
        std::string echoed;
        const int echo = run(listing->pipe, folder, echoed);
        ASSERT_TRUE(WIFEXITED(echo) && WEXITSTATUS(echo) == 0) << echoed;
        ASSERT_TRUE(fileHolds(logFile, "demo: 0x6107 to 10001: received item ", logBefore)) << readFile(logFile);
        // Back in the first: the console lines, then the end of the input.
        ASSERT_TRUE(app.type(listing->console)) << app.output();
        const int status = app.finish(300);
        const std::string output = app.output();
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        EXPECT_EQ(output.find("error: "), std::string::npos) << output;
        // They end on the received notices' list, the played notice's row showing a line of it.
        const std::string screen = lastScreen(output);
        EXPECT_NE(screen.find("screen (MISReceivedNotificationMessageListController)"), std::string::npos) << output;
        EXPECT_NE(screen.find("\"一则很长的通知，请各位家长耐心读完：ab ab ab"), std::string::npos) << output;
        // Started signed in the second time, past the guide and the sign-in.
        if (start == 2) {
            EXPECT_NE(output.find("if: nothing on screen shows \"1-667h@2x\""), std::string::npos) << output;
        }
    }
}

} // namespace readmelistingstest
