#pragma once
// Key-value observation stand-in: a value whose setter tells every observer the
// old and the new value. Observers register with an owner token and are removed
// with it, also from inside a notification.
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// A smart pointer: its members are reached through -> and it tests as a condition.
template <class T>
concept ObservablePointer = requires(const T& v) {
    typename T::element_type;
    v.operator->();
    static_cast<bool>(v);
};

template <class T>
class Observable {
public:
    using Owner = const void*;
    using Handler = std::function<void(const T& oldValue, const T& newValue)>;

    Observable() = default;
    explicit Observable(T initial) : value_(std::move(initial)) {}
    // Copies carry the value only; observers belong to the original.
    Observable(const Observable& other) : value_(other.value_) {}
    Observable& operator=(const Observable& other) {
        set(other.value_);
        return *this;
    }

    const T& get() const { return value_; }
    operator const T&() const { return value_; }

    // An observed pointer reads like the pointer itself: members through ->, tested as
    // a condition, dereferenced, compared with a pointer or nullptr.
    const T& operator->() const
        requires ObservablePointer<T>
    {
        return value_;
    }
    auto& operator*() const
        requires ObservablePointer<T>
    {
        return *value_;
    }
    explicit operator bool() const
        requires ObservablePointer<T>
    {
        return static_cast<bool>(value_);
    }
    friend bool operator==(const Observable& a, const T& b)
        requires ObservablePointer<T>
    {
        return a.value_ == b;
    }

    // Notifies on every set, even when the value did not change (as KVO does).
    void set(T value) {
        T old = std::move(value_);
        value_ = std::move(value);
        auto observers = observers_; // an observer may add or remove observers
        for (auto& o : observers)
            if (o->alive) o->handler(old, value_);
    }
    Observable& operator=(T value) {
        set(std::move(value));
        return *this;
    }
    // Writes the value without telling the observers, as code that assigns the
    // instance variable directly instead of calling the setter.
    void setSilently(T value) { value_ = std::move(value); }

    void addObserver(Owner owner, Handler handler) {
        observers_.push_back(std::make_shared<Entry>(Entry{owner, std::move(handler), true}));
    }
    void removeObserver(Owner owner) {
        for (auto& o : observers_)
            if (o->owner == owner) o->alive = false;
        std::erase_if(observers_, [](const auto& o) { return !o->alive; });
    }
    size_t observerCount() const { return observers_.size(); }

private:
    struct Entry {
        Owner owner;
        Handler handler;
        bool alive;
    };
    T value_{};
    std::vector<std::shared_ptr<Entry>> observers_;
};

} // namespace platform
