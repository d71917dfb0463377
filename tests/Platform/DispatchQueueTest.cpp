#include "support/AppFixture.h"

#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;
using testsupport::AppFixture;

class DispatchQueueTest : public AppFixture {};

TEST_F(DispatchQueueTest, SerialQueueRunsInOrderOffTheMainThreadAndHandsBackInOrder) {
    auto q = DispatchQueue::createSerial("test.serial");
    std::vector<int> onMain;
    std::atomic<bool> offMain{true};
    for (int i = 0; i < 100; ++i) {
        q->async([&, i] {
            if (isMainThread()) offMain = false;
            DispatchQueue::main()->async([&onMain, i] { onMain.push_back(i); });
        });
    }
    ASSERT_TRUE(runUntil([&] { return onMain.size() == 100; }));
    EXPECT_TRUE(offMain);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(onMain[i], i);
}

TEST_F(DispatchQueueTest, IsCurrentTellsTheQueueOfTheCaller) {
    auto q = DispatchQueue::createSerial("test.current");
    std::atomic<int> result{-1};
    q->async([&] { result = q->isCurrent() ? 1 : 0; });
    ASSERT_TRUE(runUntil([&] { return result != -1; }));
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(q->isCurrent());
    EXPECT_TRUE(DispatchQueue::main()->isCurrent());
}

TEST_F(DispatchQueueTest, GlobalQueueRunsEverything) {
    std::atomic<int> n{0};
    for (int i = 0; i < 50; ++i) DispatchQueue::global()->async([&] { ++n; });
    ASSERT_TRUE(runUntil([&] { return n == 50; }));
}

TEST_F(DispatchQueueTest, AfterFollowsTheStandInClock) {
    auto q = DispatchQueue::createSerial("test.after");
    std::atomic<bool> ran{false};
    q->after(30, [&] { ran = true; });
    Clock::advance(29);
    drain();
    EXPECT_FALSE(ran);
    Clock::advance(1);
    ASSERT_TRUE(runUntil([&] { return ran.load(); }));
}

TEST_F(DispatchQueueTest, SyncWaitsForTheTask) {
    auto q = DispatchQueue::createSerial("test.sync");
    int value = 0;
    q->sync([&] { value = 42; });
    EXPECT_EQ(value, 42);
}

TEST_F(DispatchQueueTest, DestroyingAQueueRunsWhatWasQueued) {
    std::atomic<int> n{0};
    {
        auto q = DispatchQueue::createSerial("test.drop");
        for (int i = 0; i < 10; ++i) q->async([&] { ++n; });
    }
    EXPECT_EQ(n, 10);
}

TEST_F(DispatchQueueTest, QueueReleasedByItsOwnTaskEndsCleanly) {
    // The last owner of a queue can be one of its tasks (a socket whose delegate
    // event outlives everyone else); the queue then goes from its own thread.
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> ran{0};
        auto q = DispatchQueue::createSerial("test.self");
        std::shared_ptr<DispatchQueue> keep = q;
        q->async([&ran, keep = std::move(keep)]() mutable {
            keep.reset(); // not yet the last owner: the test still holds q
            ++ran;
        });
        q->async([&ran, self = q]() mutable {
            ++ran;
            self.reset();
        });
        q.reset(); // from here the second task holds the last reference
        ASSERT_TRUE(runUntil([&] { return ran == 2; }));
    }
}

TEST_F(DispatchQueueTest, OnceRunsExactlyOnceUnderRacingCallers) {
    OnceFlag flag;
    std::atomic<int> n{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { dispatchOnce(flag, [&] { ++n; }); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(n, 1);
}

TEST_F(DispatchQueueTest, TimerTicksRunOnItsQueueAndAdvanceWaitsForEachTick) {
    auto q = DispatchQueue::createSerial("test.timer");
    std::vector<double> tickTimes; // written on the queue, read after advance returns
    std::atomic<bool> allOnQueue{true};
    auto timer = q->scheduleTimer(0.5, true, [&](Timer&) {
        if (!q->isCurrent()) allOnQueue = false;
        // A slow tick: advance still sees it finished before the clock moves on.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        tickTimes.push_back(Clock::now() - testsupport::kStartTime);
    });
    Clock::advance(1.6);
    EXPECT_TRUE(allOnQueue);
    EXPECT_EQ(tickTimes, (std::vector<double>{0.5, 1.0, 1.5}));
    timer->invalidate();
    Clock::advance(5);
    EXPECT_EQ(tickTimes.size(), 3u);
}

TEST_F(DispatchQueueTest, ARepeatingTimerInvalidatedOnItsQueueSkipsATickAlreadyHandedOver) {
    auto q = DispatchQueue::createSerial("test.timer.invalidate");
    std::atomic<int> ticks{0};
    std::shared_ptr<Timer> timer;
    timer = q->scheduleTimer(0.1, true, [&](Timer&) { ++ticks; });
    // A task queued before the tick invalidates the timer: the tick that follows it is skipped.
    Clock::advance(0.05);
    std::atomic<bool> release{false};
    q->async([&] {
        while (!release) std::this_thread::yield();
        timer->invalidate();
    });
    Clock::useSystem(); // the tick is handed over without waiting for the blocked queue
    timer->fire();
    Clock::useManual(testsupport::kStartTime);
    release = true;
    q->sync([] {});
    EXPECT_EQ(ticks, 0);
}

TEST_F(DispatchQueueTest, ATimerOfAQueueThatIsGoneStops) {
    auto q = DispatchQueue::createSerial("test.timer.gone");
    std::atomic<int> ticks{0};
    auto timer = q->scheduleTimer(1, true, [&](Timer&) { ++ticks; });
    Clock::advance(1);
    EXPECT_EQ(ticks, 1);
    q.reset();
    Clock::advance(3);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer->isValid());
}

// A background queue may still hand work to the main queue while the process ends (a
// recorder cancelling its take as the last screen goes): the main queue and its loop
// outlive every static, so the exit finishes instead of calling into a destroyed queue.
TEST(DispatchQueueExitTest, AWorkerHandingToTheMainQueueDuringExitDoesNotCrashIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::DispatchQueue::main()->async([] {});
            std::atomic<bool> running{false};
            std::thread([&running] {
                running = true;
                for (;;) platform::DispatchQueue::main()->async([] {});
            }).detach();
            while (!running) std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
