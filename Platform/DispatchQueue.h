#pragma once
// Dispatch queues: named serial queues each on a thread of its own, one global
// concurrent pool, and the main queue, which posts to the main run loop.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Timer;

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    enum class Kind { Main, Serial, Concurrent };

    // A new serial queue with its own thread; the thread ends when the queue is destroyed
    // (after the tasks already queued have run).
    static std::shared_ptr<DispatchQueue> createSerial(const std::string& label);
    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> global();

    virtual ~DispatchQueue() = default;
    virtual void async(std::function<void()> task) = 0;
    // Runs `task` on this queue after `seconds` of stand-in time (a main-loop timer
    // that hands the task over), so delays follow the manual clock in tests.
    void after(double seconds, std::function<void()> task);
    // Blocks until `task` has run on this queue. Never call it for the queue you are on.
    void sync(std::function<void()> task);
    // A timer on the stand-in clock whose ticks run on this queue (for the main queue, on
    // the main loop). It is kept among the main loop's timers; when it falls due, the
    // tick is handed to this queue, and a repeating timer invalidated meanwhile (from
    // any thread) skips the tick. Under the manual clock the main loop waits for each
    // tick to end, so Clock::advance returns only after every tick it fired has run;
    // on the system clock the main loop never waits for a busy queue.
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> tick);

    Kind kind() const { return kind_; }
    const std::string& label() const { return label_; }
    // True when called from a task of this queue (for the main queue: from the thread running the main loop).
    virtual bool isCurrent() const = 0;

protected:
    DispatchQueue(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}

private:
    Kind kind_;
    std::string label_;
};

// dispatch_once: runs `fn` exactly once for a flag, even with racing callers.
struct OnceFlag {
    std::atomic<int> state{0};
};
void dispatchOnce(OnceFlag& flag, const std::function<void()>& fn);

// Marks the calling thread as the one that runs the main loop (done by the app and the test fixture).
void markMainThread();
bool isMainThread();

} // namespace platform
