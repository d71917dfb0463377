/*
 * Occupies the global queue by giving it as many blocking tasks as it has workers, each counting
 * itself in and then waiting for release(). The tasks share ownership of the State, so one that
 * starts after the object is gone still finds released set and ends at once.
 */
#include "support/GlobalQueueHold.h"

#include "Platform/DispatchQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

struct GlobalQueueHold::State {
    std::mutex mutex;
    // Serves both waits: the constructor's for busy, the workers' for released.
    std::condition_variable changed;
    // As wide as the global queue's pool.
    const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
    // Not lowered on release, so holding() stays true afterwards.
    unsigned busy = 0;
    bool released = false;
};

GlobalQueueHold::GlobalQueueHold() : state_(std::make_shared<State>()) {
    // Tasks are taken in order: one queued after these starts only once they let go.
    for (unsigned i = 0; i < state_->workers; ++i)
        platform::DispatchQueue::global()->async([state = state_] {
            std::unique_lock<std::mutex> lock(state->mutex);
            ++state->busy;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
        });
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state_->busy == state_->workers; });
}

GlobalQueueHold::~GlobalQueueHold() { release(); }

bool GlobalQueueHold::holding() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->busy == state_->workers;
}

void GlobalQueueHold::release() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
}

} // namespace testsupport
