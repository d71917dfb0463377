/*
 * Keeps the app's information values, the resource folder and a simulated device in process-wide
 * state, all guarded by one mutex. The public methods take the lock, then reach the state through
 * helpers that return references to function-local statics, and getters hand out copies. Setters
 * change the state until reset puts the defaults back. Only a change of the proximity state is
 * announced, through the notification center and after the lock is released.
 */
#include "Platform/Bundle.h"
#include "Platform/NotificationCenter.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#ifndef MIS_RESOURCE_DIR
// Last fallback for resourcePath; a build can define its own folder, and the default is relative
// to the working directory.
#define MIS_RESOURCE_DIR "Resources"
#endif

namespace platform {
namespace {
// Guards everything returned by info(), resources() and device(). Those helpers don't lock, so
// callers must already hold it, and since it isn't recursive, no public method may call another
// one while holding it.
std::mutex g_mutex;

std::map<std::string, std::string> defaultInfo() {
    return {
        {"CFBundleShortVersionString", "3.2.0"},
        {"CFBundleVersion", "320"},
        {"CFBundleDisplayName", "教师版"},
        {"CFBundleIdentifier", "com.mis.teacher"},
    };
}
std::map<std::string, std::string>& info() {
    static std::map<std::string, std::string> values = defaultInfo();
    return values;
}
std::string& resources() {
    static std::string path;
    return path;
}
// ICU hands over ownership of the detected zone, hence the unique_ptr. An empty id or ICU's
// "Etc/Unknown" becomes "UTC", so the result is always a usable zone name.
std::string hostTimeZone() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (zone) zone->getID(id);
    std::string name;
    id.toUTF8String(name);
    return name.empty() || name == "Etc/Unknown" ? "UTC" : name;
}

// The member initializers are the device's defaults, and building a new object is how reset
// restores them. The time zone is detected again each time one is built.
struct DeviceInfo {
    std::string systemVersion = "9.3";
    std::string model = "iPhone";
    std::string timeZone = hostTimeZone();
    std::string localeIdentifier = "zh_CN";
    bool proximityMonitoring = false;
    bool near = false;
    bool cameraAvailable = true;
};
DeviceInfo& device() {
    static DeviceInfo d;
    return d;
}
} // namespace

std::string Bundle::infoValue(const std::string& key) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = info().find(key);
    // An absent key and a key set to the empty text both give the empty text; hasInfoValue tells
    // them apart.
    return it == info().end() ? std::string() : it->second;
}

bool Bundle::hasInfoValue(const std::string& key) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return info().count(key) != 0;
}

void Bundle::setInfoValue(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(g_mutex);
    info()[key] = value;
}

void Bundle::removeInfoValue(const std::string& key) {
    std::lock_guard<std::mutex> lock(g_mutex);
    info().erase(key);
}

std::string Bundle::resourcePath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A folder set by setResourcePath wins, then a non-empty MIS_RESOURCES, then the built-in
    // folder. Setting the empty path therefore brings the environment variable back into play.
    if (!resources().empty()) return resources();
    if (const char* env = std::getenv("MIS_RESOURCES"); env && *env) return env;
    return MIS_RESOURCE_DIR;
}

void Bundle::setResourcePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    resources() = path;
}

void Bundle::reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    info() = defaultInfo();
    resources().clear();
}

std::string Device::systemName() { return "iOS"; }
std::string Device::systemVersion() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return device().systemVersion;
}
std::string Device::model() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return device().model;
}
void Device::setSystemVersion(const std::string& v) {
    std::lock_guard<std::mutex> lock(g_mutex);
    device().systemVersion = v;
}
void Device::setModel(const std::string& m) {
    std::lock_guard<std::mutex> lock(g_mutex);
    device().model = m;
}
std::string Device::timeZone() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return device().timeZone;
}
void Device::setTimeZone(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    device().timeZone = name;
}
std::string Device::localeIdentifier() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return device().localeIdentifier;
}
void Device::setLocaleIdentifier(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(g_mutex);
    device().localeIdentifier = identifier;
}
bool Device::isProximityMonitoringEnabled() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return device().proximityMonitoring;
}

void Device::setProximityMonitoringEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(g_mutex);
    device().proximityMonitoring = enabled;
}

bool Device::proximityState() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The near flag is kept even while monitoring is off, but reads as false then. Turning
    // monitoring on can thus make this true at once, without a notification.
    return device().proximityMonitoring && device().near;
}

void Device::setProximityNear(bool near) {
    bool changed;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Compared before the new value is stored. With monitoring on, going from far to near
        // counts as a change and a second near does not; with monitoring off, nothing does.
        changed = device().near != near && device().proximityMonitoring;
        device().near = near;
    }
    // Posted outside the lock, because an observer that calls proximityState would otherwise block
    // on the mutex this thread still holds.
    if (changed) NotificationCenter::defaultCenter().postNotificationName(UIDeviceProximityStateDidChangeNotification);
}

bool Device::isCameraAvailable() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return device().cameraAvailable;
}

void Device::setCameraAvailable(bool available) {
    std::lock_guard<std::mutex> lock(g_mutex);
    device().cameraAvailable = available;
}

void Device::reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    device() = DeviceInfo{};
}

} // namespace platform
