/*
 * Lets parts of the app signal each other by name instead of calling each other directly. A caller
 * registers a handler under a name and an owner pointer; a post carries a name, an object and
 * userInfo as one Notification, which handlers receive by const reference. addObserver returns no
 * token, so the owner pointer is what a later removal goes by.
 */
#pragma once
// NSNotificationCenter stand-in: observers by name with an owner token; posts are
// synchronous on the posting thread; removal by owner, also while a post runs.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct Notification {
    std::string name;
    // Cast back with the exact stored type: a double 0.25 read as float throws std::bad_any_cast,
    // or gives null through the pointer form.
    std::any object;
    // The default comparison takes no string_view, so looking up a key constant needs
    // std::string(key).
    std::map<std::string, std::any> userInfo;
};

// Names of the system notifications the app observes.
inline constexpr std::string_view UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr std::string_view UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr std::string_view UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr std::string_view UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr std::string_view UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr std::string_view UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr std::string_view UIApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
// The text differs from the constant's name, so a literal spelled like the name would not match.
inline constexpr std::string_view kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";
inline constexpr std::string_view UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr std::string_view UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr std::string_view UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr std::string_view UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr std::string_view UIKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
// userInfo keys of the keyboard notifications
inline constexpr std::string_view UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr std::string_view UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr std::string_view UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr std::string_view UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

class NotificationCenter {
public:
    using Owner = const void*;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // An empty `name` observes every notification.
    void addObserver(Owner owner, std::string_view name, Handler handler);
    // An owner is a bare address and keeps nothing alive: a handler that captures its owner must
    // be removed before that owner is destroyed.
    void removeObserver(Owner owner);
    void removeObserver(Owner owner, std::string_view name);

    void postNotificationName(std::string_view name, std::any object = {},
                              std::map<std::string, std::any> userInfo = {});
    void post(const Notification& note);

    // Number of observers registered for a name (tests).
    size_t observerCount(std::string_view name) const;
    // Drops every observer (test fixture).
    void reset();

    struct Impl;
    NotificationCenter();
    // Defined where Impl is complete, since unique_ptr deletes it there. With that member,
    // declaring this also leaves the class neither copyable nor movable.
    ~NotificationCenter();

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
