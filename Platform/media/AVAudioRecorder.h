#pragma once
// The system audio recorder, recording what the Microphone hears on the stand-in clock:
// a take of t seconds holds floor(t x rate) samples. It records 16-bit mono linear PCM
// into a CAF file ('caff', then the chunks 'desc', 'free' and 'data'; the data body is
// a zero edit count and the samples, little-endian): prepareToRecord makes the file new
// (platform::ownfile::makeNew) and writes the headers, stop writes the whole take into
// that same file, never through whatever stands at its name by then. Metering gives the peak of what was heard since the last
// updateMeters, 20 x log10(peak / 32767) dB, -160 for silence.
//
// Its events go to the delegate read at delivery, on the main loop: the finish after a
// stop, or after the duration given to recordForDuration (a main-loop timer), which
// fails when the file cannot be written; an encode error when the microphone fails
// (Microphone::failAfter). Thread-safe: a recorder may be driven from any one thread.
#include "Platform/NSError.h"
#include "Platform/media/AVAudioSession.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {
class Timer;
}

namespace platform::media {

// Keys of the recording settings.
inline constexpr std::string_view AVFormatIDKey = "AVFormatIDKey";
inline constexpr std::string_view AVSampleRateKey = "AVSampleRateKey";
inline constexpr std::string_view AVNumberOfChannelsKey = "AVNumberOfChannelsKey";
inline constexpr std::string_view AVLinearPCMBitDepthKey = "AVLinearPCMBitDepthKey";
inline constexpr uint32_t kAudioFormatLinearPCM = fourCharCode("lpcm");

using AudioSettings = std::map<std::string, double, std::less<>>;

class AVAudioRecorder;

class AVAudioRecorderDelegate {
public:
    virtual ~AVAudioRecorderDelegate() = default;
    virtual void audioRecorderDidFinishRecording(AVAudioRecorder& recorder, bool successfully) {
        (void)recorder, (void)successfully;
    }
    virtual void audioRecorderEncodeErrorDidOccur(AVAudioRecorder& recorder, const NSError& error) {
        (void)recorder, (void)error;
    }
};

class AVAudioRecorder : public std::enable_shared_from_this<AVAudioRecorder> {
public:
    // A recorder for the file at `path`; nothing (with the reason in `error`) for settings
    // other than linear PCM, 16 bits, one channel. Missing settings: 44100 Hz, lpcm, 16 bits, mono.
    static std::shared_ptr<AVAudioRecorder> initWithURL(const std::string& path, const AudioSettings& settings,
                                                        NSError* error = nullptr);
    ~AVAudioRecorder();
    AVAudioRecorder(const AVAudioRecorder&) = delete;
    AVAudioRecorder& operator=(const AVAudioRecorder&) = delete;

    const std::string& url() const { return path_; }
    double sampleRate() const { return rate_; }
    void setDelegate(std::weak_ptr<AVAudioRecorderDelegate> delegate);
    std::weak_ptr<AVAudioRecorderDelegate> delegate() const;
    void setMeteringEnabled(bool enabled);
    bool isMeteringEnabled() const;

    // Creates the file with the CAF headers; false when it cannot be written.
    bool prepareToRecord();
    bool record();
    // Records for at most `seconds` (0 or less: until stopped), then finishes by itself.
    bool recordForDuration(double seconds);
    // Writes the take and posts the finish; nothing when not recording.
    void stop();
    bool isRecording() const;
    // Seconds recorded in the running take; 0 when not recording.
    double currentTime() const;

    void updateMeters();
    // dB of full scale: 0 at the loudest, -160 for silence (and while metering is off).
    float peakPowerForChannel(int channel) const;

private:
    AVAudioRecorder(std::string path, double rate) : path_(std::move(path)), rate_(rate) {}
    double elapsedLocked() const;
    // Ends the take at `elapsed` seconds: the file is written; then the event.
    void endTake(double elapsed, bool failedInput);
    // Writes the take into `fd`, the file made at the start, and closes it.
    bool writeFile(int fd, int64_t samples) const;

    const std::string path_;
    const double rate_;
    mutable std::mutex mutex_;
    std::weak_ptr<AVAudioRecorderDelegate> delegate_;
    bool metering_ = false;
    bool prepared_ = false;
    bool recording_ = false;
    double start_ = 0;
    double limit_ = -1;
    int64_t metered_ = 0;
    float peak_ = -160;
    std::shared_ptr<Timer> endTimer_;
    // The file made by prepareToRecord, kept until the take is written into it.
    int fd_ = -1;
};

} // namespace platform::media
