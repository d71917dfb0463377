#pragma once
// The application: its delegate, windows and key window, the icon badge, URL opening
// (recorded; which schemes can open is settable), push registration (recorded), and the
// operating system's side of the life cycle, which the app's entry and tests drive:
// launch, background and foreground, incoming URLs, device tokens, remote notifications.
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class UIWindow;
class UIApplication;

enum class UIApplicationState { Active, Inactive, Background };

enum UIUserNotificationType : unsigned {
    UIUserNotificationTypeNone = 0,
    UIUserNotificationTypeBadge = 1 << 0,
    UIUserNotificationTypeSound = 1 << 1,
    UIUserNotificationTypeAlert = 1 << 2,
};

using LaunchOptions = std::map<std::string, std::any>;
inline constexpr const char* UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char* UIApplicationLaunchOptionsSourceApplicationKey =
    "UIApplicationLaunchOptionsSourceApplicationKey";
inline constexpr const char* UIApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    // The app's main window (the window property of the platform's delegate).
    std::shared_ptr<UIWindow> window;

    virtual bool didFinishLaunchingWithOptions(UIApplication&, const LaunchOptions&) { return true; }
    virtual void applicationDidBecomeActive(UIApplication&) {}
    virtual void applicationWillResignActive(UIApplication&) {}
    virtual void applicationDidEnterBackground(UIApplication&) {}
    virtual void applicationWillEnterForeground(UIApplication&) {}
    virtual void applicationWillTerminate(UIApplication&) {}
    // nullopt: not implemented (the older handleOpenURL is asked instead).
    virtual std::optional<bool> openURL(UIApplication&, const std::string& url, const std::string& sourceApplication,
                                        const std::any& annotation) {
        (void)url, (void)sourceApplication, (void)annotation;
        return std::nullopt;
    }
    virtual std::optional<bool> handleOpenURL(UIApplication&, const std::string&) { return std::nullopt; }
    virtual void didRegisterUserNotificationSettings(UIApplication&, unsigned) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::string&) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const std::string&) {}
    virtual void didReceiveRemoteNotification(UIApplication&, const std::map<std::string, std::any>&) {}
};

class UIApplication {
public:
    static std::shared_ptr<UIApplication> sharedApplication();

    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(const std::shared_ptr<UIApplicationDelegate>& d) { delegate_ = d; }
    std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }
    // Visible windows, oldest first.
    std::vector<std::shared_ptr<UIWindow>> windows() const;

    int64_t applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int64_t n) { badge_ = n < 0 ? 0 : n; }
    UIApplicationState applicationState() const { return state_; }

    // Opens a URL: recorded and true when it is a well-formed URL whose scheme can open.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    const std::vector<std::string>& openedURLs() const { return opened_; }
    // Schemes that open by default: http, https, tel, sms, mailto, itms-apps.
    void setCanOpenScheme(const std::string& scheme, bool canOpen);
    // A URL as the platform's URL class accepts it: a scheme, then only URL characters
    // (no spaces, quotes, angle brackets, braces, non-ASCII; "%" followed by two hex digits).
    static bool isWellFormedURL(const std::string& url);

    void registerUserNotificationSettings(unsigned types);
    unsigned registeredUserNotificationTypes() const { return notificationTypes_; }
    void registerForRemoteNotifications();
    void registerForRemoteNotificationTypes(unsigned types); // the pre-iOS 8 call
    int remoteNotificationRegistrationCount() const { return pushRegistrations_; }
    void unregisterForRemoteNotifications() { pushRegistrations_ = 0; }

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool on) { networkActivity_ = on; }

    // Ends the app at once with the exit status, as the C library's exit does on the phone.
    // Where the process must go on (tests) the status is only recorded: the fixture turns
    // that on with setRecordsExit.
    void exitProcess(int status);
    const std::optional<int>& exitStatus() const { return exitStatus_; }
    static void setRecordsExit(bool records);

    // ---- The operating system's side ----
    // Sets the delegate, runs didFinishLaunchingWithOptions, posts the did-finish-launching
    // notification, then becomes active.
    bool launch(const std::shared_ptr<UIApplicationDelegate>& delegate, const LaunchOptions& options = {});
    void enterBackground();  // will resign active, did enter background (+ notifications)
    void enterForeground();  // will enter foreground, did become active (+ notifications)
    void terminate();
    // The system is short of memory: posts the memory-warning notification.
    void receiveMemoryWarning();
    // An incoming URL from another app; the delegate's answer (false when it has none).
    bool deliverOpenURL(const std::string& url, const std::string& sourceApplication);
    void deliverDeviceToken(const std::string& token);
    void deliverRegistrationError(const std::string& error);
    void deliverRemoteNotification(const std::map<std::string, std::any>& userInfo);

    // Internal to the layer.
    void addWindowInternal(const std::shared_ptr<UIWindow>& w);
    void setKeyWindowInternal(const std::shared_ptr<UIWindow>& w);

private:
    void becomeActive();

    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<UIWindow>> windows_;
    std::weak_ptr<UIWindow> keyWindow_;
    int64_t badge_ = 0;
    UIApplicationState state_ = UIApplicationState::Inactive;
    std::vector<std::string> opened_;
    std::set<std::string> openable_{"http", "https", "tel", "sms", "mailto", "itms-apps"};
    unsigned notificationTypes_ = 0;
    int pushRegistrations_ = 0;
    bool statusBarHidden_ = false;
    bool networkActivity_ = false;
    std::optional<int> exitStatus_;
};

} // namespace platform::ui
