/*
 * Records voice takes and turns each finished one into an AMR file. The public start, stop and
 * cancel calls and the system recorder's events only post tasks to one serial queue, and those
 * tasks work on the current take, its timer and the list of stopped takes without a lock. A take
 * runs from startTask to stopTask or its length limit; the finish event then brings it to endTake,
 * which passes a good one to encodeTask. Takes are matched by their system recorder, so events of
 * cancelled or replaced ones are dropped. The delegate has a mutex, and the permission code and
 * limits are atomic, because other threads use them too.
 */
#include "Media/Audio/QXAudioRecorder.h"

#include "Core/Utils.h"
#include "Media/Audio/QXAudioConvert.h"
#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/OwnFile.h"
#include "Platform/Paths.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::media::AVAudioRecorder;
using platform::media::AVAudioSession;

namespace {

constexpr double kMeterInterval = 0.1;
// How many seconds past now a take's name may move to find a free file.
constexpr int kNameTries = 1000;

struct Limits {
    // Set from the callers' threads and read on the recorder thread, hence atomic.
    std::atomic<int64_t> max{60};
    std::atomic<int64_t> min{1};
};

Limits& limits() {
    static Limits* made = [] {
        auto* l = new Limits();
        platform::Singletons::addResetHook([l] {
            // The same values as the initialisers above; the two places have to change together.
            l->max = 60;
            l->min = 1;
        });
        return l;
    }();
    return *made;
}

// The recorded file goes to QXAudioConvert::amrDataFromWaveData as it is, so a change of rate,
// channels or depth has to suit that conversion.
const platform::media::AudioSettings& recordSettings() {
    static const platform::media::AudioSettings settings = {
        {std::string(platform::media::AVFormatIDKey), platform::media::kAudioFormatLinearPCM},
        {std::string(platform::media::AVSampleRateKey), 8000.0},
        {std::string(platform::media::AVNumberOfChannelsKey), 1},
        {std::string(platform::media::AVLinearPCMBitDepthKey), 16},
    };
    return settings;
}

// "%.0f.<ext>" of the current time moved on by `seconds`.
std::string timeName(double now, int seconds, const char* extension) {
    // The sum is rounded to a whole number: a time of 1000.4 moved on by 2 with "caf" gives
    // "1002.caf".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f.%s", now + seconds, extension);
    return buf;
}

// Creates, exclusively, the file of the first name from now on whose file does not
// exist yet, and returns its path; empty when none can be made.
std::string reserveFile(const std::function<std::string(const std::string&)>& pathOf, const char* extension) {
    // Read once, so that the tries are consecutive seconds: from 1000, with 1000.amr and 1001.amr
    // taken, the third try makes 1002.amr.
    const double now = platform::Clock::now();
    for (int k = 0; k < kNameTries; ++k) {
        const std::string path = pathOf(timeName(now, k, extension));
        if (path.empty()) return {};
        // O_CREAT with O_EXCL checks and creates in one step; a separate test for existence would
        // leave a gap in which the name could be taken. The empty file stays behind as the
        // reservation.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another try; an error such as a missing folder would come
        // back for each later name.
        if (errno != EEXIST) return {};
    }
    return {};
}

void removeFile(const std::string& path) {
    // An empty path stands for "no file", as dropCurrentTake and stopTask leave it.
    if (!path.empty()) platform::ownfile::removeFile(path);
}

// Whole seconds, halves to the even second.
int64_t roundedSeconds(double t) { return static_cast<int64_t>(std::nearbyint(t)); }

} // namespace

std::shared_ptr<QXAudioRecorder> QXAudioRecorder::shareRecorder() {
    // Safe from any thread: one creator makes the instance, the others wait for it.
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    return platform::Singletons::get<QXAudioRecorder>([] { return std::make_shared<QXAudioRecorder>(); });
}

QXAudioRecorder::QXAudioRecorder() : queue_(platform::DispatchQueue::createSerial("QXRecorderThread")) {
    using platform::media::AVAudioSessionRecordPermission;
    // The state is read from the system only here; afterwards the code changes only through
    // checkRecordAvailableBlock.
    if (AVAudioSession::respondsToRecordPermission()) {
        switch (AVAudioSession::sharedInstance()->recordPermission()) {
        case AVAudioSessionRecordPermission::Undetermined:
            recordPermission_ = kPermissionUndetermined;
            break;
        case AVAudioSessionRecordPermission::Denied:
            recordPermission_ = kPermissionDenied;
            break;
        case AVAudioSessionRecordPermission::Granted:
            recordPermission_ = kPermissionGranted;
            break;
        }
    } else if (AVAudioSession::respondsToRequestRecordPermission()) {
        recordPermission_ = kPermissionNotDetermined;
    } else {
        recordPermission_ = kPermissionGranted;
    }
}

// The queue's thread runs what is already posted, then ends.
QXAudioRecorder::~QXAudioRecorder() {
    if (refreshTimer_) refreshTimer_->invalidate();
}

int64_t QXAudioRecorder::maxVoiceLength() { return limits().max.load(); }
void QXAudioRecorder::setMaxVoiceLength(int64_t seconds) { limits().max = seconds; }
int64_t QXAudioRecorder::minVoiceLength() { return limits().min.load(); }
void QXAudioRecorder::setMinVoiceLength(int64_t seconds) { limits().min = seconds; }

std::shared_ptr<QXAudioRecorderDelegate> QXAudioRecorder::delegate() const {
    // Reading a weak_ptr while another thread assigns it is a data race, hence the mutex. The
    // returned shared_ptr keeps the delegate alive after the mutex is released.
    std::lock_guard<std::mutex> lock(delegateMutex_);
    return delegate_.lock();
}

void QXAudioRecorder::setDelegate(std::weak_ptr<QXAudioRecorderDelegate> delegate) {
    std::lock_guard<std::mutex> lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

void QXAudioRecorder::report(std::function<void(QXAudioRecorderDelegate&)> deliver) {
    std::weak_ptr<QXAudioRecorder> weak = weak_from_this();
    platform::DispatchQueue::main()->async([weak, deliver = std::move(deliver)] {
        auto self = weak.lock();
        if (!self) return;
        // delegate() has released the mutex before the report is delivered, so a delegate may call
        // setDelegate from within its callback without a deadlock.
        if (auto delegate = self->delegate()) deliver(*delegate);
    });
}

// ---- Calls from the users ----------------------------------------------------------------

void QXAudioRecorder::startRecord() {
    // A queued task holds the recorder weakly and does nothing once it is gone; while the task
    // runs, the locked pointer keeps it alive. The stop, cancel and event tasks work the same way.
    std::weak_ptr<QXAudioRecorder> weak = weak_from_this();
    queue_->async([weak] {
        if (auto self = weak.lock()) self->startTask();
    });
}

void QXAudioRecorder::stopRecord() {
    std::weak_ptr<QXAudioRecorder> weak = weak_from_this();
    queue_->async([weak] {
        if (auto self = weak.lock()) self->stopTask();
    });
}

void QXAudioRecorder::cancelRecord() {
    std::weak_ptr<QXAudioRecorder> weak = weak_from_this();
    queue_->async([weak] {
        if (auto self = weak.lock()) self->cancelTask();
    });
}

void QXAudioRecorder::clearDeleateAndCanceRecorder() {
    cancelRecord();
    setDelegate({});
}

void QXAudioRecorder::checkRecordAvailableBlock(std::function<void(bool granted)> block) {
    const int64_t code = recordPermission_.load();
    if (code == kPermissionGranted) {
        if (block) block(true);
        return;
    }
    if (code == kPermissionDenied) {
        if (block) block(false);
        return;
    }
    if (!AVAudioSession::respondsToRequestRecordPermission()) return;
    // Marked as asked before the request goes out, so that the answer, which may come at
    // once on another thread, never sees the state from before the question.
    int64_t notDetermined = kPermissionNotDetermined;
    // Changes only 0 to 1, so an answer already stored as 2 or 3 is not overwritten.
    recordPermission_.compare_exchange_strong(notDetermined, kPermissionUndetermined);
    std::weak_ptr<QXAudioRecorder> weak = weak_from_this();
    AVAudioSession::sharedInstance()->requestRecordPermission([weak, block = std::move(block)](bool granted) {
        // The caller is answered even if the recorder is gone by then; only storing the code needs
        // it.
        if (block) block(granted);
        if (auto self = weak.lock()) self->recordPermission_ = granted ? kPermissionGranted : kPermissionDenied;
    });
}

// ---- The system recorder's events (main loop) ----------------------------------------------

void QXAudioRecorder::audioRecorderDidFinishRecording(AVAudioRecorder& recorder, bool successfully) {
    std::weak_ptr<QXAudioRecorder> weak = weak_from_this();
    // Held until the task has run, so that no other recorder can take its address meanwhile.
    auto which = recorder.shared_from_this();
    queue_->async([weak, which, successfully] {
        if (auto self = weak.lock()) self->endTake(which.get(), successfully);
    });
}

void QXAudioRecorder::audioRecorderEncodeErrorDidOccur(AVAudioRecorder& recorder, const platform::NSError&) {
    std::weak_ptr<QXAudioRecorder> weak = weak_from_this();
    auto which = recorder.shared_from_this();
    // The empty optional marks an encode error, which endTake reports as code 3, whereas an
    // unsuccessful finish (false) becomes code 2.
    queue_->async([weak, which] {
        if (auto self = weak.lock()) self->endTake(which.get(), std::nullopt);
    });
}

// ---- Recorder thread ---------------------------------------------------------------------

void QXAudioRecorder::invalidateTimer() {
    if (refreshTimer_) refreshTimer_->invalidate();
    refreshTimer_.reset();
}

// Ends the current take without a report and deletes its file; with no take it does nothing.
void QXAudioRecorder::dropCurrentTake() {
    if (recorder_) {
        // Cleared before stop(), so that the finish caused by the stop is not sent back here as an
        // event.
        recorder_->setDelegate({});
        recorder_->stop();
        recorder_.reset();
    }
    removeFile(cafFilePath_);
    cafFilePath_.clear();
}

void QXAudioRecorder::startTask() {
    auto session = AVAudioSession::sharedInstance();
    // The system delivers microphone input only under a category that allows recording, so this
    // comes before the recorder is prepared.
    session->setCategory(platform::media::AVAudioSessionCategoryRecord);
    session->setActive(true);

    // A take still running is replaced silently: it ends here, unreported, and its file goes.
    dropCurrentTake();
    const double now = platform::Clock::now();
    cafFilePath_ = reserveFile([](const std::string& name) { return Utils::tempPath(name); }, "caf");
    // With no reserved file the plain name of the current time is used, so the system recorder
    // still gets a path and its own answer decides whether the take starts.
    if (cafFilePath_.empty()) cafFilePath_ = Utils::tempPath(timeName(now, 0, "caf"));
    recorder_ = AVAudioRecorder::initWithURL(cafFilePath_, recordSettings());
    if (recorder_) {
        recorder_->setDelegate(weak_from_this());
        recorder_->setMeteringEnabled(true);
    }
    // Without this, a take that ended by itself before its first tick would carry the length of
    // the take before it. The old timer also goes before the failure return below, so a failed
    // start leaves none ticking.
    voiceLength_ = 0;
    invalidateTimer();
    if (!recorder_ || !recorder_->prepareToRecord()) {
        report([](QXAudioRecorderDelegate& d) { d.didRecordFailedWithError(1); });
        // Needed even when no recorder was made, because the reserved file already exists.
        dropCurrentTake();
        return;
    }
    // At this limit the system recorder stops by itself, and the finish event then finds the take
    // still in recorder_. A limit changed later does not alter the running take's duration.
    recorder_->recordForDuration(static_cast<double>(maxVoiceLength()));
    std::weak_ptr<QXAudioRecorder> weak = weak_from_this();
    // Scheduled on the recorder queue, so a tick never runs in the middle of a start, stop or
    // cancel.
    refreshTimer_ = queue_->scheduleTimer(kMeterInterval, true, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->meterTick();
    });
    report([](QXAudioRecorderDelegate& d) { d.didStartRecord(); });
}

void QXAudioRecorder::meterTick() {
    // A take that has reached its limit may still be here until its finish event gets its turn;
    // such ticks are skipped and voiceLength_ keeps the last value.
    if (!recorder_ || !recorder_->isRecording()) return;
    recorder_->updateMeters();
    const double peak = recorder_->peakPowerForChannel(0);
    // The peak is in decibels with 0 as full scale, and 10^(dB/20) turns it into an amplitude: 0
    // gives 1, -20 gives 0.1, -40 gives 0.01.
    const auto meters = static_cast<float>(std::pow(10.0, 0.05 * peak));
    const double t = recorder_->currentTime();
    voiceLength_ = roundedSeconds(t);
    report([meters](QXAudioRecorderDelegate& d) { d.didRecordingWithMeters(meters); });
    report([t](QXAudioRecorderDelegate& d) { d.didRecordingWithLength(t); });
}

void QXAudioRecorder::stopTask() {
    invalidateTimer();
    if (!recorder_) return;
    // Read before the stop, because the system recorder gives its current time only while it
    // records.
    voiceLength_ = roundedSeconds(recorder_->currentTime());
    // The rounded length is compared: with a minimum of 1, a take of 0.5 s rounds to 0 and fails
    // with code 4, while 0.6 s rounds to 1 and passes.
    if (voiceLength_ < minVoiceLength()) {
        report([](QXAudioRecorderDelegate& d) { d.didRecordFailedWithError(4); });
        dropCurrentTake();
        return;
    }
    // The take waits for its finish with its own path and length; a new take may start meanwhile.
    stopped_.push_back(Take{recorder_, cafFilePath_, voiceLength_});
    // The local keeps the recorder for the stop below, while the cleared members are free for the
    // next startTask. The finish that follows finds the take in stopped_.
    auto recorder = std::move(recorder_);
    recorder_.reset();
    cafFilePath_.clear();
    recorder->stop();
}

void QXAudioRecorder::cancelTask() {
    invalidateTimer();
    dropCurrentTake();
    // Stopped takes not yet encoded are cancelled too.
    for (auto& take : stopped_) {
        // No further events come from this recorder, and one already posted finds no take in
        // takeOf.
        take.recorder->setDelegate({});
        removeFile(take.cafFilePath);
    }
    stopped_.clear();
    // Sent even when there was no take to cancel.
    report([](QXAudioRecorderDelegate& d) { d.didCancelRecord(); });
}

// Hands over the ended take and removes it from the recorder's state, so a second event of the
// same system recorder finds nothing and each take is settled once.
std::optional<QXAudioRecorder::Take> QXAudioRecorder::takeOf(const AVAudioRecorder* recorder) {
    if (recorder_ && recorder_.get() == recorder) {
        // The take ended by itself at the length limit, with the last tick's length.
        Take take{recorder_, cafFilePath_, voiceLength_};
        recorder_.reset();
        cafFilePath_.clear();
        // No stopTask ran for this take, so its timer is still ticking and has to end here.
        invalidateTimer();
        return take;
    }
    for (auto it = stopped_.begin(); it != stopped_.end(); ++it) {
        if (it->recorder.get() != recorder) continue;
        Take take = std::move(*it);
        stopped_.erase(it);
        return take;
    }
    return std::nullopt; // cancelled or replaced meanwhile
}

void QXAudioRecorder::endTake(const AVAudioRecorder* recorder, std::optional<bool> finished) {
    auto take = takeOf(recorder);
    if (!take) return;
    take->recorder->setDelegate({});
    // An empty optional does not equal true, so both an unsuccessful finish and an encode error go
    // on to the failure report. A successful take leaves the deletion of its file to encodeTask.
    if (finished == true) {
        encodeTask(*take);
        return;
    }
    const int64_t code = finished.has_value() ? 2 : 3;
    report([code](QXAudioRecorderDelegate& d) { d.didRecordFailedWithError(code); });
    removeFile(take->cafFilePath);
}

void QXAudioRecorder::encodeTask(const Take& take) {
    std::error_code ec;
    std::optional<std::string> amr;
    if (fs::exists(take.cafFilePath, ec)) {
        if (auto caf = Utils::contentsOfFile(take.cafFilePath)) amr = QXAudioConvert::amrDataFromWaveData(*caf);
    }
    // The temporary file goes whether or not the conversion worked, since the result is already in
    // memory.
    removeFile(take.cafFilePath);
    std::string path;
    if (amr) {
        // The name is reserved only once there is data, so a failed conversion leaves no empty
        // file in the media cache.
        path = reserveFile([](const std::string& name) { return Utils::cachePathForMedia(name); }, "amr");
        if (!path.empty() && !Utils::writeFileAtomically(path, *amr)) {
            // Takes away the reserved file, so that no empty voice stays in the cache; the cleared
            // path then leads to the failure report.
            removeFile(path);
            path.clear();
        }
    }
    // An unreadable take, a failed conversion, no free name and a failed write all meet here as
    // code 3.
    if (path.empty()) {
        report([](QXAudioRecorderDelegate& d) { d.didRecordFailedWithError(3); });
        return;
    }
    // With limits of 1 and 60, a length of 61 is reported as 60, and a take that ended before a
    // tick had counted a second as 1. If the minimum were above the maximum, the minimum would
    // win.
    const int64_t length = std::max(std::min(take.voiceLength, maxVoiceLength()), minVoiceLength());
    report([path, length](QXAudioRecorderDelegate& d) { d.didRecordFinishedWithFilePath(path, length); });
}
