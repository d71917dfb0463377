/*
 * Runs the demo server binary as a child and keeps the two pipe ends and the child's pid. The
 * constructor waits for the first line the server prints and stores it; the addresses and the
 * app's environment are all cut from that line later by field(). stop() closes the pipes, waits up
 * to ten seconds and then kills, and the destructor calls it too.
 */
#include "support/DemoServerProcess.h"
#include "support/BuildPaths.h"
#include "support/PipedChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <vector>

namespace testsupport {

DemoServerProcess::DemoServerProcess(const std::string& logFile, const std::string& inputPipe) {
    std::vector<std::string> args = {MIS_DEMO_SERVER_BINARY, "--log", logFile};
    if (!inputPipe.empty()) {
        args.push_back("--input");
        args.push_back(inputPipe);
    }
    const auto child = spawnPiped(MIS_DEMO_SERVER_BINARY, args, false);
    pid_ = child.pid;
    input_ = child.input;
    output_ = child.output;
    // A sanitized build on a busy machine can take many seconds to come up.
    firstLine_ = readLine(60);
}

DemoServerProcess::~DemoServerProcess() { stop(); }

// May be called again: once the child is reaped pid_ is 0, and later calls return the status kept
// from the first. A child ended by a signal gives -1, as a killed one does.
int DemoServerProcess::stop() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (output_ >= 0) ::close(output_);
    output_ = -1;
    if (pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    // WNOHANG returns 0 while the child still runs, so the loop can look at the deadline every 10
    // ms instead of blocking.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = 0;
            return status_ = -1;
        }
        ::usleep(10000);
    }
    pid_ = 0;
    return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool DemoServerProcess::say(const std::string& line) {
    if (input_ < 0) return false;
    // A server that has ended makes the write fail, not the test.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string text = line + "\n";
    size_t written = 0;
    // A pipe may take only part of the text, so the rest is offered again from where the last
    // write ended.
    while (written < text.size()) {
        const ssize_t n = ::write(input_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

std::string DemoServerProcess::messageHost() const {
    const std::string m = field("message=");
    return m.substr(0, m.rfind(':'));
}

std::string DemoServerProcess::messagePort() const {
    const std::string m = field("message=");
    return m.substr(m.rfind(':') + 1);
}

std::string DemoServerProcess::appEnvironment() const {
    std::string env = "MIS_MESSAGE_HOST=" + messageHost() + " MIS_MESSAGE_PORT=" + messagePort();
    if (const std::string hosts = field("hosts="); !hosts.empty()) env += " MIS_HOSTS=" + hosts;
    for (const char* variable : {"MIS_API_URL", "MIS_NOTICE_QUERY_URL", "MIS_NOTICE_CONTACTS_URL", "MIS_APP_SCORE_URL",
                                 "MIS_OPEN_API_URL", "MIS_CARE_OPEN_API_URL", "MIS_WEB_SITE_URL", "MIS_ADMIN_WEB_URL",
                                 "MIS_EDU_WEB_URL", "MIS_CARD_WEB_URL", "MIS_READING_WEB_URL", "MIS_RESOURCE_CLOUD_URL",
                                 "MIS_LEARN_WEB_URL"})
        env += std::string(" ") + variable + "=" + api();
    return env;
}

// The value runs from the end of the key to the next space. For the last field find() gives npos,
// and substr() cuts the oversized count at the end of the line. A missing key gives an empty
// string.
std::string DemoServerProcess::field(const std::string& key) const {
    const size_t start = firstLine_.find(key);
    if (start == std::string::npos) return "";
    const size_t from = start + key.size();
    return firstLine_.substr(from, firstLine_.find(' ', from) - from);
}

// Returns what has arrived so far, perhaps nothing, when the output ends or the time is up.
// Polling in steps of 100 ms keeps the deadline in view, and reading single bytes leaves whatever
// follows the newline in the pipe.
std::string DemoServerProcess::readLine(double seconds) {
    std::string line;
    if (output_ < 0) return line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{output_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        if (::read(output_, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

} // namespace testsupport
