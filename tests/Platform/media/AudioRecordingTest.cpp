/*
 * Records from a simulated microphone through AVAudioRecorder and checks the CAF file, the
 * delegate's events and the meter readings against exact values. A test chooses what the
 * microphone hears, starts a recorder, advances the clock and stops it or lets its duration run
 * out. Events after a stop arrive only when the main loop runs, so tests call drain before they
 * look at them. The last tests turn to the session: its routes, which permission calls a system
 * version offers, and how a permission answer is kept.
 */
#include "support/AppFixture.h"

#include "Platform/Bundle.h"
#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/Paths.h"
#include "Platform/media/AVAudioRecorder.h"
#include "Platform/media/AVAudioSession.h"
#include "Platform/media/Microphone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace audiorecordingtest {
using namespace platform;
using namespace platform::media;
namespace fs = std::filesystem;

namespace {

// The settings the recorder accepts. The test of refused formats copies them and changes one key
// at a time, so each refusal has a single cause.
const AudioSettings kVoice = {{std::string(AVFormatIDKey), kAudioFormatLinearPCM},
                              {std::string(AVSampleRateKey), 8000.0},
                              {std::string(AVNumberOfChannelsKey), 1},
                              {std::string(AVLinearPCMBitDepthKey), 16}};

// Each callback adds one entry to both lists, so an event and its time share an index.
struct Events : AVAudioRecorderDelegate {
    std::vector<std::string> seen;
    std::vector<double> times;
    void audioRecorderDidFinishRecording(AVAudioRecorder&, bool ok) override {
        seen.push_back(ok ? "finished" : "failed");
        times.push_back(Clock::now() - testsupport::kStartTime);
    }
    void audioRecorderEncodeErrorDidOccur(AVAudioRecorder&, const NSError& error) override {
        seen.push_back("encode error " + error.domain);
        times.push_back(Clock::now() - testsupport::kStartTime);
    }
};

// Reads the bytes unchanged; a file that can't be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads a big-endian number, so the bytes 00 00 10 00 give 4096. The caller must make sure that
// all the bytes lie within the string. The cast to uint8_t stops a byte of 0x80 or more from being
// sign-extended over the bits already gathered.
uint64_t be(const std::string& s, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}

// The chunks of a CAF file: type and body, in order.
std::vector<std::pair<std::string, std::string>> chunksOf(const std::string& caf) {
    std::vector<std::pair<std::string, std::string>> out;
    // The first chunk follows the 8-byte file header. Each chunk then has a 12-byte header, a
    // 4-byte type and an 8-byte size, which the loop needs whole before it reads one.
    size_t at = 8;
    while (at + 12 <= caf.size()) {
        const uint64_t size = be(caf, at + 4, 8);
        // substr clips a body whose stated size runs past the end of the file, so tests that care
        // about length check the body's size.
        out.emplace_back(caf.substr(at, 4), caf.substr(at + 12, size_t(size)));
        at += 12 + size_t(size);
    }
    return out;
}

// Joins bytes in pairs, low byte first: 34 12 becomes 0x1234. An odd byte at the end is dropped.
std::vector<int16_t> littleEndianSamples(const std::string& bytes) {
    std::vector<int16_t> out;
    for (size_t at = 0; at + 1 < bytes.size(); at += 2)
        out.push_back(int16_t(uint16_t(uint8_t(bytes[at])) | uint16_t(uint8_t(bytes[at + 1])) << 8));
    return out;
}

class AudioRecordingTest : public testsupport::AppFixture {
protected:
    // Gives back a recorder that is set up but neither prepared nor recording. Recorders made in
    // one test share the same events list, and two with the same name would share a file.
    std::shared_ptr<AVAudioRecorder> makeRecorder(const std::string& name = "take.caf") {
        auto recorder = AVAudioRecorder::initWithURL(paths::temporary() + "/" + name, kVoice);
        recorder->setDelegate(events);
        recorder->setMeteringEnabled(true);
        return recorder;
    }
    std::shared_ptr<Events> events = std::make_shared<Events>();
};

TEST_F(AudioRecordingTest, ATakeIsWrittenAsCafWithTheSamplesTheMicrophoneHeard) {
    Microphone::useTone(440, 0.5);
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->prepareToRecord());
    EXPECT_TRUE(fs::exists(recorder->url()));
    ASSERT_TRUE(recorder->record());
    advance(1.25);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 1.25);
    recorder->stop();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->currentTime(), 0);
    EXPECT_TRUE(events->seen.empty()); // the event comes on the main loop
    drain();
    EXPECT_EQ(events->seen, std::vector<std::string>{"finished"});

    const std::string caf = readFile(recorder->url());
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end.
    ASSERT_EQ(caf.substr(0, 8), std::string("caff\0\1\0\0", 8));
    const auto chunks = chunksOf(caf);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].first, "desc");
    EXPECT_EQ(chunks[1].first, "free");
    EXPECT_EQ(chunks[2].first, "data");
    const std::string& desc = chunks[0].second;
    ASSERT_EQ(desc.size(), 32u);
    // The rate is a big-endian 64-bit float: be puts its bits in order, and memcpy reads them as a
    // double without converting the value.
    uint64_t rateBits = be(desc, 0, 8);
    double rate;
    std::memcpy(&rate, &rateBits, 8);
    EXPECT_EQ(rate, 8000.0);
    EXPECT_EQ(desc.substr(8, 4), "lpcm");
    EXPECT_EQ(be(desc, 12, 4), 2u); // little-endian integers
    EXPECT_EQ(be(desc, 28, 4), 16u);
    // The "free" chunk fills the gap: 8 bytes of file header, 44 of "desc", the 12-byte headers of
    // "free" and "data", and 4020 bytes of filler make 4096.
    EXPECT_EQ(caf.size() - chunks[2].second.size(), 4096u); // the data body starts at 4096
    EXPECT_EQ(be(chunks[2].second, 0, 4), 0u);               // edit count
    // Skips the four bytes of the edit count, which belong to the body but are not sound.
    const auto samples = littleEndianSamples(chunks[2].second.substr(4));
    // 1.25 s at 8000 samples a second is 10000 samples, counted from the start of what the
    // microphone hears.
    EXPECT_EQ(samples, Microphone::samples(0, 10000, 8000));
}

TEST_F(AudioRecordingTest, RecordingForADurationFinishesByItselfOnTheMainLoop) {
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->recordForDuration(2));
    advance(1.9);
    EXPECT_TRUE(recorder->isRecording());
    // Steps from 1.9 s to 2.4 s, but the finish is stamped 2.0, when the duration ran out. No
    // drain is needed, as advance delivers the event itself.
    advance(0.5);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(events->seen, std::vector<std::string>{"finished"});
    EXPECT_EQ(events->times, std::vector<double>{2.0});
    // 2 s of 8000 two-byte samples is 32000 bytes, plus 4 for the edit count.
    EXPECT_EQ(chunksOf(readFile(recorder->url()))[2].second.size(), 4u + 2 * 16000);
    recorder->stop(); // nothing more
    drain();
    EXPECT_EQ(events->seen.size(), 1u);
}

TEST_F(AudioRecordingTest, ATakeThatCannotBeWrittenFinishesUnsuccessfully) {
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->record());
    advance(1);
    // The folder goes away while the take is running, so the failure comes out at the stop, as an
    // unsuccessful finish and not as an encode error.
    fs::remove_all(paths::temporary());
    recorder->stop();
    drain();
    EXPECT_EQ(events->seen, std::vector<std::string>{"failed"});
}

TEST_F(AudioRecordingTest, PreparingFailsWhereNoFileCanBeMade) {
    // Making the recorder succeeds even though the folder is missing; the path is first put to the
    // test when preparing, and record fails in the same way without a call to prepareToRecord.
    auto recorder = AVAudioRecorder::initWithURL(paths::temporary() + "/missing/take.caf", kVoice);
    ASSERT_TRUE(recorder);
    EXPECT_FALSE(recorder->prepareToRecord());
    EXPECT_FALSE(recorder->record());
    EXPECT_FALSE(recorder->isRecording());
}

TEST_F(AudioRecordingTest, AFailingMicrophoneEndsTheTakeWithAnEncodeError) {
    Microphone::failAfter(0.7);
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->recordForDuration(60));
    // Passes the failure at 0.7 s but stays far from the 60 s asked for. The encode error is the
    // only event; no finish follows it.
    advance(1);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(events->seen, std::vector<std::string>{"encode error NSOSStatusErrorDomain"});
    ASSERT_EQ(events->times.size(), 1u);
    // A tolerance is needed because 0.7 has no exact binary form and the start time is subtracted
    // from the clock.
    EXPECT_NEAR(events->times[0], 0.7, 1e-6);
}

TEST_F(AudioRecordingTest, EventsGoToTheDelegateSetAtDelivery) {
    auto recorder = makeRecorder();
    ASSERT_TRUE(recorder->record());
    advance(1);
    recorder->stop();
    // The finish is already due but not yet delivered. Clearing the delegate now keeps it from the
    // old one, so the delegate is looked up at delivery and not at the stop.
    recorder->setDelegate({});
    drain();
    EXPECT_TRUE(events->seen.empty());
}

TEST_F(AudioRecordingTest, OnlyMonoSixteenBitLinearPcmIsRecorded) {
    struct Case {
        const char* name;
        std::string key;
        double value;
    };
    for (const Case& c : {Case{"stereo", std::string(AVNumberOfChannelsKey), 2},
                          Case{"8-bit", std::string(AVLinearPCMBitDepthKey), 8},
                          Case{"AAC", std::string(AVFormatIDKey), double(fourCharCode("aac "))}}) {
        auto settings = kVoice;
        settings[c.key] = c.value;
        NSError error;
        EXPECT_FALSE(AVAudioRecorder::initWithURL(paths::temporary() + "/x.caf", settings, &error)) << c.name;
        EXPECT_EQ(error.domain, "NSOSStatusErrorDomain") << c.name;
        EXPECT_EQ(error.code, int64_t(fourCharCode("fmt?"))) << c.name;
    }
}

TEST_F(AudioRecordingTest, PeakPowerIsTheLoudestSampleSinceTheLastReadingInDecibels) {
    struct Case {
        const char* name;
        double amplitude; // of a 2 kHz tone, whose samples reach the amplitude exactly
        double decibels;
    };
    // Decibels are 20 times the base-10 logarithm of the peak, so 0.1 gives -20. Silence has no
    // finite logarithm and reads as the floor of -160.
    for (const Case& c : {Case{"full scale", 1.0, 0.0}, Case{"a tenth", 0.1, -20.0}, Case{"silence", 0.0, -160.0}}) {
        // At 8000 samples a second a 2 kHz tone has four samples to a cycle, a quarter turn apart,
        // which is how they can land on the peaks.
        Microphone::useTone(2000, c.amplitude);
        auto recorder = makeRecorder(std::string(c.name) + ".caf");
        ASSERT_TRUE(recorder->record());
        advance(0.1);
        recorder->updateMeters();
        EXPECT_NEAR(recorder->peakPowerForChannel(0), c.decibels, 0.01) << c.name;
        recorder->stop();
    }
    // Metering off reads silence.
    Microphone::useTone(2000, 1.0);
    auto recorder = makeRecorder();
    recorder->setMeteringEnabled(false);
    ASSERT_TRUE(recorder->record());
    advance(0.1);
    recorder->updateMeters();
    EXPECT_EQ(recorder->peakPowerForChannel(0), -160.0f);
}

TEST_F(AudioRecordingTest, TheMicrophoneHearsAWavFileAtTheRecordersRateThenSilence) {
    // 16 kHz stereo: the first channel of every second sample frame at 8 kHz.
    std::string wav = "RIFF" + std::string(4, '\0') + "WAVE" + "fmt " + std::string("\x10\0\0\0\1\0\2\0", 8);
    // The sample rate, then the bytes per second: 16000 frames of two 2-byte channels make 64000.
    // The values are copied in the machine's own byte order, so this needs a little-endian host.
    for (uint32_t v : {16000u, 64000u}) wav.append(reinterpret_cast<const char*>(&v), 4);
    // Four bytes to a frame, 16 bits to a sample, and 16 bytes of data for the eight samples
    // below.
    wav += std::string("\4\0\x10\0", 4) + "data" + std::string("\x10\0\0\0", 4);
    for (int16_t s : {int16_t(1), int16_t(-1), int16_t(2), int16_t(-2), int16_t(3), int16_t(-3), int16_t(4), int16_t(-4)})
        wav.append(reinterpret_cast<const char*>(&s), 2);
    const std::string path = root() + "/voice.wav";
    std::ofstream(path, std::ios::binary) << wav;
    ASSERT_TRUE(Microphone::useWAVFile(path));
    // The frames are (1,-1), (2,-2), (3,-3) and (4,-4). Halving the rate takes the first and
    // third, whose first channel gives 1 and 3; the file is then used up and zeros follow.
    EXPECT_EQ(Microphone::samples(0, 4, 8000), (std::vector<int16_t>{1, 3, 0, 0}));
    EXPECT_FALSE(Microphone::useWAVFile(root() + "/none.wav"));
    // After a failed load the microphone is silent; had the earlier file stayed in use, the first
    // sample would be 1.
    EXPECT_EQ(Microphone::samples(0, 2, 8000), (std::vector<int16_t>{0, 0}));
}

TEST_F(AudioRecordingTest, TheSessionLogsCategoriesAndRoutesPlayAndRecordToTheEarpiece) {
    auto session = AVAudioSession::sharedInstance();
    EXPECT_EQ(session->currentRouteOutput(), "Speaker");
    session->setCategory(AVAudioSessionCategoryPlayAndRecord);
    EXPECT_EQ(session->currentRouteOutput(), "Receiver");
    session->setCategory(AVAudioSessionCategoryPlayback);
    EXPECT_EQ(session->currentRouteOutput(), "Speaker");
    // Only the two calls are logged, so the state the session starts in leaves no entry.
    EXPECT_EQ(session->categoryLog(),
              (std::vector<std::string>{"AVAudioSessionCategoryPlayAndRecord", "AVAudioSessionCategoryPlayback"}));
}

TEST_F(AudioRecordingTest, PermissionIsOfferedBySystemVersion) {
    struct Case {
        const char* version;
        bool query, request;
    };
    // The two calls arrive separately: 7.1 can request permission but can't query it, and 6.1 can
    // do neither.
    for (const Case& c : {Case{"9.3", true, true}, Case{"8.0", true, true}, Case{"7.1", false, true},
                          Case{"6.1", false, false}}) {
        Device::setSystemVersion(c.version);
        EXPECT_EQ(AVAudioSession::respondsToRecordPermission(), c.query) << c.version;
        EXPECT_EQ(AVAudioSession::respondsToRequestRecordPermission(), c.request) << c.version;
    }
}

TEST_F(AudioRecordingTest, ARequestAsksTheUserOnceAndAnswersOffTheMainThread) {
    auto session = AVAudioSession::sharedInstance();
    EXPECT_EQ(session->recordPermission(), AVAudioSessionRecordPermission::Undetermined);
    session->setUserAnswersRecordPermission(false);
    std::atomic<int> answers{0};
    // Both start out true, so the false values expected below can only come from the callback.
    std::atomic<bool> granted{true}, onMain{true};
    auto ask = [&] {
        session->requestRecordPermission([&](bool ok) {
            granted = ok;
            onMain = isMainThread();
            // Counted last, so that once the waiting thread sees the new count, granted and onMain
            // already hold this answer. The atomics are needed because the callback runs on
            // another thread.
            ++answers;
        });
    };
    ask();
    // The callback writes to locals of this test, so the test waits for the answer before it goes
    // on.
    ASSERT_TRUE(runUntil([&] { return answers == 1; }));
    EXPECT_FALSE(granted);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(session->recordPermission(), AVAudioSessionRecordPermission::Denied);
    // Asked again, the user is not asked: the kept answer comes back.
    session->setUserAnswersRecordPermission(true);
    ask();
    ASSERT_TRUE(runUntil([&] { return answers == 2; }));
    EXPECT_FALSE(granted);
    // Counts the calls, including the one answered from the kept permission, and not how often the
    // user was asked.
    EXPECT_EQ(session->recordPermissionRequestCount(), 2);
}

} // namespace
} // namespace audiorecordingtest
