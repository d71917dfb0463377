#pragma once
// A bound on how long a test may wait on a pipe. The app opens its own files without
// waiting (O_NONBLOCK); a call that forgot to would wait at a pipe left at one of its
// names until a writer came, which in a test is never: the test would hang until its
// time-out instead of failing. Armed over the calls that meet pipes, the watch lets a
// thread held at a pipe go after `seconds`: every pipe under the folder is opened from
// the other side and closed again, so the open returns and the read ends, and the test
// fails naming what waited.
//
//   testsupport::PipeWatch watch(root(), "reading a pipe");
//   ownfile::read(root() + "/pipe", 16);  // fails the test after 5 s instead of hanging
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class PipeWatch {
public:
    PipeWatch(std::string folder, std::string what, double seconds = 5);
    // Disarms the watch; the test fails when a thread had to be let go meanwhile.
    ~PipeWatch();
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

private:
    void watch(double seconds);

    const std::string folder_;
    const std::string what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool disarmed_ = false;
    std::atomic<bool> released_{false};
    std::thread thread_;
};

} // namespace testsupport
