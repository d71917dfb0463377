/*
 * Acts as the application object and as the system that drives it. Each life cycle step tells the
 * delegate first and then posts the matching notification; launch() and enterForeground() both
 * finish through becomeActive(). Opening a URL only records it, after checking its form and its
 * scheme. Push registration is likewise just noted, and the deliver methods pass tokens, errors,
 * messages and incoming URLs on to the delegate.
 */
#include "Platform/ui/UIApplication.h"

#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIWindow.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace platform::ui {

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
    return Singletons::get<UIApplication>([] { return std::make_shared<UIApplication>(); });
}

namespace {
// One flag for the whole process, not per application object; atomic so that threads may read and
// set it without a lock.
std::atomic<bool> applicationRecordsExit{false};
} // namespace

void UIApplication::setRecordsExit(bool records) { applicationRecordsExit = records; }

void UIApplication::exitProcess(int status) {
    exitStatus_ = status;
    // With recording on this call returns, so the code after an exit does run.
    if (applicationRecordsExit) return;
    // At once: no destructors of objects other threads may still use; what was printed
    // is flushed first.
    std::fflush(nullptr);
    std::_Exit(status);
}

// Hidden windows are filtered out at each call but stay registered, so one that is shown again
// comes back at its old place in the order.
std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    std::vector<std::shared_ptr<UIWindow>> out;
    for (auto& w : windows_)
        if (!w->isHidden()) out.push_back(w);
    return out;
}

void UIApplication::addWindowInternal(const std::shared_ptr<UIWindow>& w) {
    // Null and windows already listed are ignored, so a window appears once and keeps its first
    // position.
    if (w && std::find(windows_.begin(), windows_.end(), w) == windows_.end()) windows_.push_back(w);
}

void UIApplication::setKeyWindowInternal(const std::shared_ptr<UIWindow>& w) {
    // The key window is held weakly, so this registration is what keeps it alive. Passing null
    // registers nothing and leaves no key window.
    addWindowInternal(w);
    keyWindow_ = w;
}

namespace {
std::string urlSchemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string s = url.substr(0, colon);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
} // namespace

bool UIApplication::isWellFormedURL(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    // The scheme must start with a letter and go on with letters, digits, "+", "-" or ".":
    // "itms-apps:" passes, "1a:" does not.
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    static const std::string allowed = "-._~:/?#[]@!$&'()*+,;=";
    for (size_t i = colon + 1; i < url.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (c == '%') {
            // Both hex digits must lie inside the text: "a:%41" passes, "a:%4" fails because the
            // second digit would be past the end.
            if (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(url[i + 2])))
                return false;
            // Skips the two digits; the loop's own step then moves past the last one.
            i += 2;
            continue;
        }
        if (c >= 0x80 || (!std::isalnum(c) && allowed.find(char(c)) == std::string::npos)) return false;
    }
    return true;
}

bool UIApplication::canOpenURL(const std::string& url) const {
    return isWellFormedURL(url) && openable_.count(urlSchemeOf(url)) != 0;
}

bool UIApplication::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    opened_.push_back(url);
    return true;
}

void UIApplication::setCanOpenScheme(const std::string& scheme, bool canOpen) {
    std::string s = scheme;
    // Stored in lower case to match what urlSchemeOf() returns.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (canOpen)
        openable_.insert(s);
    else
        openable_.erase(s);
}

void UIApplication::registerUserNotificationSettings(unsigned types) {
    // Stored before the callback, so the delegate already reads the new types from the
    // application.
    notificationTypes_ = types;
    // The local copy keeps the delegate alive during the call, even if it replaces itself through
    // setDelegate().
    if (auto d = delegate_) d->didRegisterUserNotificationSettings(*this, types);
}

// Only counted. The answer comes separately, through deliverDeviceToken() or
// deliverRegistrationError().
void UIApplication::registerForRemoteNotifications() { ++pushRegistrations_; }

void UIApplication::registerForRemoteNotificationTypes(unsigned types) {
    notificationTypes_ = types;
    ++pushRegistrations_;
}

bool UIApplication::launch(const std::shared_ptr<UIApplicationDelegate>& delegate, const LaunchOptions& options) {
    delegate_ = delegate;
    // The delegate sees Inactive while it handles the launch; Active comes only in becomeActive().
    state_ = UIApplicationState::Inactive;
    // Without a delegate the launch counts as successful. An answer of false is returned to the
    // caller but does not stop the steps below.
    bool ok = delegate_ ? delegate_->didFinishLaunchingWithOptions(*this, options) : true;
    NotificationCenter::defaultCenter().postNotificationName(UIApplicationDidFinishLaunchingNotification);
    becomeActive();
    return ok;
}

void UIApplication::becomeActive() {
    state_ = UIApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    NotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::enterBackground() {
    // A second call in the background sends nothing.
    if (state_ == UIApplicationState::Background) return;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    NotificationCenter::defaultCenter().postNotificationName(UIApplicationWillResignActiveNotification);
    // Changed between the two pairs of messages: handlers of "will resign active" still see the
    // earlier state, those of "did enter background" see Background.
    state_ = UIApplicationState::Background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    NotificationCenter::defaultCenter().postNotificationName(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::enterForeground() {
    if (state_ != UIApplicationState::Background) return;
    // On the way back the state passes through Inactive, which is what handlers of "will enter
    // foreground" see, before becomeActive() sets Active.
    state_ = UIApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    NotificationCenter::defaultCenter().postNotificationName(UIApplicationWillEnterForegroundNotification);
    becomeActive();
}

// Only announces the end: the state stays as it is and the process goes on. Ending it is the work
// of exitProcess().
void UIApplication::terminate() {
    if (delegate_) delegate_->applicationWillTerminate(*this);
    NotificationCenter::defaultCenter().postNotificationName(UIApplicationWillTerminateNotification);
}

// Goes out as a notification alone; the delegate has no method for it.
void UIApplication::receiveMemoryWarning() {
    NotificationCenter::defaultCenter().postNotificationName(UIApplicationDidReceiveMemoryWarningNotification);
}

bool UIApplication::deliverOpenURL(const std::string& url, const std::string& sourceApplication) {
    if (!delegate_) return false;
    // Any answer settles it, false included; only nullopt passes the URL on to handleOpenURL, and
    // nullopt from both gives false.
    if (auto r = delegate_->openURL(*this, url, sourceApplication, std::any{})) return *r;
    if (auto r = delegate_->handleOpenURL(*this, url)) return *r;
    return false;
}

void UIApplication::deliverDeviceToken(const std::string& token) {
    // With no delegate set the token is dropped, not kept for one set later.
    if (delegate_) delegate_->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void UIApplication::deliverRegistrationError(const std::string& error) {
    if (delegate_) delegate_->didFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void UIApplication::deliverRemoteNotification(const std::map<std::string, std::any>& userInfo) {
    if (delegate_) delegate_->didReceiveRemoteNotification(*this, userInfo);
}

} // namespace platform::ui
