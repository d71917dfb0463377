#pragma once
// A small periodic scheduler: blocks registered under a task id with a frequency
// in ticks; every 5 seconds each due block is dispatched to the main queue or to
// the service's own serial queue "MISHearBeartService.Queue". Started once at
// launch. Not the TCP heartbeat.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class MISTaskObj;

namespace platform {
class DispatchQueue;
class Timer;
} // namespace platform

class MISHeartBeatService : public std::enable_shared_from_this<MISHeartBeatService> {
public:
    static constexpr double kTickInterval = 5.0;

    static std::shared_ptr<MISHeartBeatService> service();
    ~MISHeartBeatService();

    // Stops a running timer, then ticks every 5 s on the main loop.
    void startHearBeat();
    void stopHeartBeat();
    bool isRunning() const;

    // Adds a task unless one with this id is registered already (then nothing changes).
    void regiestTask(int64_t taskId, bool isInMainThread, int64_t frequence, std::function<void()> taskFun);
    // Removes the task with this id, if any.
    void unRegiestTask(int64_t taskId);

    // One tick: dispatches every due task, in registration order, then counts the tick.
    void heartBeatFun();

    int64_t count() const;
    size_t taskCount() const;
    const std::shared_ptr<platform::DispatchQueue>& queue() const { return queue_; }

private:
    MISHeartBeatService();

    int64_t count_ = 0;
    std::vector<std::shared_ptr<MISTaskObj>> taskArray_;
    mutable std::recursive_mutex lock_;
    std::shared_ptr<platform::DispatchQueue> queue_;
    std::shared_ptr<platform::Timer> timer_;
};
