/*
 * Forwards the class-level calls to one shared Reachability object. reach() holds the lock only
 * while it copies the pointer, so the call itself runs unlocked, and the copy keeps that monitor
 * alive if monitorHostName() swaps it meanwhile.
 */
#include "Protocol/MISNetworkMonitor.h"

#include "Platform/Singletons.h"
#include "Platform/net/Reachability.h"

#include <memory>
#include <mutex>

namespace {

// The shared monitor `reach`, one per run of the app.
struct SharedMonitor {
    std::mutex mutex;
    std::shared_ptr<platform::net::Reachability> reach = platform::net::Reachability::reachabilityForInternetConnection();
    // Set by the first monitorHostName() call and not reset; later calls return early, whatever
    // host they name.
    bool replaced = false;
};

std::shared_ptr<SharedMonitor> sharedMonitor() {
    return platform::Singletons::get<SharedMonitor>([] { return std::make_shared<SharedMonitor>(); });
}

std::shared_ptr<platform::net::Reachability> reach() {
    auto s = sharedMonitor();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->reach;
}

} // namespace

int MISNetworkMonitor::currentNetworkStatus() { return static_cast<int>(reach()->currentReachabilityStatus()); }

bool MISNetworkMonitor::isReachable() { return reach()->isReachable(); }

void MISNetworkMonitor::startNotifier() { reach()->startNotifier(); }

void MISNetworkMonitor::stopNotifier() { reach()->stopNotifier(); }

void MISNetworkMonitor::monitorHostName(const std::optional<std::string>& hostName) {
    auto s = sharedMonitor();
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->replaced) return;
    s->replaced = true;
    // The old monitor is stopped before it is let go. A startNotifier() call after the swap
    // reaches the new one.
    s->reach->stopNotifier();
    s->reach = hostName ? platform::net::Reachability::reachabilityWithHostName(*hostName)
                        : platform::net::Reachability::reachabilityForInternetConnection();
}
