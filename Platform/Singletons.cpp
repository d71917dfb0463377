#include "Platform/Singletons.h"

#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {
struct Registry {
    std::recursive_mutex mutex;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> instances; // in creation order
    std::vector<std::function<void()>> hooks;
    std::function<void(std::type_index)> creationObserver;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

std::shared_ptr<void> Singletons::find(std::type_index type) {
    auto& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    for (auto& [t, p] : r.instances)
        if (t == type) return p;
    return nullptr;
}

std::shared_ptr<void> Singletons::store(std::type_index type, std::shared_ptr<void> instance) {
    auto& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    for (auto& [t, p] : r.instances)
        if (t == type) return p;
    r.instances.emplace_back(type, instance);
    return instance;
}

void Singletons::replace(std::type_index type, std::shared_ptr<void> instance) {
    auto& r = registry();
    std::shared_ptr<void> previous; // released after the lock
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        for (auto& [t, p] : r.instances)
            if (t == type) {
                previous = std::exchange(p, std::move(instance));
                return;
            }
        r.instances.emplace_back(type, std::move(instance));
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
        observer = r.creationObserver;
    }
    if (observer) observer(type);
}

void Singletons::resetAll() {
    auto& r = registry();
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> instances;
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        r.creationObserver = nullptr;
        instances.swap(r.instances);
        hooks = r.hooks;
    }
    // Newest first: later singletons may use earlier ones while they go.
    while (!instances.empty()) instances.pop_back();
    for (auto& h : hooks) h();
}

} // namespace platform
