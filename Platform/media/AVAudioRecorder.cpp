#include "Platform/media/AVAudioRecorder.h"

#include "Platform/Clock.h"
#include "Platform/OwnFile.h"
#include "Platform/RunLoop.h"
#include "Platform/media/Microphone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::media {

namespace {

// The data body starts at 4096, as the platform lays a fresh recording out.
constexpr uint64_t kFreeBytes = 4096 - 8 - (12 + 32) - 12 - 12;

void appendBE(std::string& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

std::string cafHeaders(double rate, uint64_t dataBytes) {
    std::string out = "caff";
    appendBE(out, 1, 2); // version
    appendBE(out, 0, 2); // flags
    out += "desc";
    appendBE(out, 32, 8);
    uint64_t rateBits;
    static_assert(sizeof rateBits == sizeof rate);
    std::memcpy(&rateBits, &rate, sizeof rate);
    appendBE(out, rateBits, 8);
    appendBE(out, kAudioFormatLinearPCM, 4);
    appendBE(out, 2, 4);  // little-endian integer samples
    appendBE(out, 2, 4);  // bytes per packet
    appendBE(out, 1, 4);  // frames per packet
    appendBE(out, 1, 4);  // channels
    appendBE(out, 16, 4); // bits per channel
    out += "free";
    appendBE(out, kFreeBytes, 8);
    out.append(kFreeBytes, '\0');
    out += "data";
    appendBE(out, 4 + dataBytes, 8);
    appendBE(out, 0, 4); // edit count
    return out;
}

// The file's bytes become `bytes`.
bool replaceContents(int fd, const std::string& bytes) {
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && ownfile::writeAll(fd, bytes);
}

float decibels(int peak) {
    if (peak <= 0) return -160.0f;
    return float(std::min(0.0, 20.0 * std::log10(double(peak) / 32767.0)));
}

double setting(const AudioSettings& settings, std::string_view key, double fallback) {
    auto it = settings.find(key);
    return it == settings.end() ? fallback : it->second;
}

} // namespace

std::shared_ptr<AVAudioRecorder> AVAudioRecorder::initWithURL(const std::string& path, const AudioSettings& settings,
                                                              NSError* error) {
    const double format = setting(settings, AVFormatIDKey, kAudioFormatLinearPCM);
    const double rate = setting(settings, AVSampleRateKey, 44100);
    const double channels = setting(settings, AVNumberOfChannelsKey, 1);
    const double bits = setting(settings, AVLinearPCMBitDepthKey, 16);
    if (path.empty() || format != kAudioFormatLinearPCM || !(rate >= 1000 && rate <= 192000) || channels != 1 ||
        bits != 16) {
        if (error) {
            const int64_t code = fourCharCode("fmt?");
            *error = NSError{std::string(NSOSStatusErrorDomain), code,
                             "The operation couldn’t be completed. (OSStatus error " + std::to_string(code) + ".)"};
        }
        return nullptr;
    }
    return std::shared_ptr<AVAudioRecorder>(new AVAudioRecorder(path, rate));
}

AVAudioRecorder::~AVAudioRecorder() {
    if (endTimer_) endTimer_->invalidate();
    if (fd_ >= 0) ::close(fd_);
}

void AVAudioRecorder::setDelegate(std::weak_ptr<AVAudioRecorderDelegate> delegate) {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = std::move(delegate);
}

std::weak_ptr<AVAudioRecorderDelegate> AVAudioRecorder::delegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delegate_;
}

void AVAudioRecorder::setMeteringEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    metering_ = enabled;
}

bool AVAudioRecorder::isMeteringEnabled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return metering_;
}

bool AVAudioRecorder::prepareToRecord() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (recording_) return true;
    // The recording is a file of its own, made new: a link or a second name left at its
    // name is moved aside, never written through, and a pipe there does not hold the
    // thread. The recorder keeps the file it made and writes the take into it, whatever
    // comes to stand at the name meanwhile.
    if (fd_ < 0) {
        const auto made = ownfile::makeNew(path_, O_WRONLY, 0600);
        fd_ = made.fd;
    }
    prepared_ = fd_ >= 0 && replaceContents(fd_, cafHeaders(rate_, 0));
    return prepared_;
}

bool AVAudioRecorder::record() { return recordForDuration(0); }

bool AVAudioRecorder::recordForDuration(double seconds) {
    if (!prepareToRecord()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (recording_) return true;
    recording_ = true;
    start_ = Clock::now();
    limit_ = seconds > 0 ? seconds : -1;
    metered_ = 0;
    peak_ = -160;
    // The take ends by itself at the limit, or earlier when the microphone fails.
    const double failure = Microphone::failureTime();
    const bool fails = failure >= 0 && (limit_ < 0 || failure < limit_);
    if (fails || limit_ > 0) {
        std::weak_ptr<AVAudioRecorder> weak = weak_from_this();
        const double at = fails ? failure : limit_;
        endTimer_ = RunLoop::main().performAfter(at, [weak, at, fails] {
            if (auto self = weak.lock()) self->endTake(at, fails);
        });
    }
    return true;
}

double AVAudioRecorder::elapsedLocked() const {
    if (!recording_) return 0;
    const double elapsed = std::max(0.0, Clock::now() - start_);
    return limit_ > 0 ? std::min(elapsed, limit_) : elapsed;
}

void AVAudioRecorder::stop() {
    double elapsed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!recording_) return;
        elapsed = elapsedLocked();
    }
    endTake(elapsed, false);
}

void AVAudioRecorder::endTake(double elapsed, bool failedInput) {
    int fd;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!recording_) return;
        recording_ = false;
        prepared_ = false;
        if (endTimer_) endTimer_->invalidate();
        endTimer_.reset();
        fd = std::exchange(fd_, -1);
    }
    const bool written = writeFile(fd, int64_t(std::floor(elapsed * rate_ + 1e-6)));
    auto self = shared_from_this(); // the event comes even when its owner lets go meanwhile
    RunLoop::main().post([self, written, failedInput] {
        auto delegate = self->delegate().lock();
        if (!delegate) return;
        if (failedInput)
            delegate->audioRecorderEncodeErrorDidOccur(
                *self, NSError{std::string(NSOSStatusErrorDomain), fourCharCode("!rec"), "The audio input failed."});
        else
            delegate->audioRecorderDidFinishRecording(*self, written);
    });
}

bool AVAudioRecorder::writeFile(int fd, int64_t count) const {
    const auto samples = Microphone::samples(0, count, rate_);
    std::string file = cafHeaders(rate_, uint64_t(samples.size()) * 2);
    file.reserve(file.size() + samples.size() * 2);
    for (int16_t s : samples) {
        file.push_back(char(uint16_t(s) & 0xFF));
        file.push_back(char(uint16_t(s) >> 8));
    }
    // Into the file made at the start, never through what stands at the name now.
    bool written = fd >= 0 && replaceContents(fd, file);
    struct stat kept {}, named {};
    const bool stillNamed = written && ::fstat(fd, &kept) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
                            kept.st_dev == named.st_dev && kept.st_ino == named.st_ino;
    if (fd >= 0) written = ::close(fd) == 0 && written;
    if (!written || stillNamed) return written;
    // Something else took the take's name meanwhile (its file was removed or replaced):
    // that is set aside, and the take is written to a file made new at its name.
    const auto again = ownfile::makeNew(path_, O_WRONLY, 0600);
    return again.fd >= 0 && ownfile::writeAllAndClose(again.fd, file);
}

bool AVAudioRecorder::isRecording() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recording_;
}

double AVAudioRecorder::currentTime() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return elapsedLocked();
}

void AVAudioRecorder::updateMeters() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recording_ || !metering_) return;
    const auto heard = int64_t(std::floor(elapsedLocked() * rate_ + 1e-6));
    if (heard <= metered_) return;
    int peak = 0;
    for (int16_t s : Microphone::samples(metered_, heard - metered_, rate_)) peak = std::max(peak, std::abs(int(s)));
    metered_ = heard;
    peak_ = decibels(peak);
}

float AVAudioRecorder::peakPowerForChannel(int channel) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (channel != 0 || !metering_) return -160.0f;
    return peak_;
}

} // namespace platform::media
