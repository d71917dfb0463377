#include "Platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {
struct Entry {
    NotificationCenter::Owner owner;
    // Interned: owners come and go in numbers under a few names (a chat's bubbles).
    const std::string* name;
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
    std::unordered_multimap<NotificationCenter::Owner, std::shared_ptr<Entry>> byOwner;
    // Every name ever observed; few and kept for the life of the center.
    std::unordered_set<std::string> names;
    size_t dead = 0;

    const std::string* intern(std::string_view name) { return &*names.emplace(name).first; }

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
    e->handler = std::move(handler);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    e->name = impl_->intern(name);
    impl_->byOwner.emplace(owner, e);
    impl_->entries.push_back(std::move(e));
}

void NotificationCenter::removeObserver(Owner owner) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto [first, last] = impl_->byOwner.equal_range(owner);
    if (first == last) return;
    for (auto it = first; it != last; ++it) {
        it->second->alive = false; // a post already running skips it
        ++impl_->dead;
    }
    impl_->byOwner.erase(first, last);
    impl_->compactIfMostlyDead();
}

void NotificationCenter::removeObserver(Owner owner, std::string_view name) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto [it, last] = impl_->byOwner.equal_range(owner);
    while (it != last) {
        if (*it->second->name == name) {
            it->second->alive = false;
            ++impl_->dead;
            it = impl_->byOwner.erase(it);
        } else {
            ++it;
        }
    }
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
            if (e->alive && (e->name->empty() || *e->name == note.name)) matching.push_back(e);
    }
    for (auto& e : matching)
        if (e->alive) e->handler(note);
}

size_t NotificationCenter::observerCount(std::string_view name) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return std::count_if(impl_->entries.begin(), impl_->entries.end(),
                         [&](const auto& e) { return e->alive && *e->name == name; });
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
