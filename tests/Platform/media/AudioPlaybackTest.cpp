/*
 * Feeds WAV bytes built in memory to the audio player and checks, on a clock that moves only when
 * a test calls advance, when a voice ends and what the log of played voices holds. A test sets the
 * session category and the delegate, starts the player, advances the clock, and then reads the
 * delegate's list and the log. Other tests here cover refused sound data, the proximity sensor,
 * memory warnings and system sound ids. Observers are registered under the test object and taken
 * off again by the test that added them.
 */
#include "support/AppFixture.h"

#include "Platform/Bundle.h"
#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/media/AVAudioPlayer.h"
#include "Platform/media/AVAudioSession.h"
#include "Platform/media/SystemSound.h"
#include "Platform/ui/UIApplication.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;
using namespace platform::media;

namespace {

// WAV data of the samples at `rate`, mono 16-bit, with a 16-byte format block.
std::string wavOf(const std::vector<int16_t>& samples, uint32_t rate = 8000) {
    // Writes the low byte first, as WAV fields need: 8000 is 0x1F40, so four bytes come out as 40
    // 1F 00 00.
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
        return s;
    };
    std::string data;
    for (int16_t s : samples) data += le(uint16_t(s), 2);
    // The 36 counts what follows the RIFF size field besides the samples: 4 for "WAVE", 24 for the
    // format chunk and 8 for the data chunk's header. Tests below rely on this layout, with bits
    // per sample at byte 34 and "data" at byte 36.
    return "RIFF" + le(uint32_t(36 + data.size()), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(uint32_t(data.size()), 4) + data;
}

// Neighbouring samples differ, so a shifted or shortened take does not compare equal. The
// remainder keeps each value within int16_t.
std::vector<int16_t> ramp(size_t n) {
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = int16_t(i % 30000);
    return out;
}

// Keeps the seconds since the test's start time for each successful finish; a finish reported with
// ok false adds nothing.
struct Finishes : AVAudioPlayerDelegate {
    std::vector<double> at;
    void audioPlayerDidFinishPlaying(AVAudioPlayer&, bool ok) override {
        if (ok) at.push_back(Clock::now() - testsupport::kStartTime);
    }
};

class AudioPlaybackTest : public testsupport::AppFixture {};

TEST_F(AudioPlaybackTest, AVoiceEndsOnTheStandInClockAndIsLoggedWithItsRoute) {
    AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryPlayAndRecord);
    const auto samples = ramp(12000); // 1.5 s
    auto player = AVAudioPlayer::initWithData(wavOf(samples));
    ASSERT_TRUE(player);
    EXPECT_DOUBLE_EQ(player->duration(), 1.5);
    auto finishes = std::make_shared<Finishes>();
    player->setDelegate(finishes);
    ASSERT_TRUE(player->play());
    advance(1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.0);
    // This step runs from 1 s to 2 s, past the end of the sound, yet the finish is stamped 1.5:
    // the delegate is called with the clock at the moment the voice ends, not at the end of the
    // step.
    advance(1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(finishes->at, std::vector<double>{1.5});

    const auto played = AVAudioPlayer::played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].samples, samples);
    EXPECT_EQ(played[0].category, "AVAudioSessionCategoryPlayAndRecord");
    EXPECT_EQ(played[0].route, "Receiver");
    EXPECT_EQ(played[0].startTime, testsupport::kStartTime);
    EXPECT_EQ(played[0].endTime, testsupport::kStartTime + 1.5);
    EXPECT_EQ(played[0].ending, AVAudioPlayed::Ending::Finished);
}

TEST_F(AudioPlaybackTest, AStoppedVoiceHeardOnlyUpToTheStopAndReportsNoFinish) {
    // At 8000 samples a second this is 2 s of sound, so a stop after 0.5 s leaves the first 4000
    // samples in the log.
    const auto samples = ramp(16000);
    auto player = AVAudioPlayer::initWithData(wavOf(samples));
    auto finishes = std::make_shared<Finishes>();
    player->setDelegate(finishes);
    player->play();
    advance(0.5);
    player->stop();
    // Goes well past the 2 s at which the voice would have ended, so a finish still pending after
    // the stop would show up.
    advance(5);
    EXPECT_TRUE(finishes->at.empty());
    const auto played = AVAudioPlayer::played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].ending, AVAudioPlayed::Ending::Stopped);
    EXPECT_EQ(played[0].samples, std::vector<int16_t>(samples.begin(), samples.begin() + 4000));
    // No category was set here; with play and record, as in the test above, the route is the
    // receiver.
    EXPECT_EQ(played[0].route, "Speaker");
}

TEST_F(AudioPlaybackTest, OnlySixteenBitPcmWavIsPlayed) {
    struct Case {
        const char* name;
        std::string data;
    };
    std::string eightBit = wavOf(ramp(10));
    eightBit[34] = 8; // bits per sample
    // The last case keeps a complete format chunk and ends just before "data", so only the missing
    // samples can be the reason for the refusal.
    for (const Case& c : {Case{"AMR", "#!AMR\n<frames>"}, Case{"8-bit", eightBit}, Case{"empty", ""},
                          Case{"no data chunk", wavOf({}).substr(0, 36)}}) {
        NSError error;
        EXPECT_FALSE(AVAudioPlayer::initWithData(c.data, &error)) << c.name;
        EXPECT_EQ(error.code, int64_t(fourCharCode("typ?"))) << c.name;
    }
}

TEST_F(AudioPlaybackTest, TheProximitySensorReportsOnlyWhileMonitoring) {
    int changes = 0;
    NotificationCenter::defaultCenter().addObserver(this, UIDeviceProximityStateDidChangeNotification,
                                                    [&](const Notification&) { ++changes; });
    Device::setProximityNear(true);
    EXPECT_FALSE(Device::proximityState());
    EXPECT_EQ(changes, 0);
    // Back to far before monitoring starts, so that the next near reading is a change and counts.
    Device::setProximityNear(false);
    Device::setProximityMonitoringEnabled(true);
    Device::setProximityNear(true);
    EXPECT_TRUE(Device::proximityState());
    Device::setProximityNear(true); // no change
    Device::setProximityNear(false);
    EXPECT_FALSE(Device::proximityState());
    // One for near and one for far; the repeated near adds none.
    EXPECT_EQ(changes, 2);
    // The handler holds a reference to the local counter, so it must be gone before the test
    // returns.
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(AudioPlaybackTest, AMemoryWarningIsPostedAsTheApplicationsNotification) {
    int warnings = 0;
    NotificationCenter::defaultCenter().addObserver(this, UIApplicationDidReceiveMemoryWarningNotification,
                                                    [&](const Notification&) { ++warnings; });
    ui::UIApplication::sharedApplication()->receiveMemoryWarning();
    EXPECT_EQ(warnings, 1);
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(AudioPlaybackTest, SystemSoundsAreCreatedOnlyFromFilesThatExist) {
    const std::string path = root() + "/end.wav";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // ids are made.
    std::ofstream(path, std::ios::binary) << wavOf(ramp(10));
    const auto first = SystemSound::createSystemSoundID(path);
    const auto second = SystemSound::createSystemSoundID(path);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, 0u);
    // The same path given twice yields two ids, so an id stands for one creation and not for the
    // file.
    EXPECT_NE(*first, *second);
    EXPECT_FALSE(SystemSound::createSystemSoundID(root() + "/none.wav"));
}

} // namespace
