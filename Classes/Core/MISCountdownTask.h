#pragma once
// One named one-second countdown of MISCountdownManager. Idle (no timer) or running;
// a run counts from maxSeconds down to 0, calling the refresh block with every value.
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Timer;
}

class MISCountdownTask : public std::enable_shared_from_this<MISCountdownTask> {
public:
    static std::shared_ptr<MISCountdownTask> create();
    ~MISCountdownTask();

    // Called with the remaining seconds on every change.
    std::function<void(int64_t)> refreshBlock;
    uint64_t ID = 0;
    int64_t maxSeconds = 0;
    int64_t remainSeconds = 0;
    // The running timer; nullptr while idle.
    std::shared_ptr<platform::Timer> timer;

    // Starts a run from maxSeconds unless one is running. A maximum below 1 has nothing
    // to count: the run ends at once with 0.
    void continueCountDown();
    // Stops a running count where it is, without calling the block.
    void stopCountDown();
    // One second passed: one less, and at 0 the run ends.
    void onTimeFire();
    // Calls the block with the remaining seconds.
    void callOnce();
    bool isRunning() const;

private:
    MISCountdownTask() = default;
};
