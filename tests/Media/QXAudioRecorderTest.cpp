/*
 * Drives the shared voice recorder through takes on a controlled clock and checks the delegate's
 * reports, the files left on disk and the permission codes. The fixture makes the recorder on
 * first use with a Reports object as its delegate; start(), hold() and stop() each let the
 * recorder thread and the main loop run dry before returning. Tests that need two requests to
 * overlap call the recorder directly and settle once afterwards. A take is a .caf in the temporary
 * folder that becomes an .amr in the cache folder, both named by the clock, which stands at
 * 1700000000 when a test begins.
 */
#include "Media/Audio/QXAudioConvert.h"
#include "Media/Audio/QXAudioRecorder.h"

#include "support/AppFixture.h"
#include "support/KeptFolder.h"
#include "support/VoiceSamples.h"

#include "Platform/Bundle.h"
#include "Platform/DispatchQueue.h"
#include "Platform/Paths.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/media/AVAudioSession.h"
#include "Platform/media/Microphone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <thread>

namespace audiorecordertest {
namespace {

namespace fs = std::filesystem;
using platform::media::AVAudioSession;
using platform::media::AVAudioSessionRecordPermission;
using platform::media::Microphone;
using testsupport::AppFixture;

// Every report, in order, as text; meters and lengths also as numbers.
struct Reports : QXAudioRecorderDelegate {
    // Code 4 is logged as "error 4" and a two-second result as "finish 2", so comparing one vector
    // checks kind, value and order together.
    std::vector<std::string> log;
    std::vector<float> meters;
    std::vector<double> lengths;
    std::vector<std::string> paths;
    std::vector<int64_t> finishedLengths;

    void didStartRecord() override { log.push_back("start"); }
    void didRecordFailedWithError(int64_t code) override { log.push_back("error " + std::to_string(code)); }
    void didRecordingWithMeters(float m) override {
        meters.push_back(m);
        log.push_back("meters");
    }
    void didRecordingWithLength(double t) override {
        lengths.push_back(t);
        log.push_back("length");
    }
    void didRecordFinishedWithFilePath(const std::string& path, int64_t length) override {
        paths.push_back(path);
        finishedLengths.push_back(length);
        log.push_back("finish " + std::to_string(length));
    }
    void didCancelRecord() override { log.push_back("cancel"); }

    // The log without the ticks.
    std::vector<std::string> outcomes() const {
        // Ticks are dropped because their number grows with the take; the rest keep their order,
        // so start, meters, length, finish 2 becomes start, finish 2.
        std::vector<std::string> out;
        for (const auto& e : log)
            if (e != "meters" && e != "length") out.push_back(e);
        return out;
    }
};

// Binary mode keeps the encoded bytes as they are. A file that can't be opened gives an empty
// string, so a size check fails instead of throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> filesWithExtension(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    // With an error code the iterator doesn't throw on a missing folder, it is simply at its end.
    // voices() can therefore be asked before the cache folder exists and answers with an empty
    // list.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == extension) out.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make comparisons with fixed lists
    // stable.
    std::sort(out.begin(), out.end());
    return out;
}

class QXAudioRecorderTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Set before the recorder exists, since recorder() makes it only on first use. The
        // permission tests replace this state before their first call to recorder().
        AVAudioSession::sharedInstance()->setRecordPermission(AVAudioSessionRecordPermission::Granted);
    }
    // Made lazily so that a test can first choose the system version and the permission state,
    // which the recorder's code at creation depends on. The delegate is set once, so later changes
    // to what is recorded must be made inside the same Reports object.
    QXAudioRecorder& recorder() {
        if (!recorder_) {
            recorder_ = QXAudioRecorder::shareRecorder();
            recorder_->setDelegate(reports);
        }
        return *recorder_;
    }
    // Runs the recorder thread and the main loop until neither has anything left.
    void settle() {
        // The queue is serial, so the empty sync returns only after the tasks posted before it
        // have run. Main loop work may post to the recorder thread again, hence the repeat until a
        // turn finds the main loop idle. The bound turns endless reposting into a test failure
        // instead of a hang.
        for (int turn = 0; turn < 1000; ++turn) {
            recorder().recorderQueue()->sync([] {});
            if (!platform::RunLoop::main().runOnce()) return;
        }
        FAIL() << "the recorder never settled";
    }
    void start() {
        recorder().startRecord();
        settle();
    }
    // Moves the clock and then settles, so the work that came due is finished before the test
    // looks at reports or files.
    void hold(double seconds) {
        advance(seconds);
        settle();
    }
    void stop() {
        recorder().stopRecord();
        settle();
    }
    std::string cacheFolder() const { return platform::paths::documents() + "/Cache"; }
    std::vector<std::string> takes() const { return filesWithExtension(platform::paths::temporary(), ".caf"); }
    std::vector<std::string> voices() const { return filesWithExtension(cacheFolder(), ".amr"); }

    std::shared_ptr<Reports> reports = std::make_shared<Reports>();

private:
    std::shared_ptr<QXAudioRecorder> recorder_;
};

TEST_F(QXAudioRecorderTest, TheRecorderIsOneInstanceWithAThreadOfItsOwn) {
    // The slots exist before the threads start, so each thread writes its own element and the
    // vector never reallocates under them. The four calls may race, and still have to give the
    // same instance.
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
    EXPECT_EQ(QXAudioRecorder::maxVoiceLength(), 60);
    EXPECT_EQ(QXAudioRecorder::minVoiceLength(), 1);
}

TEST_F(QXAudioRecorderTest, ATakeRecordsOnTheRecorderThreadAndBecomesAnAmrFileInTheCache) {
    start();
    EXPECT_EQ(reports->outcomes(), std::vector<std::string>{"start"});
    EXPECT_EQ(AVAudioSession::sharedInstance()->category(), "AVAudioSessionCategoryRecord");
    EXPECT_TRUE(AVAudioSession::sharedInstance()->isActive());
    // The name is the clock's second at the start; the voice file below is named when it is
    // encoded, two seconds later, hence 1700000002.
    EXPECT_EQ(takes(), std::vector<std::string>{"1700000000.caf"});
    hold(2);
    stop();
    EXPECT_EQ(reports->outcomes(), (std::vector<std::string>{"start", "finish 2"}));
    ASSERT_EQ(reports->paths.size(), 1u);
    EXPECT_EQ(reports->paths[0], cacheFolder() + "/1700000002.amr");
    const std::string amr = readFile(reports->paths[0]);
    // Two seconds: 16000 samples and the edit count, 100 frames.
    EXPECT_EQ(amr.size(), 6u + 100 * 32);
    EXPECT_EQ(amr.substr(0, 6), "#!AMR\n");
    EXPECT_TRUE(takes().empty()); // the take is deleted once encoded
}

TEST_F(QXAudioRecorderTest, AToneKeepsItsPitchThroughTheTake) {
    Microphone::useTone(440, 0.5);
    start();
    hold(2);
    stop();
    ASSERT_EQ(reports->paths.size(), 1u);
    const auto wav = QXAudioConvert::wavDataFromAmrData(readFile(reports->paths[0]));
    ASSERT_TRUE(wav);
    // A sine crosses zero twice in each cycle, so 440 Hz gives 880 crossings a second. A wrong
    // sample rate on the way through recording, encoding or decoding would shift this count.
    EXPECT_NEAR(testsupport::zeroCrossingsPerSecond(testsupport::samplesOfWav(*wav), 8000), 880, 10);
}

struct StopCase {
    const char* name;
    double seconds;
    std::vector<std::string> outcomes;
    size_t files;
};

// GoogleTest finds this by its name and argument types and prints the case name in failure
// messages, in place of the raw bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class QXAudioRecorderStopTest : public QXAudioRecorderTest, public ::testing::WithParamInterface<StopCase> {};

// The length is rounded before it is compared with the minimum of one second. 0.4 rounds to 0 and
// fails with code 4, while 0.6 rounds to 1 and passes. 1.5 and 2.5 both give 2, since a half goes
// to the even neighbour.
TEST_P(QXAudioRecorderStopTest, TheLengthIsRoundedHalvesToEvenAndShortTakesFail) {
    const auto& c = GetParam();
    start();
    hold(c.seconds);
    stop();
    EXPECT_EQ(reports->outcomes(), c.outcomes);
    EXPECT_EQ(voices().size(), c.files);
    EXPECT_TRUE(takes().empty());
    // Whatever the outcome, the take is over: a second stop reports nothing.
    stop();
    EXPECT_EQ(reports->outcomes(), c.outcomes);
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so 0.4 seconds is
// written 0_4 in the case names.
INSTANTIATE_TEST_SUITE_P(QXAudioRecorder, QXAudioRecorderStopTest,
                         ::testing::Values(StopCase{"At0_4sTooShort", 0.4, {"start", "error 4"}, 0},
                                           StopCase{"At0_6sOneSecond", 0.6, {"start", "finish 1"}, 1},
                                           StopCase{"At1_5sTwoSeconds", 1.5, {"start", "finish 2"}, 1},
                                           StopCase{"At2_5sTwoSeconds", 2.5, {"start", "finish 2"}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QXAudioRecorderTest, ATakeHeldPastTheLimitEndsByItselfAtSixtySeconds) {
    start();
    hold(61);
    EXPECT_EQ(reports->outcomes(), (std::vector<std::string>{"start", "finish 60"}));
    // Kept so that the end of the test can show that neither a late stop nor another second of
    // time brings more ticks.
    const size_t ticks = reports->lengths.size();
    // Ticks come a tenth of a second apart, so the last one may fall one step before the limit;
    // the tolerance allows for that step.
    EXPECT_NEAR(reports->lengths.back(), 60, 0.11);
    // Sixty seconds at 50 frames a second is 3000 frames of 32 bytes after the six-byte header, so
    // the extra second held is not in the file.
    EXPECT_EQ(readFile(reports->paths.at(0)).size(), 6u + 3000 * 32);
    stop();
    hold(1);
    EXPECT_EQ(reports->outcomes(), (std::vector<std::string>{"start", "finish 60"}));
    EXPECT_EQ(reports->lengths.size(), ticks);
}

TEST_F(QXAudioRecorderTest, EveryTenthOfASecondTheMeterComesBeforeTheLength) {
    struct Case {
        const char* name;
        double amplitude; // of a 2 kHz tone, whose samples reach it exactly
        float meter;
        float tolerance;
    };
    // The meter is linear, not in decibels: -20 dB is 10^(-20/20) = 0.1. Silence reads 1e-8, which
    // is 10^(-160/20), so it is small but not zero and needs a much tighter tolerance than the
    // other cases.
    for (const Case& c : {Case{"full scale", 1.0, 1.0f, 1e-4f}, Case{"-20 dB", 0.1, 0.1f, 1e-4f},
                          Case{"silence", 0.0, 1e-8f, 1e-12f}}) {
        *reports = Reports{};
        Microphone::useTone(2000, c.amplitude);
        start();
        // 0.35 seconds covers the ticks at 0.1, 0.2 and 0.3 and stops halfway to the next, so
        // rounding in the clock can't change the count of three.
        hold(0.35);
        stop();
        ASSERT_EQ(reports->meters.size(), 3u) << c.name;
        for (float m : reports->meters) EXPECT_NEAR(m, c.meter, c.tolerance) << c.name;
        ASSERT_EQ(reports->lengths.size(), 3u) << c.name;
        EXPECT_NEAR(reports->lengths[0], 0.1, 1e-6) << c.name;
        EXPECT_NEAR(reports->lengths[2], 0.3, 1e-6) << c.name;
        EXPECT_EQ(std::vector<std::string>(reports->log.begin(), reports->log.begin() + 3),
                  (std::vector<std::string>{"start", "meters", "length"}))
            << c.name;
    }
}

TEST_F(QXAudioRecorderTest, TakesStoppedAndStartedInOneSecondGetVoiceFilesOfTheirOwn) {
    start();
    hold(0.6);
    // Neither call is settled, so the second take starts before the first is reported, which is
    // why both starts precede both finishes below. Names use the rounded second: 0.6 gives
    // 1700000001, and 1.4 rounds to the same second, so the second voice has to move on to
    // 1700000002.
    recorder().stopRecord();
    recorder().startRecord();
    settle();
    hold(0.8); // encoded at 1.4 s, in the same second as the first take
    stop();
    EXPECT_EQ(reports->outcomes(), (std::vector<std::string>{"start", "start", "finish 1", "finish 1"}));
    ASSERT_EQ(reports->paths.size(), 2u);
    EXPECT_EQ(fs::path(reports->paths[0]).filename(), "1700000001.amr");
    EXPECT_EQ(fs::path(reports->paths[1]).filename(), "1700000002.amr");
    // Each file holds its own take: 0.6 s and 0.8 s.
    EXPECT_EQ(readFile(reports->paths[0]).size(), 6u + 30 * 32);
    EXPECT_EQ(readFile(reports->paths[1]).size(), 6u + 40 * 32);
    EXPECT_TRUE(takes().empty());
}

TEST_F(QXAudioRecorderTest, ANewTakeNeverSharesTheFileOfOneWaitingToBeEncoded) {
    // Shifts the clock so that both starts, at 0.6 and 1.2 seconds, round to 1700000001. Without
    // this the takes would get different names by themselves and the clash would not be tested.
    hold(0.6);
    start(); // "1700000001.caf"
    hold(0.6);
    recorder().stopRecord();
    recorder().startRecord(); // in the same second, while the first still waits for its encoding
    settle();
    // Only the second take's file is left once settled: the first was encoded and deleted, and the
    // second took the next free name.
    EXPECT_EQ(takes(), std::vector<std::string>{"1700000002.caf"});
    hold(0.8);
    stop();
    EXPECT_EQ(reports->outcomes(), (std::vector<std::string>{"start", "start", "finish 1", "finish 1"}));
    ASSERT_EQ(reports->paths.size(), 2u);
    EXPECT_EQ(readFile(reports->paths[0]).size(), 6u + 30 * 32);
    EXPECT_EQ(readFile(reports->paths[1]).size(), 6u + 40 * 32);
}

TEST_F(QXAudioRecorderTest, AnExistingVoiceFileIsNeverOverwritten) {
    fs::create_directories(cacheFolder());
    // Occupies the name that a voice encoded two seconds after the clock's beginning would get, so
    // the recorder has to choose the next second.
    std::ofstream(cacheFolder() + "/1700000002.amr") << "kept";
    start();
    hold(2);
    stop();
    ASSERT_EQ(reports->paths.size(), 1u);
    EXPECT_EQ(fs::path(reports->paths[0]).filename(), "1700000003.amr");
    EXPECT_EQ(readFile(cacheFolder() + "/1700000002.amr"), "kept");
}

TEST_F(QXAudioRecorderTest, StartingDuringATakeReplacesItSilently) {
    start();
    hold(1);
    // The replaced take has no report of its own, so its end shows only on disk: one take remains,
    // under another name. The final length of 2 counts from the second start, not the first.
    const auto first = takes();
    start();
    EXPECT_EQ(reports->outcomes(), (std::vector<std::string>{"start", "start"}));
    EXPECT_EQ(takes().size(), 1u);
    EXPECT_NE(takes(), first);
    hold(2);
    stop();
    EXPECT_EQ(reports->outcomes(), (std::vector<std::string>{"start", "start", "finish 2"}));
    EXPECT_EQ(voices().size(), 1u);
}

TEST_F(QXAudioRecorderTest, CancelReportsEvenWhenIdleAndStopWhenIdleReportsNothing) {
    // A stop without a take is silent, but a cancel is reported even then, so callers can't read a
    // cancel report as proof that something was recording.
    stop();
    EXPECT_TRUE(reports->log.empty());
    recorder().cancelRecord();
    settle();
    EXPECT_EQ(reports->outcomes(), std::vector<std::string>{"cancel"});

    start();
    hold(3);
    recorder().cancelRecord();
    settle();
    hold(1);
    stop();
    EXPECT_EQ(reports->outcomes(), (std::vector<std::string>{"cancel", "start", "cancel"}));
    EXPECT_TRUE(voices().empty());
    EXPECT_TRUE(takes().empty());
}

TEST_F(QXAudioRecorderTest, ACancelRightAfterAStopDropsTheTakeBeforeItIsEncoded) {
    start();
    hold(2);
    // Both requests are posted before anything settles, so the cancel reaches the take after its
    // stop but before its encoding. The outcome is a single cancel with no finish, and neither
    // file stays.
    recorder().stopRecord();
    recorder().cancelRecord();
    settle();
    EXPECT_EQ(reports->outcomes(), (std::vector<std::string>{"start", "cancel"}));
    EXPECT_TRUE(voices().empty());
    EXPECT_TRUE(takes().empty());
}

TEST_F(QXAudioRecorderTest, ClearingTheDelegateCancelsTheTakeAndReportsNothing) {
    start();
    hold(2);
    recorder().clearDeleateAndCanceRecorder();
    // Checked before settling: the delegate is gone as soon as the call returns, so the cancel
    // carried out later has nobody to report to.
    EXPECT_EQ(recorder().delegate(), nullptr);
    settle();
    hold(1);
    EXPECT_EQ(reports->outcomes(), std::vector<std::string>{"start"});
    EXPECT_TRUE(voices().empty());
    EXPECT_TRUE(takes().empty());
}

TEST_F(QXAudioRecorderTest, AFolderWhereTheVoiceIsWrittenFirstIsSetAsideAndTheVoiceSaved) {
    // The name the voice's bytes go to before they take its own is the app's: what stands
    // there is moved aside with what it holds, never deleted, and the take is not lost.
    fs::create_directories(cacheFolder() + "/1700000002.amr.part/inside");
    start();
    hold(2);
    stop();
    EXPECT_EQ(reports->outcomes(), (std::vector<std::string>{"start", "finish 2"}));
    ASSERT_EQ(reports->paths.size(), 1u);
    EXPECT_EQ(readFile(reports->paths[0]).substr(0, 6), "#!AMR\n");
    // Counts the folders moved aside that still hold "inside". Exactly one shows that the obstacle
    // was renamed with its content, not deleted or copied several times.
    size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(cacheFolder()))
        if (entry.path().filename().string().rfind("1700000002.amr.part.damaged-", 0) == 0 &&
            fs::is_directory(entry.path() / "inside"))
            ++aside;
    EXPECT_EQ(aside, 1u);
}

struct FailureCase {
    const char* name;
    int64_t code;
    // Each runs, when given: before the start, while the take records, and on the
    // recorder thread right after the stop task.
    std::function<void()> beforeStart = nullptr;
    std::function<void()> whileRecording = nullptr;
    std::function<void(const std::string& take)> afterStop = nullptr;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// A plain file where the folder should be, in a folder that keeps it there (the app
// would set it aside and make the folder again): nothing can be made in it.
std::unique_ptr<testsupport::KeptFolder> g_blockedParent;
// The folder has to be removed first, because a file can't be created under the name of an
// existing directory. The holder lives in a global, so whoever calls this must reset it before the
// next test.
void blockFolder(const std::string& folder) {
    fs::remove_all(folder);
    std::ofstream(folder) << "a file where the folder should be";
    g_blockedParent = std::make_unique<testsupport::KeptFolder>(fs::path(folder).parent_path().string());
}

class QXAudioRecorderFailureTest : public QXAudioRecorderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(QXAudioRecorderFailureTest, EachFailureIsReportedWithItsCodeAndLeavesNoFiles) {
    const auto& c = GetParam();
    // Releases the blocked folder on each way out of the body, including the skips and the early
    // return, so that it can't affect the following case.
    struct Unblock {
        ~Unblock() { g_blockedParent.reset(); }
    } unblock;
    if (c.beforeStart) c.beforeStart();
    if (g_blockedParent && !g_blockedParent->held()) GTEST_SKIP() << g_blockedParent->why();
    start();
    // With code 1 no take was ever made, so looking up the first take below would throw; these
    // cases end here.
    if (c.code == 1) {
        EXPECT_EQ(reports->outcomes(), std::vector<std::string>{"error 1"});
        stop(); // nothing is running
        EXPECT_EQ(reports->outcomes(), std::vector<std::string>{"error 1"});
        return;
    }
    // Remembered while the file exists, since its name can't be looked up after the recorder or
    // the case has deleted it.
    const auto take = platform::paths::temporary() + "/" + takes().at(0);
    if (c.whileRecording) c.whileRecording();
    if (g_blockedParent && !g_blockedParent->held()) GTEST_SKIP() << g_blockedParent->why();
    hold(2);
    recorder().stopRecord();
    // Posted behind the stop on the serial queue, so the file is changed after recording has ended
    // and before it is encoded. The lambda borrows locals, which is sound because settle() runs it
    // before they go out of scope.
    if (c.afterStop) recorder().recorderQueue()->async([&] { c.afterStop(take); });
    settle();
    EXPECT_EQ(reports->outcomes(), (std::vector<std::string>{"start", "error " + std::to_string(c.code)}));
    EXPECT_TRUE(voices().empty());
    EXPECT_FALSE(fs::exists(take));
    // The take is over: a stop reports nothing more.
    stop();
    EXPECT_EQ(reports->outcomes().size(), 2u);
}

// Code 1 means the take could not be created and code 2 that it was lost while recording. Code 3
// is shared by a failing microphone, a missing or empty take and a voice folder that can't be
// made. The microphone fails at 1.5 seconds, inside the two seconds held.
INSTANTIATE_TEST_SUITE_P(
    QXAudioRecorder, QXAudioRecorderFailureTest,
    ::testing::Values(
        FailureCase{"NoFileForTheTake", 1, [] { blockFolder(platform::paths::root() + "/tmp"); }},
        FailureCase{"TakeNotWritten", 2, nullptr, [] { fs::remove_all(platform::paths::root() + "/tmp"); }},
        FailureCase{"MicrophoneFails", 3, [] { Microphone::failAfter(1.5); }},
        FailureCase{"TakeGoneBeforeEncoding", 3, nullptr, nullptr, [](const std::string& take) { fs::remove(take); }},
        FailureCase{"TakeEmptiedBeforeEncoding", 3, nullptr, nullptr,
                    [](const std::string& take) { std::ofstream(take, std::ios::trunc); }},
        FailureCase{"NoFolderForTheVoice", 3, nullptr,
                    [] { blockFolder(platform::paths::documents() + "/Cache"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The codes run: 0 when the system can't be queried, 1 undetermined, 2 denied, 3 granted.
struct PermissionCase {
    const char* name;
    const char* systemVersion;
    AVAudioSessionRecordPermission state;
    bool userGrants;
    int64_t atCreation;
    // The answer, the code the block saw, whether it came inside the call, the code after.
    bool granted;
    int64_t seen;
    bool atOnce;
    int64_t after;
};

void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

class QXAudioRecorderPermissionTest : public QXAudioRecorderTest,
                                      public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(QXAudioRecorderPermissionTest, TheBlockGetsTheAnswerBeforeTheCodeChanges) {
    const auto& c = GetParam();
    platform::Device::setSystemVersion(c.systemVersion);
    AVAudioSession::sharedInstance()->setRecordPermission(c.state);
    AVAudioSession::sharedInstance()->setUserAnswersRecordPermission(c.userGrants);
    EXPECT_EQ(recorder().recordPermission(), c.atCreation);

    // The block may run on another thread, so the results are atomic. The counter is raised last;
    // once it reads 1, the other two values are already stored.
    std::atomic<int> answers{0};
    std::atomic<bool> granted{false};
    std::atomic<int64_t> seen{-1};
    recorder().checkRecordAvailableBlock([&](bool ok) {
        granted = ok;
        seen = recorder().recordPermission();
        ++answers;
    });
    // When the answer is already known the block runs inside the call, and the user must not be
    // asked.
    if (c.atOnce) {
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(AVAudioSession::sharedInstance()->recordPermissionRequestCount(), 0);
    }
    // Waits for the code as well as the answer, because the code changes only after the block has
    // returned: an asked and granted user is seen as 1 inside the block and as 3 afterwards.
    ASSERT_TRUE(runUntil([&] { return answers == 1 && recorder().recordPermission() == c.after; }));
    EXPECT_EQ(granted, c.granted);
    EXPECT_EQ(seen, c.seen);
}

// For the settled states userGrants is the opposite of the expected answer, so asking the user by
// mistake would show. Version 7.1 can ask but not query, so its code goes from 0 to 1 while asking
// and then to 3. Version 6.1 has no record permission, so even a denied state counts as granted.
INSTANTIATE_TEST_SUITE_P(
    QXAudioRecorder, QXAudioRecorderPermissionTest,
    ::testing::Values(
        PermissionCase{"Denied", "9.3", AVAudioSessionRecordPermission::Denied, true, 2, false, 2, true, 2},
        PermissionCase{"Granted", "9.3", AVAudioSessionRecordPermission::Granted, false, 3, true, 3, true, 3},
        PermissionCase{"AskedAndGranted", "9.3", AVAudioSessionRecordPermission::Undetermined, true, 1, true, 1, false, 3},
        PermissionCase{"AskedAndDenied", "9.3", AVAudioSessionRecordPermission::Undetermined, false, 1, false, 1, false, 2},
        PermissionCase{"NoQueryAsked", "7.1", AVAudioSessionRecordPermission::Undetermined, true, 0, true, 1, false, 3},
        PermissionCase{"NoPermissionAtAll", "6.1", AVAudioSessionRecordPermission::Denied, false, 3, true, 3, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace audiorecordertest
