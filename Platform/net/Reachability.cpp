/*
 * Keeps one process-wide network status and an on/off switch, and tells running monitors when the
 * status changes. Monitors hold no status of their own; they read and change one shared State
 * under its mutex. A change copies what has to be called while locked, unlocks, then calls it or
 * posts it to the main loop, so the callbacks can enter this code again. Switching the network off
 * runs the loss handlers first and then takes the same path as a plain status change.
 */
#include "Platform/net/Reachability.h"

#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace platform::net {
namespace {

struct State {
    std::mutex mutex;
    NetworkStatus status = NetworkStatus::ReachableViaWiFi;
    bool networkOff = false;
    // Weak, so a running notifier does not keep its monitor alive.
    std::vector<std::weak_ptr<Reachability>> notifying; // monitors whose notifier runs
    // What each transport drops when the network goes; they outlive a reset of the app's
    // state with the transports that registered them.
    std::map<uint64_t, std::function<void()>> lossHandlers;
    // Starts at 1 and is left alone by a reset, so 0 matches no handler.
    uint64_t nextLossHandler = 1;
};

bool runs(const State& s, const Reachability* monitor) {
    return std::any_of(s.notifying.begin(), s.notifying.end(),
                       [monitor](const std::weak_ptr<Reachability>& w) { return w.lock().get() == monitor; });
}

State& state() {
    // Never freed, so the pointer captured by the reset hook stays valid; the static initializer
    // registers that hook once.
    static State* s = [] {
        auto* created = new State;
        Singletons::addResetHook([created] {
            std::lock_guard<std::mutex> lock(created->mutex);
            created->status = NetworkStatus::ReachableViaWiFi;
            created->networkOff = false;
            created->notifying.clear();
        });
        return created;
    }();
    return *s;
}

} // namespace

std::shared_ptr<Reachability> Reachability::make(std::optional<std::string> hostName) {
    state(); // registers the reset hook before any change
    return std::shared_ptr<Reachability>(new Reachability(std::move(hostName)));
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() { return make(std::nullopt); }

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName) {
    return make(hostName);
}

Reachability::~Reachability() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The last owner is gone when the destructor runs, so this monitor's own entry already counts
    // as expired.
    std::erase_if(s.notifying, [](const std::weak_ptr<Reachability>& w) { return w.expired(); });
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.status;
}

bool Reachability::startNotifier() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (runs(s, this)) return false;
    s.notifying.push_back(weak_from_this());
    return true;
}

void Reachability::stopNotifier() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::erase_if(s.notifying, [this](const std::weak_ptr<Reachability>& w) {
        auto r = w.lock();
        return !r || r.get() == this;
    });
}

bool Reachability::isNotifierRunning() const {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return runs(s, this);
}

void Reachability::setSimulatedStatus(NetworkStatus status) {
    auto& s = state();
    std::vector<std::weak_ptr<Reachability>> targets;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.status == status) return;
        s.status = status;
        targets = s.notifying;
    }
    // Each change posts its own task, but the status is read on delivery: NotReachable and then
    // ReachableViaWiFi before the main loop runs gives two notifications, both finding
    // ReachableViaWiFi.
    for (auto& weak : targets) {
        RunLoop::main().post([weak] {
            auto monitor = weak.lock();
            // A notifier stopped after the change but before this task gets nothing.
            if (!monitor || !monitor->isNotifierRunning()) return;
            NotificationCenter::defaultCenter().postNotificationName(kReachabilityChangedNotification, monitor);
        });
    }
}

void Reachability::setNetworkOn(bool on) {
    auto& s = state();
    // Copied so the handlers run unlocked: one may release the last reference to its socket, whose
    // destructor takes this mutex in removeNetworkLossHandler. A handler removed after the copy
    // still runs this once.
    std::vector<std::function<void()>> drops;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.networkOff == !on) return;
        s.networkOff = !on;
        if (!on)
            for (const auto& [token, drop] : s.lossHandlers) drops.push_back(drop);
    }
    // The connections go before anyone hears of the change, as when the radio goes.
    for (const auto& drop : drops) drop();
    // The earlier status is not remembered: ReachableViaWWAN, then off and on, ends as
    // ReachableViaWiFi.
    setSimulatedStatus(on ? NetworkStatus::ReachableViaWiFi : NetworkStatus::NotReachable);
}

bool Reachability::isNetworkOff() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.networkOff;
}

uint64_t Reachability::addNetworkLossHandler(std::function<void()> drop) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const uint64_t token = s.nextLossHandler++;
    s.lossHandlers.emplace(token, std::move(drop));
    return token;
}

void Reachability::removeNetworkLossHandler(uint64_t token) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lossHandlers.erase(token);
}

NetworkStatus Reachability::simulatedStatus() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.status;
}

} // namespace platform::net
