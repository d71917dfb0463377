#include "Platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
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
    std::vector<std::shared_ptr<Entry>> entries;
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
    impl_->entries.push_back(std::move(e));
}

void NotificationCenter::removeObserver(Owner owner) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto& v = impl_->entries;
    for (auto& e : v)
        if (e->owner == owner) e->alive = false; // a post already running skips it
    v.erase(std::remove_if(v.begin(), v.end(), [](const auto& e) { return !e->alive; }), v.end());
}

void NotificationCenter::removeObserver(Owner owner, std::string_view name) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto& v = impl_->entries;
    for (auto& e : v)
        if (e->owner == owner && e->name == name) e->alive = false;
    v.erase(std::remove_if(v.begin(), v.end(), [](const auto& e) { return !e->alive; }), v.end());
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
            if (e->name.empty() || e->name == note.name) matching.push_back(e);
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
    }
}

} // namespace platform
