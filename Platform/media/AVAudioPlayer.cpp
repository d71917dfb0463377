/*
 * Simulates playback by arithmetic on Clock instead of producing sound. play() opens an entry in a
 * log shared by all players and, for a finite number of loops, sets a timer for the end; stop() or
 * that timer's finish() then fills in the samples heard. Positions are derived from the start time
 * and offset, so nothing has to run while a voice plays.
 */
#include "Platform/media/AVAudioPlayer.h"

#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/media/AVAudioSession.h"
#include "Platform/media/WAVFile.h"

#include <algorithm>
#include <cmath>

namespace platform::media {

namespace {

struct PlayLog {
    std::vector<AVAudioPlayed> entries;
};

std::shared_ptr<PlayLog> playLog() {
    return Singletons::get<PlayLog>([] { return std::make_shared<PlayLog>(); });
}

} // namespace

std::shared_ptr<AVAudioPlayer> AVAudioPlayer::initWithData(std::string_view data, NSError* error) {
    auto wav = WAVFile::parse(data);
    if (!wav) {
        if (error) {
            const int64_t code = fourCharCode("typ?");
            *error = NSError{std::string(NSOSStatusErrorDomain), code,
                             "The operation couldn’t be completed. (OSStatus error " + std::to_string(code) + ".)"};
        }
        return nullptr;
    }
    return std::shared_ptr<AVAudioPlayer>(new AVAudioPlayer(std::move(wav->samples), wav->sampleRate));
}

AVAudioPlayer::~AVAudioPlayer() {
    if (endTimer_) endTimer_->invalidate();
}

double AVAudioPlayer::duration() const { return double(samples_.size()) / rate_; }

double AVAudioPlayer::elapsed() const { return playing_ ? std::max(0.0, Clock::now() - startedAt_) : 0; }

double AVAudioPlayer::currentTime() const {
    if (!playing_) return stoppedAt_;
    const double d = duration();
    const double t = startOffset_ + elapsed();
    // Looping wraps the position: 5 s into a 2 s voice reads 1 s. An empty voice skips fmod, which
    // gives NaN for a zero divisor.
    return d > 0 ? std::fmod(t, d) : 0;
}

bool AVAudioPlayer::play() {
    if (playing_) return true;
    auto session = AVAudioSession::sharedInstance();
    AVAudioPlayed entry;
    entry.category = session->category();
    entry.route = session->currentRouteOutput();
    entry.startTime = Clock::now();
    auto log = playLog();
    log->entries.push_back(std::move(entry));
    // An index is kept because a pointer into the vector would not survive its growth.
    logEntry_ = log->entries.size() - 1;

    playing_ = true;
    startedAt_ = Clock::now();
    startOffset_ = stoppedAt_;
    if (loops_ >= 0) {
        // A 2 s voice with one extra loop, resumed at 0.5 s, has 2 * 2 - 0.5 = 3.5 s left.
        const double remaining = duration() * double(loops_ + 1) - startOffset_;
        std::weak_ptr<AVAudioPlayer> weak = weak_from_this();
        endTimer_ = RunLoop::main().performAfter(std::max(0.0, remaining), [weak] {
            if (auto self = weak.lock()) self->finish();
        });
    }
    return true;
}

void AVAudioPlayer::logHeard(AVAudioPlayed::Ending ending) {
    auto log = playLog();
    if (logEntry_ >= log->entries.size()) return; // the log was reset meanwhile
    auto& entry = log->entries[logEntry_];
    // The small addend keeps rounding from losing a sample: a product of 28.999999999999996 counts
    // as 29.
    const auto heard = size_t(std::floor(elapsed() * rate_ + 1e-6));
    const size_t first = size_t(std::floor(startOffset_ * rate_ + 1e-6));
    entry.samples.clear();
    // Indexes wrap across loops: with 4 samples, a start at 3 and 3 heard, samples 3, 0 and 1 are
    // logged.
    for (size_t i = 0; i < heard && !samples_.empty(); ++i) entry.samples.push_back(samples_[(first + i) % samples_.size()]);
    entry.endTime = Clock::now();
    entry.ending = ending;
}

void AVAudioPlayer::stop() {
    if (!playing_) return;
    // The log and the position are taken while playing_ is still true, as elapsed() gives 0
    // afterwards.
    logHeard(AVAudioPlayed::Ending::Stopped);
    stoppedAt_ = currentTime();
    playing_ = false;
    if (endTimer_) endTimer_->invalidate();
    endTimer_.reset();
}

void AVAudioPlayer::finish() {
    if (!playing_) return;
    logHeard(AVAudioPlayed::Ending::Finished);
    playing_ = false;
    stoppedAt_ = 0;
    // State is reset before the delegate is told, so a play() from the callback starts from the
    // beginning and keeps its new timer.
    endTimer_.reset();
    auto self = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlaying(*self, true);
}

std::vector<AVAudioPlayed> AVAudioPlayer::played() { return playLog()->entries; }

} // namespace platform::media
