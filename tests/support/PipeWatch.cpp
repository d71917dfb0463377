#include "support/PipeWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace testsupport {

PipeWatch::PipeWatch(std::string folder, std::string what, double seconds)
    : folder_(std::move(folder)), what_(std::move(what)) {
    thread_ = std::thread([this, seconds] { watch(seconds); });
}

PipeWatch::~PipeWatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        disarmed_ = true;
    }
    done_.notify_all();
    thread_.join();
    if (released_) ADD_FAILURE() << what_ << " waited at a pipe under " << folder_ << " and was let go";
}

void PipeWatch::watch(double seconds) {
    namespace fs = std::filesystem;
    std::unique_lock<std::mutex> lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    if (done_.wait_until(lock, deadline, [this] { return disarmed_; })) return;
    // A writer let go may write on after the pipe is closed again: that is no reason to
    // end the whole test program.
    std::signal(SIGPIPE, SIG_IGN);
    while (!disarmed_) {
        released_ = true;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            if (!fs::is_fifo(it->symlink_status(ec))) continue;
            // Open from both sides at once (Linux never waits on that), which lets a
            // reader's or a writer's open return; closed, the reader reads the end.
            const int fd = ::open(it->path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::close(fd);
            lock.lock();
        }
        done_.wait_for(lock, std::chrono::milliseconds(100), [this] { return disarmed_; });
    }
}

} // namespace testsupport
