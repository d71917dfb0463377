#pragma once
// Class-level access to one reachability monitor of the internet connection,
// created on first use. Changes are announced by the platform's
// kReachabilityChangedNotification on the main loop once startNotifier() ran.
#include <optional>
#include <string>

class MISNetworkMonitor {
public:
    // 0 when the internet is not reachable, another value when it is.
    static int currentNetworkStatus();
    static bool isReachable();
    // Starts delivery of the change notification on the main loop (called once at launch).
    static void startNotifier();
    static void stopNotifier();
    // Replaces the shared monitor by one for `hostName` (the general internet
    // connection for nullopt); takes effect once per run of the app.
    static void monitorHostName(const std::optional<std::string>& hostName);
};
