/*
 * Runs the main run loop on a clock that the tests move by hand, so timers due seconds ahead are
 * checked without waiting. Posted tasks are run by turning the loop with runOnce, and timers by
 * Clock::advance, which fires what falls due on the way. Callbacks record into locals of the test,
 * and fire times are taken relative to testsupport::kStartTime, so expected values read as seconds
 * from the start. The later cases check how long a timer holds its callback, which timers a loop
 * mode holds back, and what a reset drops.
 */
#include "support/AppFixture.h"

#include "Platform/Clock.h"
#include "Platform/RunLoop.h"

#include <string>
#include <vector>

using namespace platform;
using testsupport::AppFixture;

class RunLoopTest : public AppFixture {};

TEST_F(RunLoopTest, PostedTasksRunInOrderOnTheNextTurn) {
    std::vector<int> order;
    RunLoop::main().post([&] { order.push_back(1); });
    RunLoop::main().post([&] {
        order.push_back(2);
        RunLoop::main().post([&] { order.push_back(4); }); // posted during a turn: next turn
    });
    RunLoop::main().post([&] { order.push_back(3); });
    // Posting only queues: nothing has run before the first turn.
    EXPECT_TRUE(order.empty());
    RunLoop::main().runOnce();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    RunLoop::main().runOnce();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RunLoopTest, AdvanceFiresTimersInTimeOrderWithTheClockAtEachFireDate) {
    std::vector<std::pair<std::string, double>> fired;
    auto rec = [&](std::string name) {
        // The name is captured by copy because the parameter is gone once rec returns, long before
        // the timer fires.
        return [&fired, name](Timer&) { fired.emplace_back(name, Clock::now() - testsupport::kStartTime); };
    };
    RunLoop::main().scheduleTimer(3, false, rec("c"));
    RunLoop::main().scheduleTimer(1, false, rec("a"));
    RunLoop::main().scheduleTimer(2, false, rec("b"));
    RunLoop::main().scheduleTimer(2, false, rec("b2")); // same date: scheduling order
    // 2.5 lies past the timers due at 1 and 2 but short of "c" at 3, which needs the further 0.5
    // below.
    Clock::advance(2.5);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(std::string("a"), 1.0));
    EXPECT_EQ(fired[1], std::make_pair(std::string("b"), 2.0));
    EXPECT_EQ(fired[2], std::make_pair(std::string("b2"), 2.0));
    // The clock ends at the full 2.5, not at the last fire date, 2.
    EXPECT_DOUBLE_EQ(Clock::now(), testsupport::kStartTime + 2.5);
    Clock::advance(0.5);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[3].first, "c");
}

TEST_F(RunLoopTest, TimersScheduledDuringAnAdvanceFireWithinIt) {
    std::vector<double> fired;
    RunLoop::main().scheduleTimer(1, false, [&](Timer&) {
        fired.push_back(Clock::now() - testsupport::kStartTime);
        // The delay counts from the outer timer's fire date, 1 + 2 = 3. Counted from the end of
        // the advance it would be 5 + 2 = 7, and the timer would not fire here.
        RunLoop::main().scheduleTimer(2, false, [&](Timer&) { fired.push_back(Clock::now() - testsupport::kStartTime); });
    });
    Clock::advance(5);
    EXPECT_EQ(fired, (std::vector<double>{1, 3}));
}

TEST_F(RunLoopTest, RepeatingTimerFiresOncePerIntervalAcrossALargeAdvance) {
    int count = 0;
    double last = 0;
    auto t = RunLoop::main().scheduleTimer(10, true, [&](Timer&) {
        ++count;
        last = Clock::now() - testsupport::kStartTime;
    });
    Clock::advance(1000);
    // 1000 / 10 = 100 firings, the last at 1000 itself: a timer due exactly where the advance ends
    // still fires.
    EXPECT_EQ(count, 100);
    EXPECT_DOUBLE_EQ(last, 1000);
    EXPECT_TRUE(t->isValid());
    t->invalidate();
    Clock::advance(100);
    EXPECT_EQ(count, 100);
}

TEST_F(RunLoopTest, TimerInvalidatedInsideItsOwnCallbackStops) {
    int count = 0;
    RunLoop::main().scheduleTimer(1, true, [&](Timer& t) {
        // The third firing comes at 3; without the invalidation the advance to 10 would bring the
        // count to 10.
        if (++count == 3) t.invalidate();
    });
    Clock::advance(10);
    EXPECT_EQ(count, 3);
}

TEST_F(RunLoopTest, OneShotTimerIsInvalidAfterFiringAndInvalidatedTimerNeverFires) {
    int a = 0, b = 0;
    auto ta = RunLoop::main().scheduleTimer(1, false, [&](Timer&) { ++a; });
    auto tb = RunLoop::main().scheduleTimer(1, false, [&](Timer&) { ++b; });
    tb->invalidate();
    Clock::advance(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(ta->isValid());
}

namespace {
// Marks its own destruction, to see when a timer lets its callback go.
struct Probe {
    // Belongs to the test and must outlive the probe, whose destructor writes through it.
    bool* destroyed;
    ~Probe() { *destroyed = true; }
};
} // namespace

TEST_F(RunLoopTest, AnInvalidatedTimerLetsItsCallbackGoWithWhatItHolds) {
    // An owner that holds its timer, whose callback holds the owner.
    struct Owner {
        std::shared_ptr<Timer> timer;
    };
    auto owner = std::make_shared<Owner>();
    owner->timer = RunLoop::main().performAfter(5, [owner] { ADD_FAILURE() << "fired after invalidate"; });
    // Watches the owner without keeping it alive.
    std::weak_ptr<Owner> watched = owner;
    owner->timer->invalidate();
    // With this reference gone, only the cycle of owner, timer and callback could keep the owner
    // alive, so its end shows that invalidate broke the cycle.
    owner.reset();
    EXPECT_TRUE(watched.expired()) << "the callback still holds its owner";
    Clock::advance(10);
}

TEST_F(RunLoopTest, AFiredOneShotTimerLetsItsCallbackGoAndARepeatingOneKeepsIt) {
    bool oneShotGone = false, repeatingGone = false;
    int fired = 0;
    // The capture is the probe's only holder, so the flag tells when the callback is destroyed.
    // The probe is built in place with new, as a temporary Probe copied from would set the flag on
    // its own destruction.
    auto oneShot = RunLoop::main().scheduleTimer(
        1, false, [probe = std::shared_ptr<Probe>(new Probe{&oneShotGone}), &fired](Timer&) { ++fired; });
    auto repeating = RunLoop::main().scheduleTimer(
        1, true, [probe = std::shared_ptr<Probe>(new Probe{&repeatingGone}), &fired](Timer&) { ++fired; });
    Clock::advance(2);
    // One firing of the one-shot at 1, and two of the repeating timer at 1 and 2.
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(oneShotGone);
    EXPECT_FALSE(repeatingGone);
    repeating->invalidate();
    EXPECT_TRUE(repeatingGone);
}

TEST_F(RunLoopTest, ACallbackThatInvalidatesItsTimerKeepsWhatItHoldsUntilItReturns) {
    bool gone = false;
    // Starts true so that the test fails if the callback never runs.
    bool goneInside = true;
    auto probe = std::shared_ptr<Probe>(new Probe{&gone});
    RunLoop::main().scheduleTimer(1, true, [probe, &gone, &goneInside](Timer& t) {
        t.invalidate();
        // Read after invalidate but still inside the callback: had the callback been destroyed at
        // once, its captured probe would be gone and this would be true.
        goneInside = gone;
        EXPECT_EQ(probe->destroyed, &gone); // still readable
    });
    // Leaves the timer's callback as the only holder of the probe.
    probe.reset();
    Clock::advance(1);
    EXPECT_FALSE(goneInside);
    EXPECT_TRUE(gone);
}

TEST_F(RunLoopTest, PerformAfterZeroRunsOnTheNextTurnNotAtOnce) {
    bool ran = false;
    RunLoop::main().performAfter(0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    RunLoop::main().runOnce();
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, CommonModesBehaveAsDefault) {
    int n = 0;
    RunLoop::main().scheduleTimer(1, true, [&](Timer&) { ++n; }, RunLoopMode::Common);
    Clock::advance(3);
    EXPECT_EQ(n, 3);
}

TEST_F(RunLoopTest, WhileATouchIsTrackedOnlyTimersOfTheCommonModesFire) {
    std::vector<std::string> fired;
    auto& loop = RunLoop::main();
    loop.scheduleTimer(1, true, [&](Timer&) { fired.push_back("default"); });
    loop.scheduleTimer(1, true, [&](Timer&) { fired.push_back("common"); }, RunLoopMode::Common);
    // Due at 2.5, so it lands between the second and third firings of "common".
    loop.scheduleTimer(2.5, false, [&](Timer&) { fired.push_back("tracking"); }, RunLoopMode::Tracking);
    loop.setMode(RunLoopMode::Tracking);
    EXPECT_EQ(loop.mode(), RunLoopMode::Tracking);
    Clock::advance(3);
    EXPECT_EQ(fired, (std::vector<std::string>{"common", "common", "tracking", "common"}));

    // Back in the default mode: the held-back timer fires once, its missed repeats skipped.
    fired.clear();
    loop.setMode(RunLoopMode::Default);
    // The clock stays at 3, so "common" has nothing due, while the default timer has been overdue
    // since 1.
    loop.drain();
    EXPECT_EQ(fired, (std::vector<std::string>{"default"}));
    Clock::advance(1);
    // Both repeating timers fire at 4, "common" now ahead of "default" although it was scheduled
    // second.
    EXPECT_EQ(fired, (std::vector<std::string>{"default", "common", "default"}));
}

TEST_F(RunLoopTest, EndOfTurnHookRunsAfterTurnsThatDidSomething) {
    int hooks = 0;
    RunLoop::main().addEndOfTurnHook([&] { ++hooks; });
    // A turn with nothing to do returns false and leaves the hook uncalled.
    EXPECT_FALSE(RunLoop::main().runOnce());
    EXPECT_EQ(hooks, 0);
    RunLoop::main().post([] {});
    RunLoop::main().runOnce();
    EXPECT_EQ(hooks, 1);
}

TEST_F(RunLoopTest, ResetDropsTasksAndTimers) {
    bool ran = false;
    auto t = RunLoop::main().scheduleTimer(1, false, [&](Timer&) { ran = true; });
    RunLoop::main().post([&] { ran = true; });
    RunLoop::main().reset();
    Clock::advance(5);
    EXPECT_FALSE(ran);
    // Reset also invalidates the timer, so code still holding it can tell that it will not fire.
    EXPECT_FALSE(t->isValid());
}
