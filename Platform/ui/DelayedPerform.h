#pragma once
// Delayed calls bound to an owner (the platform's performSelector:afterDelay: and
// cancelPreviousPerformRequestsWithTarget:): a one-shot timer on the stand-in clock;
// a delay of 0 means the next turn of the main loop, never at once. A call whose owner
// is gone by then is skipped.
#include <functional>
#include <memory>

namespace platform::ui {

class DelayedPerform {
public:
    static void performAfter(const std::weak_ptr<void>& owner, double seconds, std::function<void()> fn);
    // Drops every call of the owner that has not run yet.
    static void cancelPerforms(const void* owner);
};

} // namespace platform::ui
