/*
 * Keeps one shared instance per type key in a process-wide list ordered by creation. The templates
 * in the header look a key up with find(), build the object outside the lock and offer it to
 * store(), which decides the winner; created() then tells the observer. resetAll() empties the
 * list and runs the hooks, which stay registered for later resets.
 */
#include "Platform/Singletons.h"

#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {
struct SingletonEntry {
    Singletons::Key key;
    std::type_index type; // for the creation observer only
    std::shared_ptr<void> instance;
};
struct Registry {
    std::recursive_mutex mutex;
    std::vector<SingletonEntry> instances; // in creation order
    std::vector<std::function<void()>> hooks;
    std::function<void(std::type_index)> creationObserver;
};
// Built on first use, so it is ready even for a caller that runs during static initialisation.
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

std::shared_ptr<void> Singletons::find(Key key) {
    auto& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    for (auto& e : r.instances)
        if (e.key == key) return e.instance;
    return nullptr;
}

std::shared_ptr<void> Singletons::store(Key key, std::type_index type, std::shared_ptr<void> instance) {
    auto& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    // Another thread may have stored its instance since find() returned null. get() compares the
    // returned pointer with its own to learn whether it won.
    for (auto& e : r.instances)
        if (e.key == key) return e.instance;
    r.instances.push_back(SingletonEntry{key, type, instance});
    return instance;
}

void Singletons::replace(Key key, std::type_index type, std::shared_ptr<void> instance) {
    auto& r = registry();
    std::shared_ptr<void> previous; // released after the lock
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        for (auto& e : r.instances)
            if (e.key == key) {
                // The entry keeps its place, so the newcomer is dropped in its predecessor's turn
                // at a reset.
                previous = std::exchange(e.instance, std::move(instance));
                return;
            }
        r.instances.push_back(SingletonEntry{key, type, std::move(instance)});
    }
}

void Singletons::addResetHook(std::function<void()> hook) {
    auto& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.hooks.push_back(std::move(hook));
}

void Singletons::setCreationObserver(std::function<void(std::type_index)> observer) {
    auto& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.creationObserver = std::move(observer);
}

void Singletons::created(std::type_index type) {
    std::function<void(std::type_index)> observer;
    {
        auto& r = registry();
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        // Copied out so that the observer runs without the lock.
        observer = r.creationObserver;
    }
    if (observer) observer(type);
}

void Singletons::resetAll() {
    auto& r = registry();
    std::vector<SingletonEntry> instances;
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        r.creationObserver = nullptr;
        // The registry is already empty while the old instances go, so anything their destructors
        // store belongs to the next round.
        instances.swap(r.instances);
        hooks = r.hooks;
    }
    // Newest first: later singletons may use earlier ones while they go.
    while (!instances.empty()) instances.pop_back();
    for (auto& h : hooks) h();
}

} // namespace platform
