/*
 * Fakes the device's network state through Reachability and checks the two ways MISNetworkMonitor
 * reports it: the status asked for directly, and the change notification. The fixture's observer
 * records each notification in two parallel vectors. Delivery waits for the main loop, so a test
 * changes the status, calls drain() and only then looks at what was recorded.
 */
#include "support/AppFixture.h"

#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/net/Reachability.h"
#include "Protocol/MISNetworkMonitor.h"

#include <thread>

using platform::net::NetworkStatus;
using platform::net::Reachability;

class MISNetworkMonitorTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        platform::NotificationCenter::defaultCenter().addObserver(
            this, platform::kReachabilityChangedNotification, [this](const platform::Notification& n) {
                EXPECT_TRUE(platform::isMainThread());
                // The cast needs exactly this shared_ptr type; an object posted as anything else
                // throws std::bad_any_cast.
                auto monitor = std::any_cast<std::shared_ptr<Reachability>>(n.object);
                // The status is asked of the monitor at delivery, so tests that expect an entry
                // drain after each change.
                seen.push_back(monitor->currentReachabilityStatus());
                seenHosts.push_back(monitor->hostName().value_or("(internet)"));
            });
    }
    std::vector<NetworkStatus> seen;
    // The host each notifying monitor watches.
    std::vector<std::string> seenHosts;
};

TEST_F(MISNetworkMonitorTest, TheAppStartsReachable) {
    EXPECT_TRUE(MISNetworkMonitor::isReachable());
    EXPECT_NE(MISNetworkMonitor::currentNetworkStatus(), 0);
}

TEST_F(MISNetworkMonitorTest, NoNetworkGivesStatusZero) {
    // No drain is needed in this test: a direct query sees the simulated status at once.
    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
    EXPECT_EQ(MISNetworkMonitor::currentNetworkStatus(), 0);
    EXPECT_FALSE(MISNetworkMonitor::isReachable());
    Reachability::setSimulatedStatus(NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(MISNetworkMonitor::currentNetworkStatus(), 2);
    EXPECT_TRUE(MISNetworkMonitor::isReachable());
}

TEST_F(MISNetworkMonitorTest, ChangesAreAnnouncedOnTheMainLoopOnceTheNotifierRuns) {
    // The app starts reachable, so this is a real change, and an empty record shows that the
    // notifier is off.
    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
    drain();
    EXPECT_TRUE(seen.empty()); // notifier not started yet

    MISNetworkMonitor::startNotifier();
    Reachability::setSimulatedStatus(NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(seen.empty()); // delivered on a later turn of the main loop, not inside the change
    drain();
    EXPECT_EQ(seen, std::vector<NetworkStatus>{NetworkStatus::ReachableViaWiFi});

    Reachability::setSimulatedStatus(NetworkStatus::ReachableViaWiFi); // no change, no notification
    drain();
    EXPECT_EQ(seen.size(), 1u);

    MISNetworkMonitor::stopNotifier();
    // Differs from the WiFi status before it, so the count staying at 1 is due to the stop, not to
    // an unchanged status.
    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
    drain();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(MISNetworkMonitorTest, ChangeFromAnotherThreadArrivesOnTheMainLoop) {
    MISNetworkMonitor::startNotifier();
    // Joining first ensures the change has been made before drain() runs.
    std::thread([] { Reachability::setSimulatedStatus(NetworkStatus::NotReachable); }).join();
    drain();
    EXPECT_EQ(seen, std::vector<NetworkStatus>{NetworkStatus::NotReachable});
}

TEST_F(MISNetworkMonitorTest, HostMonitorReplacesTheSharedOneOnlyOnce) {
    MISNetworkMonitor::startNotifier();
    MISNetworkMonitor::monitorHostName(std::string("im.example"));
    MISNetworkMonitor::monitorHostName(std::nullopt); // ignored
    MISNetworkMonitor::startNotifier();
    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
    drain();
    // The host's monitor notifies; the replaced one no longer does.
    EXPECT_EQ(seenHosts, std::vector<std::string>{"im.example"});
    EXPECT_FALSE(MISNetworkMonitor::isReachable());
}

TEST_F(MISNetworkMonitorTest, WithoutAHostTheReplacementWatchesTheInternetConnection) {
    // A missing host still uses up the single replacement, so the name given next has no effect.
    MISNetworkMonitor::monitorHostName(std::nullopt);
    MISNetworkMonitor::monitorHostName(std::string("im.example")); // ignored
    MISNetworkMonitor::startNotifier();
    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
    drain();
    EXPECT_EQ(seenHosts, std::vector<std::string>{"(internet)"});
}

TEST_F(MISNetworkMonitorTest, AFreshAppIsReachableAgain) {
    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
    // Nothing sets the status again afterwards, so the reachable result must come from the
    // restart.
    restartApp();
    EXPECT_TRUE(MISNetworkMonitor::isReachable());
}
