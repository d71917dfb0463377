#pragma once
// How the layer makes its objects: construct, then the virtual init step (where
// overrides and shared_from_this() work, unlike in a constructor).
#include <memory>
#include <utility>

namespace platform::ui {

template <class T, class... Args>
std::shared_ptr<T> create(Args&&... args) {
    auto p = std::make_shared<T>(std::forward<Args>(args)...);
    p->initialize();
    return p;
}

// An interface pointer to an object owned through a shared_ptr of its view or
// controller base (for delegates and data sources): sharedAs<UITableViewDelegate>(this).
template <class I, class T>
std::shared_ptr<I> sharedAs(T* self) {
    return std::shared_ptr<I>(self->shared_from_this(), static_cast<I*>(self));
}

} // namespace platform::ui
