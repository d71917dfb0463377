/*
 * Checks the audio classes' process-wide behaviour: one recorder shared by racing threads, its
 * serial queue, and the player's static play mode. No audio is recorded or played.
 */
#include "Media/Audio/QXAudioPlayer.h"
#include "Media/Audio/QXAudioRecorder.h"

#include "support/AppFixture.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Singletons.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using testsupport::AppFixture;

class QXAudioTest : public AppFixture {};

TEST_F(QXAudioTest, TheRecorderIsOneInstanceWithAThreadOfItsOwn) {
    std::vector<std::shared_ptr<QXAudioRecorder>> made(4);
    std::vector<std::thread> threads;
    for (auto& slot : made) threads.emplace_back([&slot] { slot = QXAudioRecorder::shareRecorder(); });
    for (auto& t : threads) t.join();
    for (const auto& r : made) EXPECT_EQ(r, made[0]);

    const auto& queue = made[0]->recorderQueue();
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->label(), "QXRecorderThread");
    EXPECT_EQ(queue->kind(), platform::DispatchQueue::Kind::Serial);
    EXPECT_FALSE(queue->isCurrent());
}

// The cancel is posted between two blocks on a serial queue. The final sync waits for both earlier
// tasks, so when it runs, the first flag must be set.
TEST_F(QXAudioTest, CancelRecordIsCarriedOutOnTheRecorderThreadInPostedOrder) {
    auto recorder = QXAudioRecorder::shareRecorder();
    std::atomic<bool> before{false};
    std::atomic<bool> afterRanOnRecorder{false};
    recorder->recorderQueue()->async([&] { before = true; });
    recorder->cancelRecord();
    // The flag combines order and thread, so one check fails if either is wrong.
    recorder->recorderQueue()->sync([&] { afterRanOnRecorder = before.load() && recorder->recorderQueue()->isCurrent(); });
    EXPECT_TRUE(afterRanOnRecorder);
}

// The mode belongs to the class, not to a player object, and resetting the singletons returns it
// from 1 to 0.
TEST_F(QXAudioTest, PlayModeIsProcessWideAndStartsOnTheLoudspeaker) {
    EXPECT_EQ(QXAudioPlayer::playMode(), 0);
    QXAudioPlayer::setPlayMode(1);
    EXPECT_EQ(QXAudioPlayer::playMode(), 1);
    // A fresh app starts on the loudspeaker again.
    platform::Singletons::resetAll();
    EXPECT_EQ(QXAudioPlayer::playMode(), 0);
}

} // namespace
