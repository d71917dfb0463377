/*
 * Writes each start and event to the shared call log, then keeps it in a mutex-guarded state
 * obtained through Singletons. The readers return copies of that state.
 */
#include "Platform/sdk/Analytics.h"

#include "Platform/Singletons.h"
#include "Platform/sdk/CallLog.h"

#include <memory>
#include <mutex>

namespace platform::sdk {
namespace {
struct State {
    std::mutex mutex;
    std::optional<std::string> appKey;
    std::vector<std::string> events;
};
std::shared_ptr<State> state() {
    return Singletons::get<State>([] { return std::make_shared<State>(); });
}
} // namespace

void Analytics::startWithAppkey(const std::string& appKey) {
    // Logged before this state's mutex is taken, so the log's own mutex is never locked inside it
    // here.
    CallLog::record("Analytics.startWithAppkey " + appKey);
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    // A later start replaces the key; events already kept stay.
    s->appKey = appKey;
}

void Analytics::event(const std::string& eventId) {
    CallLog::record("Analytics.event " + eventId);
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    // Events are kept even when no key has been set, and repeats are kept too.
    s->events.push_back(eventId);
}

std::optional<std::string> Analytics::appKey() {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->appKey;
}

std::vector<std::string> Analytics::events() {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->events;
}

} // namespace platform::sdk
