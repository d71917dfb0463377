/*
 * Keeps a list of registered tasks and, on a repeating main-loop timer, hands the due ones to the
 * main queue or to a private serial queue. The timer calls heartBeatFun(), which walks the list
 * under the same lock that registration and removal take. That lock does not cover timer_, so
 * starting, stopping and isRunning() belong on one thread.
 */
#include "Protocol/MISHeartBeatService.h"

#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Protocol/MISTaskObj.h"

#include <algorithm>

MISHeartBeatService::MISHeartBeatService() : queue_(platform::DispatchQueue::createSerial("MISHearBeartService.Queue")) {
    taskArray_.reserve(4);
}

MISHeartBeatService::~MISHeartBeatService() {
    if (timer_) timer_->invalidate();
}

std::shared_ptr<MISHeartBeatService> MISHeartBeatService::service() {
    return platform::Singletons::get<MISHeartBeatService>(
        [] { return std::shared_ptr<MISHeartBeatService>(new MISHeartBeatService()); });
}

void MISHeartBeatService::startHearBeat() {
    // Without this, a second start would leave two timers ticking. Tasks and count_ survive a
    // restart.
    stopHeartBeat();
    std::weak_ptr<MISHeartBeatService> weak = weak_from_this();
    // The weak capture keeps the timer from owning the service; a tick after its destruction does
    // nothing.
    timer_ = platform::RunLoop::main().scheduleTimer(kTickInterval, true, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->heartBeatFun();
    });
}

void MISHeartBeatService::stopHeartBeat() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

bool MISHeartBeatService::isRunning() const { return timer_ && timer_->isValid(); }

void MISHeartBeatService::regiestTask(int64_t taskId, bool isInMainThread, int64_t frequence,
                                      std::function<void()> taskFun) {
    // The duplicate check and the append are one step under the lock, so two
    // racing registrations of one id cannot both get in.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The first registration wins: changing a task's frequency or block means unregistering its id
    // first.
    for (const auto& task : taskArray_)
        if (task->taskId == taskId) return;
    auto task = std::make_shared<MISTaskObj>();
    task->taskId = taskId;
    task->taskFrequence = frequence;
    task->isInMainThread = isInMainThread;
    task->taskFun = std::move(taskFun);
    taskArray_.push_back(std::move(task));
}

void MISHeartBeatService::unRegiestTask(int64_t taskId) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Blocks already handed to a queue are not withdrawn.
    std::erase_if(taskArray_, [taskId](const std::shared_ptr<MISTaskObj>& t) { return t->taskId == taskId; });
}

void MISHeartBeatService::heartBeatFun() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (const auto& task : taskArray_) {
        if (!task->taskFun || !task->isDueAtTick(count_)) continue;
        // Dispatched, not run: the tick never waits for a task.
        if (task->isInMainThread) platform::DispatchQueue::main()->async(task->taskFun);
        else queue_->async(task->taskFun);
    }
    // Raised after the loop, so one tick tests every task against the same number, starting at 0.
    ++count_;
}

int64_t MISHeartBeatService::count() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return count_;
}

size_t MISHeartBeatService::taskCount() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return taskArray_.size();
}
