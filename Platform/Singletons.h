#pragma once
// Every singleton of the system registers here, so one call (the test fixture's)
// drops them all and the next use creates a fresh one.
#include <functional>
#include <memory>
#include <typeindex>

namespace platform {

class Singletons {
public:
    // Returns the instance of T, creating it with `make` on first use.
    template <class T, class Make>
    static std::shared_ptr<T> get(Make&& make) {
        if (auto found = find(typeid(T))) return std::static_pointer_cast<T>(found);
        std::shared_ptr<T> made = make();
        std::shared_ptr<void> stored = store(typeid(T), made);
        if (stored.get() == static_cast<void*>(made.get())) created(typeid(T));
        return std::static_pointer_cast<T>(stored);
    }

    // The instance of T if it exists, without creating it.
    template <class T>
    static std::shared_ptr<T> existing() {
        return std::static_pointer_cast<T>(find(typeid(T)));
    }

    // Puts `instance` in place of the instance of T, created or not (a test's stand-in
    // for a collaborator); later uses of T get it until the next resetAll().
    template <class T>
    static void set(std::shared_ptr<T> instance) {
        replace(typeid(T), std::move(instance));
    }

    // A hook run by resetAll() after the instances are dropped (state that is not an
    // instance: the run loop, the notification centre, the UI layer's state).
    static void addResetHook(std::function<void()> hook);

    // Called with the type of each instance that get() creates, once it is stored, on
    // the creating thread (a test records the order in which the app brings up its
    // services). One observer at a time; resetAll() removes it.
    static void setCreationObserver(std::function<void(std::type_index)> observer);

    // Drops every instance, newest first, then runs the reset hooks.
    static void resetAll();

private:
    static std::shared_ptr<void> find(std::type_index type);
    // Keeps the first instance stored for a type (a racing creator's copy is dropped).
    static std::shared_ptr<void> store(std::type_index type, std::shared_ptr<void> instance);
    static void replace(std::type_index type, std::shared_ptr<void> instance);
    static void created(std::type_index type);
};

} // namespace platform
