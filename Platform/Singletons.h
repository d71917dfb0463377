#pragma once
// Every singleton of the system registers here, so one call (the test fixture's)
// drops them all and the next use creates a fresh one.
//
// Instances are found by the address of a variable that exists once per type, not
// by std::type_info: clang gives the type_info of a type in an unnamed namespace a
// name that compares equal to that of a same-named type in another file's unnamed
// namespace, so two files' private `State` structs would share one instance. The
// variable of such a type has internal linkage and so an address of its own.
#include <functional>
#include <memory>
#include <typeindex>

namespace platform {

class Singletons {
public:
    // Identifies one type for the registry.
    using Key = const void*;

    // Returns the instance of T, creating it with `make` on first use.
    template <class T, class Make>
    static std::shared_ptr<T> get(Make&& make) {
        if (auto found = find(key<T>())) return std::static_pointer_cast<T>(found);
        std::shared_ptr<T> made = make();
        std::shared_ptr<void> stored = store(key<T>(), typeid(T), made);
        if (stored.get() == static_cast<void*>(made.get())) created(typeid(T));
        return std::static_pointer_cast<T>(stored);
    }

    // The instance of T if it exists, without creating it.
    template <class T>
    static std::shared_ptr<T> existing() {
        return std::static_pointer_cast<T>(find(key<T>()));
    }

    // Puts `instance` in place of the instance of T, created or not (a test's stand-in
    // for a collaborator); later uses of T get it until the next resetAll().
    template <class T>
    static void set(std::shared_ptr<T> instance) {
        replace(key<T>(), typeid(T), std::move(instance));
    }

    // The registry's key of T: distinct for distinct types, the same in every file
    // for one type with external linkage.
    template <class T>
    static Key key() {
        return &keyOf<T>;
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
    // Writable, so that no linker folds two types' variables into one address.
    template <class T>
    static inline char keyOf = 0;

    static std::shared_ptr<void> find(Key key);
    // Keeps the first instance stored for a type (a racing creator's copy is dropped).
    static std::shared_ptr<void> store(Key key, std::type_index type, std::shared_ptr<void> instance);
    static void replace(Key key, std::type_index type, std::shared_ptr<void> instance);
    static void created(std::type_index type);
};

} // namespace platform
