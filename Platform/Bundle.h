#pragma once
// The app bundle's information and the device description; settable in tests.
#include <string>
#include <string_view>

namespace platform {

// Posted (on the thread that moved the phone) when the proximity sensor's state changes
// while monitoring is on.
inline constexpr std::string_view UIDeviceProximityStateDidChangeNotification =
    "UIDeviceProximityStateDidChangeNotification";

class Bundle {
public:
    // "CFBundleShortVersionString", "CFBundleDisplayName", "CFBundleVersion", ...;
    // the empty text when absent.
    static std::string infoValue(const std::string& key);
    static bool hasInfoValue(const std::string& key);
    static void setInfoValue(const std::string& key, const std::string& value);
    static void removeInfoValue(const std::string& key);
    // Folder of bundled resources (pictures, sounds): $MIS_RESOURCES, else the bundle the
    // build makes (Resources/ of the build folder: the source tree's Resources/ with the
    // artwork drawn by tools/artwork).
    static std::string resourcePath();
    static void setResourcePath(const std::string& path);
    // Back to the defaults (test fixture).
    static void reset();
};

class Device {
public:
    static std::string systemName();    // "iOS"
    static std::string systemVersion(); // "9.3"
    static std::string model();         // "iPhone"
    static void setSystemVersion(const std::string& v);
    static void setModel(const std::string& m);
    // The device's time zone (an IANA name; at first the host's) and locale (at first
    // "zh_CN"): date formatters and calendars work in them unless told otherwise.
    static std::string timeZone();
    static void setTimeZone(const std::string& name);
    static std::string localeIdentifier();
    static void setLocaleIdentifier(const std::string& identifier);
    // The proximity sensor: off until turned on; it reads near only while on.
    static bool isProximityMonitoringEnabled();
    static void setProximityMonitoringEnabled(bool enabled);
    static bool proximityState();
    // Tests and the stand-in: something comes near the sensor (the phone at the ear) or leaves it.
    static void setProximityNear(bool near);
    // The device has a camera (the image picker's camera source); yes until set.
    static bool isCameraAvailable();
    static void setCameraAvailable(bool available);
    static void reset();
};

} // namespace platform
