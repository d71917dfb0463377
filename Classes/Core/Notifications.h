#pragma once
// What the handlers and models that live on notifications share: the decoded reply a
// notification carries, posting on the default center, and observing a table of names
// with member functions.
#include "Platform/NotificationCenter.h"

#include <any>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

namespace Notifications {

// The decoded reply a notification carries, or nullptr for any other object.
template <class T>
std::shared_ptr<T> replyOf(const platform::Notification& notification) {
    if (const auto* reply = std::any_cast<std::shared_ptr<T>>(&notification.object)) return *reply;
    return nullptr;
}

inline void post(std::string_view name, std::any object = {}) {
    platform::NotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
}

template <class Owner>
using Observation = std::pair<std::string_view, void (Owner::*)(const platform::Notification&)>;

// Observes each name with its member function on the default center, the object being
// the owner token its destructor removes. The object is held weakly: a notification
// that comes after it is gone does nothing.
template <class Owner>
void observe(const std::shared_ptr<Owner>& owner, std::initializer_list<Observation<Owner>> observations) {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<Owner> weak = owner;
    for (const auto& [name, action] : observations)
        center.addObserver(owner.get(), name, [weak, action = action](const platform::Notification& n) {
            if (auto self = weak.lock()) ((*self).*action)(n);
        });
}

} // namespace Notifications
