#include "Platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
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
    // The order of registration, which is the order of delivery.
    uint64_t order = 0;
    std::atomic<bool> alive{true};
};

// The observers of one name, in the order of registration. Removed entries stay (marked
// dead) until they are more than half, so that owners that come and go in numbers (a
// chat's bubbles) cost each removal only its own entries.
struct Observers {
    std::vector<std::shared_ptr<Entry>> entries;
    size_t dead = 0;

    void compactIfMostlyDead() {
        if (dead <= 64 || dead * 2 <= entries.size()) return;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return !e->alive; }),
                      entries.end());
        dead = 0;
    }
    void appendLive(std::vector<std::shared_ptr<Entry>>& out) const {
        for (const auto& e : entries)
            if (e->alive) out.push_back(e);
    }
};
} // namespace

struct NotificationCenter::Impl {
    mutable std::mutex mutex;
    // By interned name, so that a post looks only at the observers of its name and of
    // every name (the empty one).
    std::unordered_map<const std::string*, Observers> byName;
    std::unordered_multimap<NotificationCenter::Owner, std::shared_ptr<Entry>> byOwner;
    // Every name ever observed; few and kept for the life of the center.
    std::unordered_set<std::string> names;
    uint64_t nextOrder = 0;

    const std::string* intern(std::string_view name) { return &*names.emplace(name).first; }
    const std::string* find(std::string_view name) const {
        auto it = names.find(std::string(name));
        return it == names.end() ? nullptr : &*it;
    }
    void kill(Entry& e) {
        e.alive = false; // a post already running skips it
        auto& list = byName[e.name];
        ++list.dead;
        list.compactIfMostlyDead();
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
    e->order = impl_->nextOrder++;
    impl_->byOwner.emplace(owner, e);
    impl_->byName[e->name].entries.push_back(std::move(e));
}

void NotificationCenter::removeObserver(Owner owner) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto [first, last] = impl_->byOwner.equal_range(owner);
    if (first == last) return;
    for (auto it = first; it != last; ++it) impl_->kill(*it->second);
    impl_->byOwner.erase(first, last);
}

void NotificationCenter::removeObserver(Owner owner, std::string_view name) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto [it, last] = impl_->byOwner.equal_range(owner);
    while (it != last) {
        if (*it->second->name == name) {
            impl_->kill(*it->second);
            it = impl_->byOwner.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::postNotificationName(std::string_view name, std::any object,
                                              std::map<std::string, std::any> userInfo) {
    post(Notification{std::string(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& note) {
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        auto appendLive = [&](const std::string* name) {
            if (!name) return;
            if (auto it = impl_->byName.find(name); it != impl_->byName.end()) it->second.appendLive(matching);
        };
        appendLive(note.name.empty() ? nullptr : impl_->find(note.name));
        const auto named = static_cast<std::ptrdiff_t>(matching.size());
        appendLive(impl_->find(""));
        // Each list is in registration order; together they are delivered in it too.
        std::inplace_merge(matching.begin(), matching.begin() + named, matching.end(),
                           [](const auto& a, const auto& b) { return a->order < b->order; });
    }
    for (auto& e : matching)
        if (e->alive) e->handler(note);
}

size_t NotificationCenter::observerCount(std::string_view name) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const std::string* interned = impl_->find(name);
    if (!interned) return 0;
    auto it = impl_->byName.find(interned);
    if (it == impl_->byName.end()) return 0;
    const auto& entries = it->second.entries;
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e->alive.load(); }));
}

void NotificationCenter::reset() {
    std::vector<std::shared_ptr<Entry>> old;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        for (auto& [name, list] : impl_->byName)
            for (auto& e : list.entries) {
                e->alive = false;
                old.push_back(std::move(e));
            }
        impl_->byName.clear();
        impl_->byOwner.clear();
    }
}

} // namespace platform
