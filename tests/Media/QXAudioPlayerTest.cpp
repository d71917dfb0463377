/*
 * Plays short AMR files, made on the spot, through the shared voice player and checks what its
 * delegate hears, which session category and route are chosen and when the proximity sensor is on.
 * Playback and the progress timer follow the test clock, so advance moves them without real
 * waiting and times can be compared exactly. AVAudioPlayer::played() lists each playback with its
 * samples, ending and route. Play mode, end sound and sensor flag are set by static calls and
 * outlast a single voice, so a test sets them before the start they are meant for.
 */
#include "Media/Audio/QXAudioPlayer.h"

#include "support/AppFixture.h"
#include "support/VoiceSamples.h"

#include "Platform/Bundle.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/Singletons.h"
#include "Platform/media/AVAudioSession.h"
#include "Platform/media/SystemSound.h"
#include "Platform/ui/UIApplication.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

namespace {

using platform::Device;
using platform::media::AVAudioPlayed;
using platform::media::AVAudioPlayer;
using platform::media::AVAudioSession;
using testsupport::AppFixture;

// Every report as text with the time it came, in seconds from the start of the test.
struct Listener : QXAudioPlayerDelegate {
    std::vector<std::string> log;
    std::vector<int64_t> lengths;
    // -1 until a stop comes, which no real time since the start can be.
    double stoppedAt = -1;
    void didPlayingWithLength(int64_t seconds) override {
        lengths.push_back(seconds);
        log.push_back("length");
    }
    void didStartPlay() override { log.push_back("start"); }
    void didStopPlay() override {
        log.push_back("stop");
        stoppedAt = platform::Clock::now() - testsupport::kStartTime;
    }
};

class QXAudioPlayerTest : public AppFixture {
protected:
    // An AMR file of `seconds` of a tone (whole frames of 20 ms).
    std::string voiceFile(const std::string& name, double seconds) {
        const std::string path = root() + "/" + name;
        // 8000 samples make a second, so 3 seconds are 24000 samples, or 150 frames of 160. The
        // unnamed stream is closed at the end of this statement, so the file is complete when the
        // path is returned.
        std::ofstream(path, std::ios::binary) << testsupport::amrFile(testsupport::tone(size_t(seconds * 8000), 300, 0.4));
        return path;
    }
    // Fetched anew at each call, so a test that resets the singletons gets the new player and not
    // a stale reference.
    QXAudioPlayer& player() { return *QXAudioPlayer::sharePlayer(); }
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(QXAudioPlayerTest, AVoicePlaysWholeWithProgressEveryHalfSecondThenStops) {
    const auto path = voiceFile("three.amr", 3);
    player().startPlayAudioWithPath(path, listener);
    EXPECT_TRUE(player().isPlaying());
    EXPECT_TRUE(player().isPlayWithDelegate(listener));
    EXPECT_EQ(listener->log, std::vector<std::string>{"start"});
    advance(4);
    // Reports come at 0.5, 1, 1.5, 2 and 2.5 seconds. The values fit rounding to the nearest
    // second with halves going to the even one: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. Cutting
    // off would give 0, 1, 1, 2, 2. At 3 seconds the voice has ended, so there is no sixth report.
    EXPECT_EQ(listener->lengths, (std::vector<int64_t>{0, 1, 2, 2, 2}));
    EXPECT_EQ(listener->log.back(), "stop");
    EXPECT_EQ(listener->stoppedAt, 3.0);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_FALSE(player().isPlayWithDelegate(listener));
    const auto played = AVAudioPlayer::played();
    ASSERT_EQ(played.size(), 1u);
    // 3 seconds at 8000 samples each: the voice was decoded and played to its end.
    EXPECT_EQ(played[0].samples.size(), 24000u);
    EXPECT_EQ(played[0].ending, AVAudioPlayed::Ending::Finished);
    EXPECT_EQ(played[0].endTime - played[0].startTime, 3.0);
    // The timer stays, reporting nothing while nothing plays.
    advance(2);
    // Two more seconds hold four turns of a half-second timer, yet the count stays at the five
    // reports of the voice.
    EXPECT_EQ(listener->lengths.size(), 5u);
}

TEST_F(QXAudioPlayerTest, AVoiceInA3GPContainerPlays) {
    // Cuts off the 6 bytes of "#!AMR\n", because inside a container the frames stand without that
    // header.
    const std::string frames = testsupport::amrFile(testsupport::tone(8000, 300, 0.4)).substr(6);
    auto be32 = [](uint32_t v) { return testsupport::bigEndian(v, 4); };
    const std::string path = root() + "/boxed.amr";
    // Two boxes, each led by its big-endian length, which counts itself and the type. The first is
    // 4 + 8 + 4 + 8 = 24 bytes; the second adds 8 to the frames. There is no index box, so the
    // frames have to be found from mdat alone.
    std::ofstream(path, std::ios::binary) << be32(24) + "ftyp3gp4" + be32(0) + "isom3gp4" +
                                                 be32(uint32_t(8 + frames.size())) + "mdat" + frames;
    player().startPlayAudioWithPath(path, listener);
    EXPECT_EQ(listener->log, std::vector<std::string>{"start"});
    ASSERT_EQ(AVAudioPlayer::played().size(), 1u);
    advance(2);
    EXPECT_EQ(AVAudioPlayer::played()[0].samples.size(), 8000u);
}

struct Unplayable {
    const char* name;
    std::string content; // empty: no file at all
};

void PrintTo(const Unplayable& c, std::ostream* os) { *os << c.name; }

class QXAudioPlayerUnplayableTest : public QXAudioPlayerTest, public ::testing::WithParamInterface<Unplayable> {};

// A stop without a start before it is how the delegate learns that nothing will play, so a view
// that shows playback on request can always go back. No player object may be left behind.
TEST_P(QXAudioPlayerUnplayableTest, NothingPlaysAndTheDelegateHearsOnlyAStop) {
    const auto& c = GetParam();
    const std::string path = root() + "/voice.amr";
    if (!c.content.empty()) std::ofstream(path, std::ios::binary) << c.content;
    player().startPlayAudioWithPath(path, listener);
    EXPECT_EQ(listener->log, std::vector<std::string>{"stop"});
    EXPECT_FALSE(player().isPlaying());
    EXPECT_FALSE(player().isPlayWithDelegate(listener));
    EXPECT_EQ(player().player(), nullptr);
    // Time for a late start or a progress report to show itself; the log must still hold the one
    // stop.
    advance(3);
    EXPECT_EQ(listener->log, std::vector<std::string>{"stop"});
    EXPECT_TRUE(AVAudioPlayer::played().empty());
}

// The cases fail at different depths: there is no file, the content has no AMR header, and the
// header is right but no whole frame follows.
INSTANTIATE_TEST_SUITE_P(QXAudioPlayer, QXAudioPlayerUnplayableTest,
                         ::testing::Values(Unplayable{"MissingFile", ""}, Unplayable{"NotAmr", "this is no voice"},
                                           Unplayable{"AmrWithoutAFrame", "#!AMR\n\x7C"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QXAudioPlayerTest, ASecondStartStopsTheFirstVoiceForItsDelegate) {
    auto other = std::make_shared<Listener>();
    player().startPlayAudioWithPath(voiceFile("a.amr", 3), listener);
    advance(1);
    player().startPlayAudioWithPath(voiceFile("b.amr", 2), other);
    // The first voice still had 2 of its 3 seconds to go, so this stop was caused by the second
    // start.
    EXPECT_EQ(listener->log.back(), "stop");
    EXPECT_EQ(other->log, std::vector<std::string>{"start"});
    EXPECT_FALSE(player().isPlayWithDelegate(listener));
    EXPECT_TRUE(player().isPlayWithDelegate(other));
    const auto played = AVAudioPlayer::played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].ending, AVAudioPlayed::Ending::Stopped);
    // One second had passed, so 8000 of the first voice's 24000 samples were played before it was
    // cut off.
    EXPECT_EQ(played[0].samples.size(), 8000u);
}

TEST_F(QXAudioPlayerTest, ResigningActiveStopsTheVoice) {
    player().startPlayAudioWithPath(voiceFile("a.amr", 3), listener);
    advance(1);
    platform::ui::UIApplication::sharedApplication()->enterBackground();
    EXPECT_EQ(listener->log.back(), "stop");
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(AVAudioPlayer::played().at(0).ending, AVAudioPlayed::Ending::Stopped);
}

TEST_F(QXAudioPlayerTest, ClearingTheDelegateStopsTheVoiceAndTellsNobody) {
    player().startPlayAudioWithPath(voiceFile("a.amr", 3), listener);
    // Unlike a stop by a second start or by leaving the app, this one must not reach the listener,
    // whose log stays at "start".
    player().clearDeleateAndCancePlay();
    EXPECT_EQ(listener->log, std::vector<std::string>{"start"});
    EXPECT_FALSE(player().isPlaying());
    advance(4);
    EXPECT_EQ(listener->log, std::vector<std::string>{"start"});
}

TEST_F(QXAudioPlayerTest, ADecodingErrorStopsWithoutTheEndSound) {
    const std::string sound = root() + "/ding.wav";
    // A real file is set as the end sound, so the silence checked below is due to the error and
    // not to a missing sound.
    std::ofstream(sound) << "sound";
    platform::Bundle::setResourcePath(root());
    QXAudioPlayer::setPlayFinishedSoundEffectFileName("ding.wav");
    player().startPlayAudioWithPath(voiceFile("a.amr", 3), listener);
    // The decoder's callback is called by hand with the player in use, since the file itself is
    // sound and would not cause an error.
    player().audioPlayerDecodeErrorDidOccur(*player().player(), platform::NSError{"NSOSStatusErrorDomain", 1, ""});
    EXPECT_EQ(listener->log, (std::vector<std::string>{"start", "stop"}));
    EXPECT_TRUE(platform::media::SystemSound::playedSystemSounds().empty());
}

TEST_F(QXAudioPlayerTest, TheEndSoundIsSetOnceAndPlaysWhenAVoiceEnds) {
    platform::Bundle::setResourcePath(root());
    std::ofstream(root() + "/ding.wav") << "sound";
    platform::log::Capture logs;
    // The one setting is used up even though the file is missing, which is why the correct name
    // two lines on has no effect.
    QXAudioPlayer::setPlayFinishedSoundEffectFileName("missing.wav");
    EXPECT_TRUE(logs.contains("missing.wav, Faild to create sound!"));
    QXAudioPlayer::setPlayFinishedSoundEffectFileName("ding.wav"); // too late: only the first call counts
    player().startPlayAudioWithPath(voiceFile("a.amr", 1), listener);
    advance(2);
    EXPECT_TRUE(platform::media::SystemSound::playedSystemSounds().empty());

    platform::Singletons::resetAll(); // a fresh process
    QXAudioPlayer::setPlayFinishedSoundEffectFileName("ding.wav");
    player().startPlayAudioWithPath(voiceFile("b.amr", 1), listener);
    // Neither setting the sound nor starting a voice plays it; the single sound counted below
    // belongs to the end.
    EXPECT_TRUE(platform::media::SystemSound::playedSystemSounds().empty());
    advance(2);
    EXPECT_EQ(platform::media::SystemSound::playedSystemSounds().size(), 1u);
}

struct RouteCase {
    const char* name;
    bool near;
    int64_t mode;
    const char* category; // at the start of the voice
    const char* route;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class QXAudioPlayerRouteTest : public QXAudioPlayerTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(QXAudioPlayerRouteTest, TheStartChoosesTheCategoryByProximityAndPlayMode) {
    const auto& c = GetParam();
    player(); // turns the sensor on
    Device::setProximityNear(c.near);
    QXAudioPlayer::setPlayMode(c.mode);
    // A category that neither mode 0 nor mode 1 picks, so the case expected to leave the session
    // alone can be told from one that sets it.
    AVAudioSession::sharedInstance()->setCategory(platform::media::AVAudioSessionCategoryAmbient);
    player().startPlayAudioWithPath(voiceFile("a.amr", 1), listener);
    // Read without advancing the clock, so category and route are those at the start of the voice.
    const auto played = AVAudioPlayer::played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].category, c.category);
    EXPECT_EQ(played[0].route, c.route);
}

// Near the ear the mode makes no difference: 0, 1 and 5 all give the receiver. Away from it, 0
// picks the loudspeaker, 1 the earpiece, and 5, which is neither, leaves the category set before
// the start.
INSTANTIATE_TEST_SUITE_P(
    QXAudioPlayer, QXAudioPlayerRouteTest,
    ::testing::Values(
        RouteCase{"NearMode0", true, 0, "AVAudioSessionCategoryPlayAndRecord", "Receiver"},
        RouteCase{"NearMode1", true, 1, "AVAudioSessionCategoryPlayAndRecord", "Receiver"},
        RouteCase{"NearMode5", true, 5, "AVAudioSessionCategoryPlayAndRecord", "Receiver"},
        RouteCase{"FarMode0Loudspeaker", false, 0, "AVAudioSessionCategoryPlayback", "Speaker"},
        RouteCase{"FarMode1Earpiece", false, 1, "AVAudioSessionCategoryPlayAndRecord", "Receiver"},
        RouteCase{"FarMode5Unchanged", false, 5, "AVAudioSessionCategoryAmbient", "Speaker"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QXAudioPlayerTest, TheEarDecidesTheRouteWhilePlayingAndTheSensorGoesOffWhenDone) {
    QXAudioPlayer::setPlayMode(0);
    player().startPlayAudioWithPath(voiceFile("a.amr", 2), listener);
    auto session = AVAudioSession::sharedInstance();
    EXPECT_EQ(session->category(), "AVAudioSessionCategoryPlayback");
    Device::setProximityNear(true);
    EXPECT_EQ(session->category(), "AVAudioSessionCategoryPlayAndRecord");
    QXAudioPlayer::setPlayMode(1); // not for this voice, but for the next proximity change
    // Away from the ear the mode decides, and it is 1 now, so the category stays at PlayAndRecord.
    // With mode 0 it would have gone back to Playback.
    Device::setProximityNear(false);
    EXPECT_EQ(session->category(), "AVAudioSessionCategoryPlayAndRecord");
    EXPECT_TRUE(Device::isProximityMonitoringEnabled()); // still playing
    QXAudioPlayer::setPlayMode(0);
    Device::setProximityNear(true);
    advance(3); // the voice ends at the ear
    EXPECT_FALSE(player().isPlaying());
    // The voice is over but the phone is still at the ear. The sensor has to stay on to notice it
    // being taken away, which then restores Playback and turns the sensor off.
    EXPECT_TRUE(Device::isProximityMonitoringEnabled());
    Device::setProximityNear(false);
    EXPECT_EQ(session->category(), "AVAudioSessionCategoryPlayback");
    EXPECT_FALSE(Device::isProximityMonitoringEnabled());
}

TEST_F(QXAudioPlayerTest, AStartTurnsTheSensorOnOnlyWhileTheFlagIsSet) {
    player();
    EXPECT_TRUE(Device::isProximityMonitoringEnabled()); // from creation
    // Turned off on the device itself, because creating the player had turned it on and the effect
    // of a start could not be seen otherwise.
    Device::setProximityMonitoringEnabled(false);
    QXAudioPlayer::setProximityMonitoringEnabled(false);
    player().startPlayAudioWithPath(voiceFile("a.amr", 1), listener);
    EXPECT_FALSE(Device::isProximityMonitoringEnabled());
    // The flag alone is not what is checked: the sensor's state is read after the next start.
    QXAudioPlayer::setProximityMonitoringEnabled(true);
    player().startPlayAudioWithPath(voiceFile("a.amr", 1), listener);
    EXPECT_TRUE(Device::isProximityMonitoringEnabled());
}

TEST_F(QXAudioPlayerTest, PlayModeIsProcessWideAndStartsOnTheLoudspeaker) {
    EXPECT_EQ(QXAudioPlayer::playMode(), 0);
    // Changed from its initial value first, so that the 0 after the reset shows a real return to
    // the start value.
    QXAudioPlayer::setPlayMode(1);
    EXPECT_EQ(QXAudioPlayer::playMode(), 1);
    platform::Singletons::resetAll(); // a fresh app starts on the loudspeaker again
    EXPECT_EQ(QXAudioPlayer::playMode(), 0);
}

} // namespace
