// Program entry: takes the server overrides from the environment, launches the app with
// AppDelegate on the headless UI stand-in and runs the main loop. Standard input carries
// driver commands, one a line (DriverConsole lists them); the text snapshot of the screen
// goes to standard output whenever it changes. "quit" or the end of the input closes the app:
// it leaves the screen, as a closed app does on the phone, and ends. A second copy on a
// data folder in use says so and stops.
#include "Core/AppDelegate.h"
#include "Core/MISConfig.h"
#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Platform/DataFolderLock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/Paths.h"
#include "Platform/ProcessMemory.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/bluetooth/ScriptedLamp.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/WebPages.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// How often the screen is looked at for changes that come on their own (replies,
// timers), in seconds.
constexpr double kSnapshotInterval = 0.2;

// Reads standard input on a thread of its own and keeps the lines for the main thread;
// the main loop is stopped for each, so the main thread takes it. Stops at the end of
// the input or when asked.
class InputLines {
public:
    InputLines() : thread_([this] { read(); }) {}
    ~InputLines() {
        stop_ = true;
        thread_.join();
    }

    // The next line, or false when there is none yet.
    bool take(std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (lines_.empty()) return false;
        line = std::move(lines_.front());
        lines_.pop_front();
        return true;
    }
    // The input has ended and every line was taken.
    bool finished() {
        std::lock_guard<std::mutex> lock(mutex_);
        return ended_ && lines_.empty();
    }

private:
    void read() {
        std::string pending;
        char buffer[4096];
        while (!stop_) {
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            const int ready = ::poll(&fd, 1, 100);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) continue;
            const ssize_t n = ready < 0 ? -1 : ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            pending.append(buffer, static_cast<size_t>(n));
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                add(std::move(line));
            }
        }
        if (!pending.empty()) add(std::move(pending));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        wakeMainLoop();
    }

    static void wakeMainLoop() {
        platform::RunLoop::main().post([] { platform::RunLoop::main().stop(); });
    }

    void add(std::string line) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(std::move(line));
        }
        wakeMainLoop();
    }

    std::mutex mutex_;
    std::deque<std::string> lines_;
    bool ended_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void print(const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

int main() {
    platform::useListFriendlyAllocation();
    platform::markMainThread();
    MISConfig::applyEnvironment();
    // Whatever the app writes (the store with the password and the session id, the
    // settings, the media) is this user's alone.
    ::umask(077);
    // Without HOME the data folder is one of this user's own in the shared temporary
    // folder; when another user could have made it first, the app keeps nothing there.
    if (const std::string failure = platform::paths::rootFailure(); !failure.empty()) {
        std::fprintf(stderr, "mis-teacher: %s; the app does not start. Set HOME or MIS_HOME.\n", failure.c_str());
        return 1;
    }
    // One copy of the app per data folder: a second would write the same store and
    // settings and lose what the first keeps.
    const platform::DataFolderLock dataFolder(platform::paths::root());
    if (!dataFolder.held()) {
        std::fprintf(stderr, "mis-teacher: %s; this copy stops.\n", dataFolder.failure().c_str());
        return 1;
    }
    // MIS_HOSTS names hosts the device reaches at other addresses (the demo school's web
    // site by its own name, served on loopback): "host=address:port,…".
    if (const char* hosts = std::getenv("MIS_HOSTS"); hosts && *hosts) {
        if (auto aliases = platform::net::HTTPEngine::parseHostAliases(hosts))
            platform::net::HTTPEngine::setHostAliases(std::move(*aliases));
        else
            std::fprintf(stderr, "mis-teacher: MIS_HOSTS is host=address:port items separated by commas; \"%s\" is "
                                 "left out.\n", hosts);
    }
    // MIS_NETWORK=off starts the device's network down ("network on" brings it back).
    if (const char* network = std::getenv("MIS_NETWORK"); network && std::string(network) == "off")
        platform::net::Reachability::setNetworkOn(false);
    const bool echo = !::isatty(STDIN_FILENO);

    // The device's photo library holds a few generated pictures to pick from.
    platform::media::PhotoLibrary::shared()->fillWithSampleAlbums();
    // Web pages come from their servers (tests script theirs instead).
    platform::ui::WebPages::setFetchesUnscripted(true);
    // The device's Bluetooth (MIS_BLUETOOTH: on, off, unsupported) with two lamps in range.
    const char* bluetooth = std::getenv("MIS_BLUETOOTH");
    if (!platform::bluetooth::setUpAppRadio(bluetooth ? bluetooth : ""))
        std::fprintf(stderr, "mis-teacher: MIS_BLUETOOTH is on, off or unsupported; \"%s\" is taken as on.\n",
                     bluetooth);
    // Made before the launch so that it hears the launch notification.
    MISImagePickerManager::load();

    auto& loop = platform::RunLoop::main();
    auto application = platform::ui::UIApplication::sharedApplication();
    // The phone has one partner app of the school's app centre installed, 英语绘本屋 (its
    // URL scheme opens); the others are in the store only.
    application->setCanOpenScheme("yingyuhuibenwu", true);
    application->launch(std::make_shared<AppDelegate>());

    platform::ui::DriverConsole console;
    console.driver().settle();
    print(console.changedSnapshot());
    // A person at a terminal sees the screen and nothing telling what to type: say it once.
    if (!echo)
        print("Act on the screen by typing commands: swipe left, tap <text>, fill <placeholder> <text>, back, "
              "wait <seconds>; help lists them all, quit ends.\n");
    // A command prints the changes it makes itself, after what it has to say.
    bool executing = false;
    auto watch = loop.scheduleTimer(kSnapshotInterval, true, [&console, &executing](platform::Timer&) {
        if (executing) return;
        try {
            print(console.changedSnapshot());
        } catch (const std::exception& e) {
            print(std::string("error: ") + e.what() + "\n");
        }
    });

    {
        InputLines input;
        for (;;) {
            std::string line;
            if (!input.take(line)) {
                if (input.finished()) break;
                loop.run(); // until the next line or the end of the input
                continue;
            }
            if (echo) print("> " + line + "\n");
            std::string out;
            executing = true;
            const auto outcome = console.execute(line, out);
            executing = false;
            print(out);
            if (outcome == platform::ui::DriverConsole::Outcome::Quit) break;
        }
    }

    watch->invalidate();
    // As on the phone, an app that is closed leaves the screen first, where it saves what
    // it keeps (the settings and the message pull cursor), and is then ended.
    if (application->applicationState() != platform::ui::UIApplicationState::Background) application->enterBackground();
    application->terminate();
    loop.drain();
    platform::Singletons::resetAll();
    // A script (commands from a file or a pipe) learns from the status that a step failed;
    // the steps after it still ran. A person at a terminal has read each error already.
    if (echo && console.failures() > 0) {
        std::fprintf(stderr, "mis-teacher: %zu command(s) failed (their lines say \"error: \").\n", console.failures());
        return 2;
    }
    return 0;
}
