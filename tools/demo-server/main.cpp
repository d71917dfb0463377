// mis-demo-server: the seeded school (tests/support/DemoSchool.json) on the fake message
// server and the loopback HTTP server, both on 127.0.0.1 at ports the system chooses.
// Its first line on standard output names them, and the school's web site by its name
// at the HTTP server (what the app's MIS_HOSTS takes):
//
//   api=http://127.0.0.1:41234 hosts=www.sunshineschool.example=127.0.0.1:41234 message=127.0.0.1:41235
//
// and what the school does goes to standard error, one line each, after a header line
// naming the start's time and the two servers; a request it has no answer for is a line
// starting "demo: error: not answered:". With `--log <file>` standard error is appended
// to that file (scripts/run keeps one in the data folder, so each start is found in it),
// opened as the app opens its own files: a link there is not followed, a pipe not
// waited on, and what is no file of one name (a link, a folder, a pipe, a file with a
// second name) is set aside, never deleted, and the log made new in its place. Everything it learns
// (messages sent, devices signed in) is kept in memory only. It ends at the end of its
// standard input, so whoever starts it can keep a pipe open to it and it ends with them.
//
// Lines on its standard input play a broken, slow or hostile server, to try the app
// with replies far larger than any real one, or late; with `--input <pipe>`, so do lines written into
// that named pipe (scripts/run names demo-server.input in the data folder, as it keeps
// the standard input to itself), made and opened as DemoInput.h says:
//
//   banners <n>                          the campus banner reply carries n more entries ("{}")
//   news <user> <sender> <articles>      <sender> pushes <user> a news item of that many
//                                        articles (two real ones, then "{}")
//   text <user> <sender> <bytes>         <sender> writes <user> a chat text of that many
//                                        bytes (a sentence with a link, then "ab " again
//                                        and again)
//   notice <user> <bytes>                the school sends <user> a notice of that many bytes
//                                        (a sentence, then "ab " again and again), pushed
//                                        and kept for its received list
//   parents <user> <count> <bytes>       every contact list carries <count> more parents
//                                        named with <bytes> bytes each, and <user> is told
//                                        its list changed, so its session asks for it
//   delay <code> <seconds>               the school acts on every request of that command
//                                        code (0x1261, or decimal) at once, but its answer
//                                        is written that many seconds later (0: at once
//                                        again)
//
// Any other line that is not empty is said to be no command, in the log.
#include "DemoInput.h"

#include "support/DemoSchool.h"
#include "support/DemoWebPages.h"
#include "support/FakeMessageServer.h"
#include "support/LoopbackHttpServer.h"

#include "Platform/OwnFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

namespace {

// The opening when it fits, then "ab " again and again, `bytes` long: whole characters only.
std::string longText(const std::string& opening, unsigned long long bytes) {
    std::string text = bytes >= opening.size() ? opening : std::string();
    text.reserve(static_cast<size_t>(bytes) + 3);
    while (text.size() < bytes) text += "ab ";
    text.resize(static_cast<size_t>(bytes));
    return text;
}

using Say = std::function<void(const std::string&)>;

std::string tooLong(const char* source) {
    return std::string("error: a line of more than ") + std::to_string(demoserver::LineCutter::kMaxLineBytes) +
           " bytes on " + source + " is no command; it was left out";
}

// Plays one command line, read from `source`; `say` writes a line of the log.
void playCommand(testsupport::DemoSchool& school, testsupport::FakeMessageServer& messages, const std::string& command,
                 const char* source, const Say& say) {
    const char* line = command.c_str();
    unsigned long long entries = 0, bytes = 0;
    long long user = 0, sender = 0;
    int code = 0;
    double seconds = 0;
    char extra = 0;
    if (std::sscanf(line, " %c", &extra) != 1) return; // an empty line
    if (std::sscanf(line, "delay %i %lf", &code, &seconds) == 2) {
        if (code <= 0 || code > 0x7FFF || !(seconds >= 0 && seconds <= 3600)) {
            say("error: no delay: a request code and 0 to 3600 seconds");
        } else {
            messages.setAnswerDelay(static_cast<int16_t>(code), seconds);
            char text[96];
            std::snprintf(text, sizeof text, "the answers to 0x%04X are written %g s after their requests", code, seconds);
            say(text);
        }
    } else if (std::sscanf(line, "banners %llu", &entries) == 1) {
        school.setExtraBanners(static_cast<size_t>(entries));
        say("the banner reply carries " + std::to_string(entries) + " more entries");
    } else if (std::sscanf(line, "text %lld %lld %llu", &user, &sender, &entries) == 3) {
        const std::string text = longText("一条很长的消息，详见 http://www.sunshineschool.example/ ：", entries);
        if (!school.sendText(sender, user, text))
            say("error: no text: no account " + std::to_string(user) + " or sender " + std::to_string(sender));
    } else if (std::sscanf(line, "notice %lld %llu", &user, &entries) == 2) {
        const std::string text = longText("一则很长的通知，请各位家长耐心读完：", entries);
        if (school.receiveNotice(user, 1, "教务处", text) == 0)
            say("error: no notice: no account " + std::to_string(user));
    } else if (std::sscanf(line, "parents %lld %llu %llu", &user, &entries, &bytes) == 3) {
        school.setExtraParents(static_cast<size_t>(entries), static_cast<size_t>(bytes));
        say("the contact lists carry " + std::to_string(entries) + " more parents of " + std::to_string(bytes) +
            "-byte names");
        if (!school.updateContacts(user))
            say("error: no contact update: account " + std::to_string(user) + " is not signed in");
    } else if (std::sscanf(line, "news %lld %lld %llu", &user, &sender, &entries) == 3) {
        std::string content = R"({"template":4,"articleCount":)" + std::to_string(entries) +
                              R"(,"articles":[{"title":"运动会通知","url":"http://news.test/1"},)"
                              R"({"title":"食堂菜单","url":"http://news.test/2"})";
        content.reserve(content.size() + entries * 3 + 2);
        for (unsigned long long i = 2; i < entries; ++i) content += ",{}";
        content += "]}";
        if (!school.sendNews(sender, user, content))
            say("error: no news item: no account " + std::to_string(user) + " or sender " + std::to_string(sender));
    } else {
        say(std::string("error: not a command, on ") + source + ": " + command);
    }
}

} // namespace

// Standard error appended to the file at `path`, opened through the own-file rule.
bool appendStandardErrorTo(const std::string& path) {
    const auto log = platform::ownfile::openSettingAside(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log.fd < 0) {
        std::fprintf(stderr, "mis-demo-server: cannot open the log %s: it %s\n", path.c_str(), log.reason.c_str());
        return false;
    }
    const bool moved = ::dup2(log.fd, STDERR_FILENO) >= 0;
    ::close(log.fd);
    return moved;
}

int main(int argc, char** argv) {
    std::string inputPipePath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::printf("usage: mis-demo-server [--log <file>] [--input <pipe>]\n"
                        "Serves the demo school on 127.0.0.1; the first line names the two servers.\n"
                        "What it does goes to standard error, or is appended to the log file.\n"
                        "Commands are read from standard input and from the named pipe, which it makes.\n"
                        "Ends when its standard input ends.\n");
            return 0;
        }
        if (arg == "--log" && i + 1 < argc) {
            if (!appendStandardErrorTo(argv[++i])) return 1;
            continue;
        }
        if (arg == "--input" && i + 1 < argc) {
            inputPipePath = argv[++i];
            continue;
        }
        std::fprintf(stderr, "mis-demo-server: unknown argument %s\n", arg.c_str());
        return 2;
    }

    testsupport::DemoSchool school;
    std::mutex logMutex;
    school.setLog([&logMutex](const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        std::fprintf(stderr, "demo: %s\n", line.c_str());
        std::fflush(stderr);
    });
    testsupport::FakeMessageServer messages;
    testsupport::LoopbackHttpServer http;
    school.serve(messages, http);

    // The school's web site by its name is this HTTP server, for the app's MIS_HOSTS.
    const std::string httpAddress = http.baseURL().substr(http.baseURL().find("//") + 2);
    const std::string servers = "api=" + http.baseURL() + " hosts=" + std::string(testsupport::kDemoWebSiteHost) + "=" +
                                httpAddress + " message=" + messages.host() + ":" + std::to_string(messages.port());
    {
        char started[32] = "";
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        if (gmtime_r(&now, &utc)) std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S UTC", &utc);
        std::lock_guard<std::mutex> lock(logMutex);
        std::fprintf(stderr, "==== mis-demo-server started %s: %s\n", started, servers.c_str());
        std::fflush(stderr);
    }
    const Say say = [&logMutex](const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        std::fprintf(stderr, "demo: %s\n", line.c_str());
        std::fflush(stderr);
    };
    // A person's commands: standard input, whose end ends the server, and the pipe, made
    // before the first line says the school is up, so that whoever reads it may write.
    demoserver::InputPipe pipe;
    if (!inputPipePath.empty()) {
        pipe = demoserver::openInputPipe(inputPipePath, say);
        say(pipe.readEnd < 0 ? "error: no input pipe at " + inputPipePath + ": " + pipe.error
                             : "commands are read from the pipe " + inputPipePath + " too");
    }
    std::printf("%s\n", servers.c_str());
    std::fflush(stdout);

    const auto play = [&](const std::string& line, const char* source) { playCommand(school, messages, line, source, say); };
    demoserver::LineCutter fromStandardInput, fromPipe;
    char bytes[4096];
    for (;;) {
        pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {pipe.readEnd, POLLIN, 0}};
        if (::poll(watched, pipe.readEnd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[0].revents != 0) {
            const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                for (const auto& line : fromStandardInput.finish()) play(line, "standard input");
                break;
            }
            bool dropped = false;
            for (const auto& line : fromStandardInput.take(bytes, static_cast<size_t>(got), &dropped))
                play(line, "standard input");
            if (dropped) say(tooLong("standard input"));
        }
        if (pipe.readEnd >= 0 && watched[1].revents != 0) {
            const ssize_t got = ::read(pipe.readEnd, bytes, sizeof bytes);
            if (got > 0) {
                bool dropped = false;
                for (const auto& line : fromPipe.take(bytes, static_cast<size_t>(got), &dropped)) play(line, "the pipe");
                if (dropped) say(tooLong("the pipe"));
            }
        }
    }
    return 0;
}
