#include "Platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {
struct Entry {
    NotificationCenter::Owner owner;
    std::string name;
    NotificationCenter::Handler handler;
    std::atomic<bool> alive{true};
};
} // namespace

struct NotificationCenter::Impl {
    mutable std::mutex mutex;
    // In the order of registration, which is the order of delivery; removed entries
    // stay (marked dead) until they are more than half, so that owners that come and go
    // in numbers (a chat's bubbles) cost each removal only its own entries.
    std::vector<std::shared_ptr<Entry>> entries;
    std::unordered_map<NotificationCenter::Owner, std::vector<std::shared_ptr<Entry>>> byOwner;
    size_t dead = 0;

    void compactIfMostlyDead() {
        if (dead <= 64 || dead * 2 <= entries.size()) return;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return !e->alive; }),
                      entries.end());
        dead = 0;
    }
};

NotificationCenter::NotificationCenter() : impl_(std::make_unique<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(Owner owner, std::string_view name, Handler handler) {
    auto e = std::make_shared<Entry>();
    e->owner = owner;
    e->name = std::string(name);
    e->handler = std::move(handler);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->byOwner[owner].push_back(e);
    impl_->entries.push_back(std::move(e));
}

void NotificationCenter::removeObserver(Owner owner) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->byOwner.find(owner);
    if (it == impl_->byOwner.end()) return;
    for (auto& e : it->second) e->alive = false; // a post already running skips it
    impl_->dead += it->second.size();
    impl_->byOwner.erase(it);
    impl_->compactIfMostlyDead();
}

void NotificationCenter::removeObserver(Owner owner, std::string_view name) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->byOwner.find(owner);
    if (it == impl_->byOwner.end()) return;
    auto& own = it->second;
    for (auto& e : own)
        if (e->name == name) {
            e->alive = false;
            ++impl_->dead;
        }
    own.erase(std::remove_if(own.begin(), own.end(), [](const auto& e) { return !e->alive; }), own.end());
    if (own.empty()) impl_->byOwner.erase(it);
    impl_->compactIfMostlyDead();
}

void NotificationCenter::postNotificationName(std::string_view name, std::any object,
                                              std::map<std::string, std::any> userInfo) {
    post(Notification{std::string(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& note) {
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        for (auto& e : impl_->entries)
            if (e->alive && (e->name.empty() || e->name == note.name)) matching.push_back(e);
    }
    for (auto& e : matching)
        if (e->alive) e->handler(note);
}

size_t NotificationCenter::observerCount(std::string_view name) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return std::count_if(impl_->entries.begin(), impl_->entries.end(),
                         [&](const auto& e) { return e->alive && e->name == name; });
}

void NotificationCenter::reset() {
    std::vector<std::shared_ptr<Entry>> old;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        for (auto& e : impl_->entries) e->alive = false;
        old.swap(impl_->entries);
        impl_->byOwner.clear();
        impl_->dead = 0;
    }
}

} // namespace platform
