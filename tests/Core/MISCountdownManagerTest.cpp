/*
 * Checks countdowns that are kept by id and report their remaining seconds to a block. Registering
 * an id stores the block and calls it at once with the current value; starting it reports the
 * maximum, and then each second reports one less until zero. The count belongs to the id and not
 * to the block, so a later registration takes over a running count. Time moves only through the
 * fixture's advance(), so the exact sequence of values can be compared.
 */
#include "support/AppFixture.h"

#include "Core/MISCountdownManager.h"
#include "Core/MISCountdownTask.h"
#include "Platform/RunLoop.h"

#include <vector>

namespace {
using Values = std::vector<int64_t>;

// A refresh block that appends every value it is given.
std::function<void(int64_t)> recorder(Values& into) {
    // The block holds a reference, so the vector must still exist whenever the block is called.
    return [&into](int64_t v) { into.push_back(v); };
}

// Both ends are included: from 60 to 0 gives 61 values.
Values countDown(int64_t from, int64_t to) {
    Values v;
    for (int64_t i = from; i >= to; --i) v.push_back(i);
    return v;
}
} // namespace

class MISCountdownManagerTest : public testsupport::AppFixture {
protected:
    std::shared_ptr<MISCountdownManager> manager = MISCountdownManager::manager();
    // at() throws for an id that is not registered, so ask only for known ones.
    std::shared_ptr<MISCountdownTask> task(uint64_t id) { return manager->registerTaskInfo().at(id); }
};

TEST_F(MISCountdownManagerTest, AFullRunCountsFromTheMaximumToZeroAndThenRestsWithoutATimer) {
    Values seen;
    manager->registerTaskWithID(1000, 60, recorder(seen));
    EXPECT_EQ(seen, Values{0}); // registered, not started
    manager->startTaskWithID(1000);
    // After 59.5 seconds 59 ticks have passed, and 60 - 59 leaves 1. The remaining half second
    // brings the tick to zero.
    advance(59.5);
    EXPECT_EQ(seen.back(), 1);
    EXPECT_TRUE(task(1000)->isRunning());
    advance(0.5);
    Values expected{0};
    for (int64_t v : countDown(60, 0)) expected.push_back(v);
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(task(1000)->isRunning());
    EXPECT_EQ(task(1000)->timer, nullptr);
    advance(5);
    EXPECT_EQ(seen.size(), expected.size()); // no tick after the end
}

TEST_F(MISCountdownManagerTest, ANewScreenRegisteringTheSameIdTakesOverTheRunningCount) {
    Values first, second;
    manager->registerTaskWithID(1000, 60, recorder(first));
    manager->startTaskWithID(1000);
    advance(10);
    // The second block is told 50 straight away, so a new screen need not wait up to a second for
    // its first value.
    manager->registerTaskWithID(1000, 5, recorder(second)); // the maximum of a known id stays
    EXPECT_EQ(second, Values{50});
    advance(3);
    EXPECT_EQ(second, (Values{50, 49, 48, 47}));
    EXPECT_EQ(first.back(), 50); // the old block hears nothing more
    EXPECT_EQ(task(1000)->maxSeconds, 60);
}

TEST_F(MISCountdownManagerTest, StartingARunningCountNeitherResetsItNorAddsATimer) {
    Values seen;
    manager->registerTaskWithID(7, 10, recorder(seen));
    manager->startTaskWithID(7);
    advance(4);
    const auto timer = task(7)->timer;
    manager->startTaskWithID(7);
    // The same timer object shows that the second start made no new one; a second timer would also
    // count twice in each second.
    EXPECT_EQ(task(7)->timer, timer);
    advance(1);
    EXPECT_EQ(seen, (Values{0, 10, 9, 8, 7, 6, 5})); // one value per second, not two
}

TEST_F(MISCountdownManagerTest, AStoppedCountIsSilentlyZeroAndRestartsFromTheMaximum) {
    Values seen;
    manager->registerTaskWithID(1000, 60, recorder(seen));
    manager->startTaskWithID(1000);
    advance(30);
    manager->stopTaskWithID(1000);
    // The number of calls is noted after the stop, so the check below covers later ticks. The last
    // value seen stays 30 although the remainder is now 0.
    const size_t calls = seen.size();
    EXPECT_EQ(task(1000)->remainSeconds, 0);
    EXPECT_FALSE(task(1000)->isRunning());
    advance(10);
    EXPECT_EQ(seen.size(), calls); // stopping calls nothing and nothing ticks

    // The next view to register sees an idle count, not a frozen 30.
    Values next;
    manager->registerTaskWithID(1000, 60, recorder(next));
    EXPECT_EQ(next, (Values{0}));
    manager->startTaskWithID(1000);
    EXPECT_EQ(next.back(), 60);
    advance(1);
    EXPECT_EQ(next.back(), 59);
    EXPECT_EQ(seen.size(), calls); // the block that was replaced hears nothing more
}

TEST_F(MISCountdownManagerTest, AMaximumBelowOneEndsAtOnceWithZero) {
    for (int64_t max : {0, -5}) {
        Values seen;
        // Gives each round an id of its own, 100 and 105, so the second one does not inherit the
        // first one's maximum.
        const uint64_t id = static_cast<uint64_t>(100 - max);
        manager->registerTaskWithID(id, max, recorder(seen));
        manager->startTaskWithID(id);
        // One zero comes from registering and one from starting.
        EXPECT_EQ(seen, (Values{0, 0})) << max;
        EXPECT_FALSE(task(id)->isRunning()) << max;
        advance(3);
        EXPECT_EQ(seen.size(), 2u) << max; // no timer ticks on below zero
        EXPECT_EQ(task(id)->remainSeconds, 0) << max;
    }
}

TEST_F(MISCountdownManagerTest, CountdownsOfDifferentIdsRunOnTheirOwn) {
    Values a, b;
    manager->registerTaskWithID(1, 3, recorder(a));
    manager->registerTaskWithID(2, 5, recorder(b));
    manager->startTaskWithID(1);
    // The second count starts a second later, so at its stop it has had two ticks, 4 and 3, while
    // the first has just reached 0.
    advance(1);
    manager->startTaskWithID(2);
    advance(2);
    manager->stopTaskWithID(2);
    advance(4);
    EXPECT_EQ(a, (Values{0, 3, 2, 1, 0}));
    EXPECT_EQ(b, (Values{0, 5, 4, 3}));
}

TEST_F(MISCountdownManagerTest, UnknownIdsAndEmptyBlocksChangeNothing) {
    manager->startTaskWithID(42);
    manager->stopTaskWithID(42);
    // An empty block registers nothing under a new id, so the map stays empty.
    manager->registerTaskWithID(42, 60, nullptr);
    EXPECT_TRUE(manager->registerTaskInfo().empty());

    Values seen;
    manager->registerTaskWithID(43, 60, recorder(seen));
    manager->registerTaskWithID(43, 60, nullptr); // keeps the block it has
    manager->startTaskWithID(43);
    EXPECT_EQ(seen, (Values{0, 60}));
}

TEST_F(MISCountdownManagerTest, ABlockMayReplaceItselfWhileItRuns) {
    Values replacement;
    manager->registerTaskWithID(5, 3, [&](int64_t v) {
        // The replacement happens inside the call of the block being replaced. The new block gets
        // 2 at once from registering, then 1 and 0 from the ticks.
        if (v == 2) manager->registerTaskWithID(5, 3, recorder(replacement));
    });
    manager->startTaskWithID(5);
    advance(3);
    EXPECT_EQ(replacement, (Values{2, 1, 0}));
}

TEST_F(MISCountdownManagerTest, TheCountGoesOnWhileTheUserScrolls) {
    Values seen;
    manager->registerTaskWithID(1000, 60, recorder(seen));
    manager->startTaskWithID(1000);
    // A timer scheduled for the default mode alone would stand still here, and the values would
    // end at 60.
    platform::RunLoop::main().setMode(platform::RunLoopMode::Tracking); // a finger drags a list
    advance(3);
    // The main run loop is shared, so its mode is put back before the test ends.
    platform::RunLoop::main().setMode(platform::RunLoopMode::Default);
    EXPECT_EQ(seen, (Values{0, 60, 59, 58, 57}));
}
