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

class MISProtocol;

namespace Notifications {

// The decoded reply a notification carries, or nullptr for any other object.
template <class T>
std::shared_ptr<T> replyOf(const platform::Notification& notification) {
    if (const auto* reply = std::any_cast<std::shared_ptr<T>>(&notification.object)) return *reply;
    return nullptr;
}

// Whether a MISNotifyRequestLost names `request`: a loss is announced with the body as
// asked, which its asker recognises by the pointer it kept (never a null one).
template <class Request>
bool isLossOf(const platform::Notification& notification, const std::shared_ptr<Request>& request) {
    const auto* lost = std::any_cast<std::shared_ptr<MISProtocol>>(&notification.object);
    return request && lost && *lost == request;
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
