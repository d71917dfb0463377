#pragma once
// The system audio player, playing WAV data (16-bit PCM) from memory on the stand-in
// clock: a voice of n samples at rate r ends n / r seconds after play, by a main-loop
// timer that reports the finish to the delegate. Nothing is heard; every play is logged
// (played()) with the samples heard, the audio session's category and route at the
// start, the start and end times and how it ended. Main thread only.
#include "Platform/NSError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Timer;
}

namespace platform::media {

class AVAudioPlayer;

class AVAudioPlayerDelegate {
public:
    virtual ~AVAudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool successfully) {
        (void)player, (void)successfully;
    }
    virtual void audioPlayerDecodeErrorDidOccur(AVAudioPlayer& player, const NSError& error) {
        (void)player, (void)error;
    }
};

// One play, as the log keeps it.
struct AVAudioPlayed {
    enum class Ending { Playing, Finished, Stopped };
    std::vector<int16_t> samples; // heard so far (the first channel)
    std::string category;
    std::string route;
    double startTime = 0;
    double endTime = -1; // while playing
    Ending ending = Ending::Playing;
};

class AVAudioPlayer : public std::enable_shared_from_this<AVAudioPlayer> {
public:
    // Nothing, with the reason in `error`, for data that is not 16-bit PCM WAV.
    static std::shared_ptr<AVAudioPlayer> initWithData(std::string_view data, NSError* error = nullptr);
    ~AVAudioPlayer();
    AVAudioPlayer(const AVAudioPlayer&) = delete;
    AVAudioPlayer& operator=(const AVAudioPlayer&) = delete;

    void setDelegate(std::weak_ptr<AVAudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::weak_ptr<AVAudioPlayerDelegate> delegate() const { return delegate_; }
    // Plays this many times more after the first (negative: until stopped).
    void setNumberOfLoops(int64_t loops) { loops_ = loops; }
    int64_t numberOfLoops() const { return loops_; }

    bool prepareToPlay() { return true; }
    // Starts (or resumes from currentTime); true once playing.
    bool play();
    // Stops where it is; no finish is reported.
    void stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the voice.
    double currentTime() const;
    double duration() const;

    // Every play since the app started, oldest first.
    static std::vector<AVAudioPlayed> played();

private:
    AVAudioPlayer(std::vector<int16_t> samples, double rate) : samples_(std::move(samples)), rate_(rate) {}
    // Seconds played in this play, across loops.
    double elapsed() const;
    void finish();
    void logHeard(AVAudioPlayed::Ending ending);

    const std::vector<int16_t> samples_;
    const double rate_;
    std::weak_ptr<AVAudioPlayerDelegate> delegate_;
    int64_t loops_ = 0;
    bool playing_ = false;
    double startedAt_ = 0;  // the clock when play began
    double startOffset_ = 0; // currentTime when play began
    double stoppedAt_ = 0;   // currentTime after a stop
    size_t logEntry_ = 0;
    std::shared_ptr<Timer> endTimer_;
};

} // namespace platform::media
