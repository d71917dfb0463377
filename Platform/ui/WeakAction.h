#pragma once
// Binds an action to a screen through a weak pointer, so no control, item, timer or
// notification keeps the screen alive: weakAction(this, &Screen::goBack). The member
// may take the arguments the caller passes (a sender, a recogniser) or none.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform::ui {

template <class T, class M>
auto weakAction(const std::shared_ptr<T>& self, M method) {
    std::weak_ptr<T> weak = self;
    return [weak, method](auto&&... args) {
        auto s = weak.lock();
        if (!s) return;
        if constexpr (std::is_invocable_v<M, T*, decltype(args)...>)
            std::invoke(method, s.get(), std::forward<decltype(args)>(args)...);
        else if constexpr (std::is_invocable_v<M, T*>)
            std::invoke(method, s.get());
        // Other argument lists leave the body empty, so a caller that only asks whether
        // the action takes them (as std::function's overloads do) gets an answer, not an error.
    };
}

template <class T, class M>
auto weakAction(T* self, M method) {
    return weakAction(std::static_pointer_cast<T>(self->shared_from_this()), method);
}

} // namespace platform::ui
