#pragma once
// Named one-second countdowns that outlive the screens showing them: a screen registers
// a countdown under an id with a maximum and a refresh block, starts it, and when a
// screen registers the same id again it takes over the running count. Tasks are kept
// for the life of the process. Main loop only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class MISCountdownTask;

class MISCountdownManager {
public:
    static std::shared_ptr<MISCountdownManager> manager();

    // A new id: a task with this maximum whose block is called once with 0. A known id:
    // the new block replaces the old one and is called once with the seconds left (the
    // maximum stays). An empty block does nothing.
    void registerTaskWithID(uint64_t ID, int64_t maxSeconds, std::function<void(int64_t)> refreshBlock);
    // Starts the task unless it is unknown or running.
    void startTaskWithID(uint64_t ID);
    // Stops the task if it is known and sets its remaining seconds to 0, without
    // calling its block.
    void stopTaskWithID(uint64_t ID);

    // id → task, created empty on first use.
    std::map<uint64_t, std::shared_ptr<MISCountdownTask>>& registerTaskInfo() { return registerTaskInfo_; }

private:
    MISCountdownManager() = default;
    std::shared_ptr<MISCountdownTask> task(uint64_t ID) const;

    std::map<uint64_t, std::shared_ptr<MISCountdownTask>> registerTaskInfo_;
};
