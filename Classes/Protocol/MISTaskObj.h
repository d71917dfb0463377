#pragma once
// One task of the periodic scheduler (MISHeartBeatService).
#include <cstdint>
#include <functional>

class MISTaskObj {
public:
    int64_t taskId = 0;         // unique within the service
    int64_t taskFrequence = 0;  // runs on every |taskFrequence|-th tick; 0: only on tick 0
    std::function<void()> taskFun;
    bool isInMainThread = true; // main queue, or the service's own queue

    // Whether the task runs on tick number `tick`.
    bool isDueAtTick(int64_t tick) const;
};
