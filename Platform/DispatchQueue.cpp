#include "Platform/DispatchQueue.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};

class MainQueue final : public DispatchQueue {
public:
    MainQueue() : DispatchQueue(Kind::Main, "com.apple.main-thread") {}
    void async(std::function<void()> task) override { RunLoop::main().post(std::move(task)); }
    bool isCurrent() const override { return isMainThread(); }
};

// A pool of worker threads taking tasks from one queue; a serial queue is a pool of one.
// The workers share the task list with the queue object rather than pointing at it,
// so a queue whose last owner is one of its own tasks can go while its worker
// finishes that task and ends.
class ThreadQueue final : public DispatchQueue {
public:
    ThreadQueue(Kind kind, const std::string& label, unsigned threads)
        : DispatchQueue(kind, label), shared_(std::make_shared<Shared>()) {
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([shared = shared_] { work(*shared); });
    }
    ~ThreadQueue() override {
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            shared_->stopping = true;
        }
        shared_->cv.notify_all();
        for (auto& w : workers_) {
            if (w.get_id() == std::this_thread::get_id()) w.detach(); // destroyed from its own task
            else w.join();
        }
    }
    void async(std::function<void()> task) override {
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            shared_->tasks.push_back(std::move(task));
        }
        shared_->cv.notify_one();
    }
    bool isCurrent() const override {
        auto id = std::this_thread::get_id();
        return std::any_of(workers_.begin(), workers_.end(), [&](const std::thread& t) { return t.get_id() == id; });
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<std::function<void()>> tasks;
        bool stopping = false;
    };

    static void work(Shared& shared) {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(shared.mutex);
                shared.cv.wait(lock, [&] { return shared.stopping || !shared.tasks.empty(); });
                if (shared.tasks.empty()) return; // stopping, and everything queued has run
                task = std::move(shared.tasks.front());
                shared.tasks.pop_front();
            }
            task();
        }
    }

    std::shared_ptr<Shared> shared_; // also held by every worker
    std::vector<std::thread> workers_;
};

} // namespace

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(const std::string& label) {
    return std::make_shared<ThreadQueue>(Kind::Serial, label, 1);
}

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
    // Never destroyed, like the loop it posts to: a background queue may hand work to
    // it while the process exits and the statics go.
    static const auto* queue = new std::shared_ptr<DispatchQueue>(std::make_shared<MainQueue>());
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global() {
    static auto queue = std::make_shared<ThreadQueue>(Kind::Concurrent, "global",
                                                      std::max(2u, std::thread::hardware_concurrency()));
    return queue;
}

void DispatchQueue::after(double seconds, std::function<void()> task) {
    if (kind_ == Kind::Main) {
        RunLoop::main().performAfter(seconds, std::move(task));
        return;
    }
    // Held weakly: a timer that fires after the queue is gone drops the task.
    std::weak_ptr<DispatchQueue> weak = weak_from_this();
    RunLoop::main().performAfter(seconds, [weak, task = std::move(task)]() mutable {
        if (auto queue = weak.lock()) queue->async(std::move(task));
    });
}

std::shared_ptr<Timer> DispatchQueue::scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> tick) {
    if (kind_ == Kind::Main) return RunLoop::main().scheduleTimer(interval, repeats, std::move(tick));
    // Held weakly: a timer that outlives its queue stops.
    std::weak_ptr<DispatchQueue> weak = weak_from_this();
    auto shared = std::make_shared<std::function<void(Timer&)>>(std::move(tick));
    return RunLoop::main().scheduleTimer(interval, repeats, [weak, shared](Timer& timer) {
        auto queue = weak.lock();
        if (!queue) {
            timer.invalidate();
            return;
        }
        auto self = timer.shared_from_this();
        auto handOver = [self, shared] {
            if (self->repeats() && !self->isValid()) return;
            (*shared)(*self);
        };
        if (Clock::isManual() && !queue->isCurrent())
            queue->sync(std::move(handOver));
        else
            queue->async(std::move(handOver));
    });
}

void DispatchQueue::sync(std::function<void()> task) {
    if (isCurrent()) { // re-entrant call from this queue: run in place rather than deadlock
        task();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    async([&] {
        task();
        done.set_value();
    });
    finished.wait(); // for the main queue the caller is off the main thread, so the loop turns
}

void dispatchOnce(OnceFlag& flag, const std::function<void()>& fn) {
    int expected = 0;
    if (flag.state.compare_exchange_strong(expected, 1)) {
        fn();
        flag.state.store(2);
        flag.state.notify_all();
        return;
    }
    while (flag.state.load() != 2) flag.state.wait(1);
}

void markMainThread() { g_mainThread.store(std::this_thread::get_id()); }
bool isMainThread() { return g_mainThread.load() == std::this_thread::get_id(); }

} // namespace platform
