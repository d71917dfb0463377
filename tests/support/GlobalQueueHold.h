#pragma once
// Keeps every worker of the global dispatch queue busy from its making until release()
// (or its end), so whatever the code under test hands the queue meanwhile waits its
// turn: work caught in the middle, deterministically.
#include <memory>

namespace testsupport {

class GlobalQueueHold {
public:
    // Returns once every worker is held (or, on a machine too busy to start them,
    // after ten seconds: holding() then says so).
    GlobalQueueHold();
    ~GlobalQueueHold();
    GlobalQueueHold(const GlobalQueueHold&) = delete;
    GlobalQueueHold& operator=(const GlobalQueueHold&) = delete;

    bool holding() const;
    // Lets the workers go; the tasks queued behind them run.
    void release();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace testsupport
