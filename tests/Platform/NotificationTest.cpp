#include "support/AppFixture.h"

#include "Platform/NotificationCenter.h"
#include "Platform/Observable.h"
#include "Platform/Singletons.h"

#include <string>
#include <vector>

using namespace platform;
using testsupport::AppFixture;

class NotificationTest : public AppFixture {};

TEST_F(NotificationTest, PostReachesObserversOfThatNameWithTheObject) {
    auto& nc = NotificationCenter::defaultCenter();
    int owner = 0;
    std::vector<std::string> got;
    nc.addObserver(&owner, "A", [&](const Notification& n) { got.push_back(n.name + ":" + std::any_cast<std::string>(n.object)); });
    nc.addObserver(&owner, "B", [&](const Notification& n) { got.push_back(n.name); });
    nc.postNotificationName("A", std::string("x"));
    nc.postNotificationName("C");
    EXPECT_EQ(got, (std::vector<std::string>{"A:x"}));
}

TEST_F(NotificationTest, RemovalDuringAPostStopsLaterObserversOfThatOwner) {
    auto& nc = NotificationCenter::defaultCenter();
    int first = 0, second = 0;
    int calls = 0;
    nc.addObserver(&first, "N", [&](const Notification&) {
        ++calls;
        nc.removeObserver(&second);
    });
    nc.addObserver(&second, "N", [&](const Notification&) { ++calls; });
    nc.postNotificationName("N");
    EXPECT_EQ(calls, 1);
    nc.removeObserver(&first);
    nc.postNotificationName("N");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(nc.observerCount("N"), 0u);
}

TEST_F(NotificationTest, RemoveByOwnerAndNameKeepsTheOwnersOtherNames) {
    auto& nc = NotificationCenter::defaultCenter();
    int owner = 0, a = 0, b = 0;
    nc.addObserver(&owner, "A", [&](const Notification&) { ++a; });
    nc.addObserver(&owner, "B", [&](const Notification&) { ++b; });
    nc.removeObserver(&owner, "A");
    nc.postNotificationName("A");
    nc.postNotificationName("B");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

// Observers of every name (the empty one) and of the posted name hear it in the order
// they were registered, however many came and went before.
TEST_F(NotificationTest, ObserversOfTheNameAndOfEveryNameHearInRegistrationOrder) {
    auto& nc = NotificationCenter::defaultCenter();
    std::vector<int> owners(300);
    std::vector<std::string> got;
    auto record = [&](std::string tag) { return [&got, tag](const Notification&) { got.push_back(tag); }; };
    nc.addObserver(&owners[0], "N", record("n1"));
    nc.addObserver(&owners[1], "", record("all1"));
    // Many that come and go under the name, as a chat's bubbles do.
    for (size_t i = 10; i < 300; ++i) nc.addObserver(&owners[i], "N", record("gone"));
    nc.addObserver(&owners[2], "N", record("n2"));
    nc.addObserver(&owners[3], "", record("all2"));
    nc.addObserver(&owners[4], "M", record("m"));
    for (size_t i = 10; i < 300; ++i) nc.removeObserver(&owners[i]);
    nc.addObserver(&owners[5], "N", record("n3"));

    nc.postNotificationName("N");
    EXPECT_EQ(got, (std::vector<std::string>{"n1", "all1", "n2", "all2", "n3"}));
    EXPECT_EQ(nc.observerCount("N"), 3u);
    got.clear();
    nc.postNotificationName("never observed");
    EXPECT_EQ(got, (std::vector<std::string>{"all1", "all2"}));
}

// Thousands of owners, each under two names, removed in a scattered order, whole or one
// name at a time: every removal finds exactly that owner's registrations, and everyone
// else still hears, however the owners' registrations were laid out and moved.
TEST_F(NotificationTest, RemovalAmongThousandsOfOwnersTakesOnlyThatOwnersRegistrations) {
    auto& nc = NotificationCenter::defaultCenter();
    constexpr size_t kOwners = 5000;
    std::vector<int> owners(kOwners);
    std::vector<int> heardA(kOwners), heardB(kOwners);
    for (size_t i = 0; i < kOwners; ++i) {
        nc.addObserver(&owners[i], "A", [&heardA, i](const Notification&) { ++heardA[i]; });
        nc.addObserver(&owners[i], "B", [&heardB, i](const Notification&) { ++heardB[i]; });
    }
    // Every third owner goes whole; of every fifth of the rest only "A" goes. Taken from
    // the back and the front in turn, so that removals fall all over the table.
    std::vector<size_t> order;
    for (size_t lo = 0, hi = kOwners; lo < hi;) {
        order.push_back(--hi);
        if (lo < hi) order.push_back(lo++);
    }
    for (size_t i : order) {
        if (i % 3 == 0) nc.removeObserver(&owners[i]);
        else if (i % 5 == 0) nc.removeObserver(&owners[i], "A");
    }
    // Removing again, or an owner never seen, changes nothing.
    nc.removeObserver(&owners[0]);
    int stranger = 0;
    nc.removeObserver(&stranger);

    nc.postNotificationName("A");
    nc.postNotificationName("B");
    size_t wantA = 0, wantB = 0;
    for (size_t i = 0; i < kOwners; ++i) {
        const bool gone = i % 3 == 0;
        const bool hearsA = !gone && i % 5 != 0;
        wantA += hearsA;
        wantB += !gone;
        ASSERT_EQ(heardA[i], hearsA ? 1 : 0) << "owner " << i;
        ASSERT_EQ(heardB[i], gone ? 0 : 1) << "owner " << i;
    }
    EXPECT_EQ(nc.observerCount("A"), wantA);
    EXPECT_EQ(nc.observerCount("B"), wantB);

    // The owners left can all still be found and removed.
    for (size_t i = 0; i < kOwners; ++i) nc.removeObserver(&owners[i]);
    EXPECT_EQ(nc.observerCount("A"), 0u);
    EXPECT_EQ(nc.observerCount("B"), 0u);
}

TEST_F(NotificationTest, ObservableTellsOldAndNewOnEverySet) {
    Observable<int> badge(3);
    int owner = 0;
    std::vector<std::pair<int, int>> seen;
    badge.addObserver(&owner, [&](const int& o, const int& n) { seen.emplace_back(o, n); });
    badge = 5;
    badge.set(5);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 5}, {5, 5}}));
    badge.removeObserver(&owner);
    badge = 7;
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(badge.get(), 7);
}

TEST_F(NotificationTest, ObserverRemovedInsideANotificationIsNotCalledAgain) {
    Observable<std::string> name;
    int a = 0, b = 0;
    int ownerA = 0, ownerB = 0;
    name.addObserver(&ownerA, [&](const std::string&, const std::string&) {
        ++a;
        name.removeObserver(&ownerB);
    });
    name.addObserver(&ownerB, [&](const std::string&, const std::string&) { ++b; });
    name = "x";
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

namespace {
struct Counter {
    static int created;
    Counter() { ++created; }
};
int Counter::created = 0;
} // namespace

TEST_F(NotificationTest, SingletonsAreCreatedOnceAndFreshAfterReset) {
    Counter::created = 0;
    auto make = [] { return std::make_shared<Counter>(); };
    auto a = Singletons::get<Counter>(make);
    auto b = Singletons::get<Counter>(make);
    EXPECT_EQ(a, b);
    EXPECT_EQ(Counter::created, 1);
    Singletons::resetAll();
    EXPECT_EQ(Singletons::existing<Counter>(), nullptr);
    auto c = Singletons::get<Counter>(make);
    EXPECT_NE(a, c);
    EXPECT_EQ(Counter::created, 2);
}

TEST_F(NotificationTest, SetSingletonStandsInUntilTheNextReset) {
    Counter::created = 0;
    auto make = [] { return std::make_shared<Counter>(); };
    auto original = Singletons::get<Counter>(make);
    auto standIn = std::make_shared<Counter>();
    Singletons::set<Counter>(standIn);
    EXPECT_EQ(Singletons::get<Counter>(make), standIn);
    EXPECT_EQ(Counter::created, 2); // the stand-in only; get() made nothing new

    // Installed before the first use, it is used instead of creating one.
    Singletons::resetAll();
    auto early = std::make_shared<Counter>();
    Singletons::set<Counter>(early);
    EXPECT_EQ(Singletons::get<Counter>(make), early);
    Singletons::resetAll();
    EXPECT_EQ(Singletons::existing<Counter>(), nullptr);
}
