#pragma once
// The main run loop: posted tasks in order, timers on the stand-in clock, and
// an end-of-turn hook for the UI layer. All of the system's logic runs here.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// The loop runs in the default mode, or in the tracking mode while a touch is being
// tracked (a drag, a scroll). A timer fires only while the loop runs in the mode it
// was scheduled for; one scheduled for the common modes fires in both. A timer held
// back by the mode fires once the loop is back in its mode (missed repeats skipped).
enum class RunLoopMode { Default, Common, Tracking };

class Timer;

class RunLoop {
public:
    static RunLoop& main();

    // Thread-safe: queues a task for the next turn of the loop.
    void post(std::function<void()> task);

    // Schedules a timer on the stand-in clock; first fire after `interval` seconds.
    // Thread-safe. The returned timer stays scheduled until invalidated (a
    // one-shot timer invalidates itself when it fires).
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> cb,
                                         RunLoopMode mode = RunLoopMode::Default);
    // One-shot delayed call; 0 seconds means the next turn, never at once.
    std::shared_ptr<Timer> performAfter(double seconds, std::function<void()> fn);

    // Runs the tasks posted so far and the timers due now, then the end-of-turn
    // hooks. Returns whether anything ran.
    bool runOnce();
    // Runs turns until nothing is left that is due now (bounded: gives up after
    // `maxTurns` turns and returns false).
    bool drain(int maxTurns = 10000);
    // Runs the loop, waiting in real time for posts (and, on the system clock,
    // for timers), until `pred` holds or `realTimeoutSeconds` have passed.
    bool runUntil(const std::function<bool()>& pred, double realTimeoutSeconds);
    // Runs until stop() is called.
    void run();
    void stop();

    // Called after every turn that ran something (the UI lays out dirty windows here).
    void addEndOfTurnHook(std::function<void()> hook);

    // The mode the loop runs in (main thread): Default, or Tracking while a touch is
    // tracked. Common is not a mode to run in and is taken as Default.
    void setMode(RunLoopMode mode);
    RunLoopMode mode() const;

    // Earliest fire date of a valid timer that may fire in the current mode, or a
    // negative value when none.
    double nextTimerDate();
    // Fires, in time order, every timer due at or before `until` (manual clock).
    void fireTimersThrough(double until);

    // Drops every task, timer and hook (test fixture).
    void reset();

    struct Impl;
    RunLoop();
    ~RunLoop();

private:
    std::unique_ptr<Impl> impl_;
};


class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // Stops the timer for good and lets its callback go, with whatever the callback
    // holds (an overlay that holds its own timer would otherwise keep itself alive).
    void invalidate();
    bool isValid() const;
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    double fireDate() const { return fireDate_; }
    RunLoopMode mode() const { return mode_; }
    // Fires now (on the calling thread); a one-shot timer is invalidated first and
    // lets its callback go once the callback has run.
    void fire();

private:
    friend class RunLoop;
    friend struct RunLoop::Impl;
    Timer(double interval, bool repeats, Callback cb)
        : interval_(interval), repeats_(repeats), callback_(std::make_shared<Callback>(std::move(cb))) {}
    double interval_;
    bool repeats_;
    // Shared with a firing in progress, so that invalidating from inside the callback
    // does not destroy the callback while it runs.
    std::shared_ptr<Callback> callback_;
    std::mutex callbackMutex_;
    RunLoopMode mode_ = RunLoopMode::Default;
    double fireDate_ = 0;
    unsigned long long seq_ = 0;
    std::atomic<bool> valid_{true};
};

} // namespace platform
