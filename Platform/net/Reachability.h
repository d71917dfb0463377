#pragma once
// Network reachability stand-in. There is no radio to watch on this platform:
// the status is one process-wide simulated value, reachable over Wi-Fi unless a
// test (or the app's driver) says otherwise. A monitor whose notifier is running
// posts kReachabilityChangedNotification (object: the monitor) on the main loop
// whenever the status changes.
//
// The status alone is what the app reads of the network (tests set it to see how the
// app decides). The network switch (setNetworkOn: the console's "network off", the
// MIS_NETWORK environment) also takes the connections away, as losing the network does
// on the device: the transports (TCPSocket, HTTPEngine) register what drops their open
// connections, which runs when the switch goes off, and they refuse new connections
// while it stays off.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::net {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& hostName);

    NetworkStatus currentReachabilityStatus() const;
    bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }
    // The host this monitor watches; empty for the general internet connection.
    const std::optional<std::string>& hostName() const { return hostName_; }

    // Notifications follow status changes made after this call; false when already running.
    bool startNotifier();
    void stopNotifier();
    bool isNotifierRunning() const;

    // The simulated status of the device's network (thread-safe). Back to
    // ReachableViaWiFi when the app state is reset.
    static void setSimulatedStatus(NetworkStatus status);
    static NetworkStatus simulatedStatus();

    // The network switch (thread-safe): off drops the transports' connections, then sets
    // the status NotReachable; on sets ReachableViaWiFi. On again when the app state is
    // reset.
    static void setNetworkOn(bool on);
    // Whether the switch is off: the transports make no connection.
    static bool isNetworkOff();

    // `drop` runs, on the thread that switches the network off, each time it goes off,
    // until removed by the token it returns. It must not call back into this class's
    // registration.
    static uint64_t addNetworkLossHandler(std::function<void()> drop);
    static void removeNetworkLossHandler(uint64_t token);

    ~Reachability();

private:
    explicit Reachability(std::optional<std::string> hostName) : hostName_(std::move(hostName)) {}
    static std::shared_ptr<Reachability> make(std::optional<std::string> hostName);

    std::optional<std::string> hostName_;
};

} // namespace platform::net
