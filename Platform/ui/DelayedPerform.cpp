/*
 * Runs functions on main-loop timers and files weak references to the timers under the owner's
 * address, where cancelPerforms finds them. A call checks its owner again before it runs.
 */
#include "Platform/ui/DelayedPerform.h"

#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"

#include <algorithm>
#include <map>
#include <vector>

namespace platform::ui {

namespace {
struct Pending {
    std::map<const void*, std::vector<std::weak_ptr<Timer>>> byOwner;
};
std::shared_ptr<Pending> pending() {
    return Singletons::get<Pending>([] { return std::make_shared<Pending>(); });
}
} // namespace

void DelayedPerform::performAfter(const std::weak_ptr<void>& owner, double seconds, std::function<void()> fn) {
    auto strong = owner.lock();
    // An owner already gone, or an empty function, schedules nothing.
    if (!strong || !fn) return;
    const void* key = strong.get();
    auto timer = RunLoop::main().performAfter(seconds < 0 ? 0 : seconds, [owner, fn = std::move(fn)] {
        if (owner.lock()) fn();
    });
    auto& list = pending()->byOwner[key];
    // Timers that are gone or no longer valid are dropped here, so the list of an owner that
    // schedules often does not keep growing.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& t) { return t.expired() || !t.lock()->isValid(); }),
               list.end());
    list.push_back(timer);
}

void DelayedPerform::cancelPerforms(const void* owner) {
    auto p = pending();
    auto it = p->byOwner.find(owner);
    if (it == p->byOwner.end()) return;
    // A timer that no longer exists is passed over.
    for (auto& t : it->second)
        if (auto timer = t.lock()) timer->invalidate();
    p->byOwner.erase(it);
}

} // namespace platform::ui
