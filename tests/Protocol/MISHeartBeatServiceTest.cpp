/*
 * Checks the periodic task service by moving the test clock or by calling heartBeatFun() for a
 * single tick. A tick picks the tasks whose frequency fits its number and dispatches them, either
 * to the main loop or to the service's own queue, and the counter moves on. Because tasks are
 * dispatched and not called inside the tick, tests let the main loop run with drain(), or wait
 * with runUntil() for the queue, before they look at results. The counter starts at 0 and survives
 * a stop and a new start.
 */
#include "support/AppFixture.h"

#include "Platform/DispatchQueue.h"
#include "Protocol/MISHeartBeatService.h"
#include "Protocol/MISTaskObj.h"

#include <atomic>
#include <limits>
#include <mutex>

class MISHeartBeatServiceTest : public testsupport::AppFixture {
protected:
    // Ticks on which the task with `frequence`, registered before the first tick, runs
    // within the first `ticks` ticks.
    std::vector<int64_t> ticksRun(int64_t frequence, int ticks) {
        auto service = MISHeartBeatService::service();
        std::vector<int64_t> ran;
        // The counter has already moved on when the block runs, so count() - 1 is the tick that
        // dispatched it: during the first run count() is 1, which records tick 0. This holds only
        // while the block runs before the next tick.
        service->regiestTask(1, true, frequence, [&] { ran.push_back(service->count() - 1); });
        service->startHearBeat();
        for (int i = 0; i < ticks; ++i) advance(MISHeartBeatService::kTickInterval);
        drain();
        return ran;
    }
};

TEST_F(MISHeartBeatServiceTest, FrequencyDecidesTheTicksATaskRunsOn) {
    // A task runs on ticks divisible by its frequency, whatever the sign, so -3 behaves as 3. Zero
    // stands for tick 0 alone. The int64_t minimum has no positive counterpart, and of the ticks
    // here only 0 is divisible by it.
    struct Case {
        int64_t frequence;
        std::vector<int64_t> ticks;
    } cases[] = {
        {3, {0, 3, 6}},
        {0, {0}},
        {-1, {0, 1, 2, 3, 4, 5, 6, 7}},
        {1, {0, 1, 2, 3, 4, 5, 6, 7}},
        {-3, {0, 3, 6}},
        {std::numeric_limits<int64_t>::min(), {0}},
    };
    for (const auto& c : cases) {
        // Each case needs a counter at 0 and an unused id 1, since a second registration under the
        // same id would be ignored.
        restartApp();
        EXPECT_EQ(ticksRun(c.frequence, 8), c.ticks) << "frequence " << c.frequence;
    }
}

TEST_F(MISHeartBeatServiceTest, TicksComeEveryFiveSecondsOfClockTime) {
    auto service = MISHeartBeatService::service();
    int runs = 0;
    service->regiestTask(7, true, 3, [&] { ++runs; });
    service->startHearBeat();
    // Starting the service does not tick at once; tick 0 comes one full interval later.
    advance(4.9);
    EXPECT_EQ(service->count(), 0);
    advance(0.1);
    drain();
    EXPECT_EQ(service->count(), 1);
    EXPECT_EQ(runs, 1);
    advance(15); // ticks 1, 2, 3: runs again on tick 3, 15 s after tick 0
    drain();
    EXPECT_EQ(runs, 2);
}

TEST_F(MISHeartBeatServiceTest, FrequencyZeroRegisteredAfterTheFirstTickNeverRuns) {
    auto service = MISHeartBeatService::service();
    service->startHearBeat();
    // Uses up tick 0, the only one on which frequency 0 runs. The 50 seconds further down bring
    // ticks 1 to 10.
    advance(5);
    int runs = 0;
    service->regiestTask(2, true, 0, [&] { ++runs; });
    advance(50);
    drain();
    EXPECT_EQ(runs, 0);
}

TEST_F(MISHeartBeatServiceTest, SecondRegistrationOfAnIdKeepsTheFirstTask) {
    auto service = MISHeartBeatService::service();
    std::vector<std::string> ran;
    service->regiestTask(5, true, 1, [&] { ran.push_back("first"); });
    service->regiestTask(5, true, 1, [&] { ran.push_back("second"); });
    EXPECT_EQ(service->taskCount(), 1u);
    service->heartBeatFun();
    drain();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
}

TEST_F(MISHeartBeatServiceTest, RemovingTasks) {
    auto service = MISHeartBeatService::service();
    int a = 0, b = 0;
    service->regiestTask(1, true, 1, [&] { ++a; });
    service->regiestTask(2, true, 1, [&] { ++b; });
    service->unRegiestTask(99); // not registered: nothing changes
    EXPECT_EQ(service->taskCount(), 2u);
    service->unRegiestTask(1);
    service->heartBeatFun();
    drain();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(MISHeartBeatServiceTest, TickWithoutTasksOnlyCounts) {
    auto service = MISHeartBeatService::service();
    service->startHearBeat();
    advance(25);
    EXPECT_EQ(service->count(), 5);
    service->stopHeartBeat();
    EXPECT_FALSE(service->isRunning());
    advance(25);
    EXPECT_EQ(service->count(), 5);
    // The interval is counted from the new start, so one more tick needs a full five seconds and
    // takes the counter from 5 to 6.
    service->startHearBeat(); // the counter is not reset
    advance(5);
    EXPECT_EQ(service->count(), 6);
}

TEST_F(MISHeartBeatServiceTest, BackgroundTasksRunOneAtATimeOnTheServiceQueue) {
    auto service = MISHeartBeatService::service();
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> done{0};
    std::atomic<bool> offMain{true};
    for (int id = 1; id <= 3; ++id) {
        // The id is captured by value because the loop variable is gone by the time the queue runs
        // the block; the other captures outlive the wait below.
        service->regiestTask(id, false, 1, [&, id] {
            if (platform::isMainThread() || !service->queue()->isCurrent()) offMain = false;
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(id);
            ++done;
        });
    }
    service->heartBeatFun();
    service->heartBeatFun();
    // done is raised after the push_back, so once it reads 6 the whole order has been written and
    // can be read without the lock.
    ASSERT_TRUE(runUntil([&] { return done == 6; }));
    EXPECT_TRUE(offMain);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST_F(MISHeartBeatServiceTest, MainThreadTasksWaitForTheMainLoop) {
    auto service = MISHeartBeatService::service();
    int runs = 0;
    service->regiestTask(1, true, 1, [&] {
        EXPECT_TRUE(platform::isMainThread());
        ++runs;
    });
    service->heartBeatFun();
    EXPECT_EQ(runs, 0); // dispatched, not run inside the tick
    drain();
    EXPECT_EQ(runs, 1);
}
