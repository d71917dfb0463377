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
        else
            std::invoke(method, s.get());
    };
}

template <class T, class M>
auto weakAction(T* self, M method) {
    return weakAction(std::static_pointer_cast<T>(self->shared_from_this()), method);
}

} // namespace platform::ui
