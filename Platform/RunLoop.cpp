/*
 * Runs posted functions and clock-driven timers in turns, on the thread that calls runOnce() or
 * one of the loops around it. A turn swaps out the posted tasks and runs them, then collects the
 * timers due at that moment and fires them, and calls the end-of-turn hooks if anything ran. The
 * mutex in Impl is released before a task, timer callback or hook is called, so these can post and
 * schedule without deadlock. drain(), runUntil() and run() repeat such turns, while
 * fireTimersThrough() also moves the manual clock forward.
 */
#include "Platform/RunLoop.h"
#include "Platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace platform {

namespace detail { void setManualNow(double t); }

namespace {
// A repeating timer never fires more often than this, so a zero interval can't spin forever.
constexpr double kMinRepeatInterval = 1e-4;
} // namespace

// A timer leaves `timers` when it is taken to fire, and only a repeating one is put back by
// reschedule().
struct RunLoop::Impl {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> tasks;
    std::vector<std::shared_ptr<Timer>> timers;
    std::vector<std::function<void()>> hooks;
    unsigned long long nextSeq = 0;
    bool stopped = false;
    RunLoopMode mode = RunLoopMode::Default; // under `mutex`

    // Whether `timer` may fire in the current mode (under `mutex`).
    bool runsNow(const Timer& timer) const { return timer.mode_ == RunLoopMode::Common || timer.mode_ == mode; }

    // Earliest valid timer due at or before `limit`, removed from the list when found.
    std::shared_ptr<Timer> takeDueTimer(double limit) {
        std::lock_guard<std::mutex> lock(mutex);
        // invalidate() only marks the timer, so the list is swept here. Timers held back by the
        // mode are skipped but stay listed.
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return !t->isValid(); }),
                     timers.end());
        auto best = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it) {
            if ((*it)->fireDate_ > limit || !runsNow(**it)) continue;
            // Equal fire dates go in scheduling order: of seq_ 4 and 7, both due at 10.0, 4 is
            // taken first. reschedule() hands out a new seq_, so a repeating timer queues behind
            // those already waiting for the same date.
            if (best == timers.end() || (*it)->fireDate_ < (*best)->fireDate_ ||
                ((*it)->fireDate_ == (*best)->fireDate_ && (*it)->seq_ < (*best)->seq_))
                best = it;
        }
        if (best == timers.end()) return nullptr;
        auto timer = *best;
        timers.erase(best);
        return timer;
    }

    void reschedule(const std::shared_ptr<Timer>& timer, double fireDate) {
        std::lock_guard<std::mutex> lock(mutex);
        timer->fireDate_ = fireDate;
        timer->seq_ = nextSeq++;
        timers.push_back(timer);
    }

    bool runPostedTasks() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Taking the whole queue means that a task posted by a running task waits for the next
            // turn, so a task that reposts itself cannot hold this loop forever.
            batch.swap(tasks);
        }
        for (auto& task : batch) task();
        return !batch.empty();
    }
};

// Timer access to private fields goes through RunLoop (friend), kept here.
void Timer::invalidate() {
    // Cleared first, so a fire() that starts from here on returns at once.
    valid_ = false;
    std::shared_ptr<Callback> dropped;
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        dropped.swap(callback_);
    }
    // Released outside the lock: what the callback captured may invalidate timers as it goes.
}

bool Timer::isValid() const { return valid_; }

void Timer::fire() {
    if (!valid_) return;
    auto self = shared_from_this(); // the callback may drop the last owner
    std::shared_ptr<Callback> callback;
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        if (repeats_)
            callback = callback_;
        else
            callback.swap(callback_); // fires once: released when this call ends
    }
    if (!repeats_) valid_ = false;
    if (callback && *callback) (*callback)(*this);
}

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}
RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
    // Never destroyed: worker threads may still post to it while the process exits.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

void RunLoop::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->tasks.push_back(std::move(task));
    }
    impl_->cv.notify_all();
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> cb,
                                             RunLoopMode mode) {
    // A repeating interval of 0 becomes 0.0001, while a one-shot timer may keep 0.
    if (repeats && interval < kMinRepeatInterval) interval = kMinRepeatInterval;
    if (interval < 0) interval = 0;
    auto timer = std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(cb)));
    timer->mode_ = mode;
    impl_->reschedule(timer, Clock::now() + interval);
    impl_->cv.notify_all();
    return timer;
}

std::shared_ptr<Timer> RunLoop::performAfter(double seconds, std::function<void()> fn) {
    return scheduleTimer(seconds, false, [fn = std::move(fn)](Timer&) { fn(); });
}

bool RunLoop::runOnce() {
    bool ran = impl_->runPostedTasks();
    const double now = Clock::now();
    // Each timer due now fires once per turn; timers it schedules wait for the next turn.
    std::vector<std::shared_ptr<Timer>> due;
    while (auto t = impl_->takeDueTimer(now)) due.push_back(t);
    for (auto& t : due) {
        // A callback earlier in this turn may have invalidated a timer that was already collected.
        if (!t->isValid()) continue;
        if (t->repeats()) {
            // Counting from the planned date avoids drift: due at 10 with interval 1 and fired at
            // 10.2, the next date is 11. Fired at 13.5, 11 has already passed, so it becomes 14.5.
            double next = t->fireDate() + t->interval();
            if (next <= now) next = now + t->interval(); // missed fires are skipped, as the platform does
            impl_->reschedule(t, next);
        }
        t->fire();
        ran = true;
    }
    if (ran) {
        // Iterates over a copy, since a hook may add another hook.
        auto hooks = impl_->hooks;
        for (auto& h : hooks) h();
    }
    return ran;
}

bool RunLoop::drain(int maxTurns) {
    for (int i = 0; i < maxTurns; ++i)
        if (!runOnce()) return true;
    return false;
}

// Moves the clock from one fire date to the next, so a callback sees its own date as the present:
// timers at 1 and 3 with `until` 5 set it to 1, 3 and 5. Draining after each firing lets the work
// it caused, new timers included, count before the next timer is picked.
void RunLoop::fireTimersThrough(double until) {
    drain();
    while (auto t = impl_->takeDueTimer(until)) {
        if (!t->isValid()) continue;
        const double at = t->fireDate();
        // A late timer does not turn the clock back.
        if (at > Clock::now()) detail::setManualNow(at);
        if (t->repeats()) {
            // A timer held back by the mode is late: its missed repeats are skipped.
            const double now = Clock::now();
            double next = at + t->interval();
            if (next <= now) next = now + t->interval();
            impl_->reschedule(t, next);
        }
        t->fire();
        drain();
    }
    if (until > Clock::now()) detail::setManualNow(until);
    drain();
}

double RunLoop::nextTimerDate() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    double best = -1;
    for (auto& t : impl_->timers)
        if (t->isValid() && impl_->runsNow(*t) && (best < 0 || t->fireDate() < best)) best = t->fireDate();
    return best;
}

void RunLoop::setMode(RunLoopMode mode) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->mode = mode == RunLoopMode::Common ? RunLoopMode::Default : mode;
}

RunLoopMode RunLoop::mode() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->mode;
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double realTimeoutSeconds) {
    using clock = std::chrono::steady_clock;
    // Measured on the steady clock, because a manual Clock may stand still. A timeout of 0 still
    // gives one turn.
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                             std::chrono::duration<double>(realTimeoutSeconds));
    for (;;) {
        if (pred()) return true;
        runOnce();
        if (pred()) return true;
        if (clock::now() >= deadline) return false;
        std::unique_lock<std::mutex> lock(impl_->mutex);
        // Only posts wake this wait early. The 5 ms limit bounds how long a due timer or a changed
        // `pred` goes unnoticed.
        impl_->cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return !impl_->tasks.empty(); });
    }
}

void RunLoop::run() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // A stop() made before this point is forgotten.
        impl_->stopped = false;
    }
    for (;;) {
        runOnce();
        std::unique_lock<std::mutex> lock(impl_->mutex);
        if (impl_->stopped) return;
        if (!impl_->tasks.empty()) continue;
        double wait = 0.05;
        // Fire dates on a manual clock say nothing about real time, so the wait keeps its 0.05 s
        // limit. On the system clock a timer due in 0.02 s shortens it to 0.02, and one due in 3 s
        // leaves it at 0.05.
        if (!Clock::isManual()) {
            double next = -1;
            for (auto& t : impl_->timers)
                if (t->isValid() && (next < 0 || t->fireDate() < next)) next = t->fireDate();
            if (next >= 0) wait = std::clamp(next - Clock::now(), 0.0, 0.05);
        }
        impl_->cv.wait_for(lock, std::chrono::duration<double>(wait),
                           [&] { return !impl_->tasks.empty() || impl_->stopped; });
        // If tasks are still queued at a stop, one more turn runs them before the check above
        // returns.
        if (impl_->stopped && impl_->tasks.empty()) return;
    }
}

void RunLoop::stop() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopped = true;
    }
    impl_->cv.notify_all();
}

void RunLoop::addEndOfTurnHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->hooks.push_back(std::move(hook));
}

void RunLoop::reset() {
    std::deque<std::function<void()>> tasks;
    std::vector<std::shared_ptr<Timer>> timers;
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        tasks.swap(impl_->tasks);
        timers.swap(impl_->timers);
        hooks.swap(impl_->hooks);
        impl_->mode = RunLoopMode::Default;
        impl_->stopped = false;
    }
    for (auto& t : timers) t->invalidate();
    // Destroyed outside the lock: captured objects may post while they go.
}

} // namespace platform
