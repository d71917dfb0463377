#pragma once
// The voice player: one voice at a time, read from an AMR file (also AMR in a 3GP
// container), converted to WAV in memory and handed to the system player. The sound goes
// to the loudspeaker or the earpiece by the process-wide play mode and the proximity
// sensor; the voice stops when the app is about to resign active. Start, progress
// (every 0.5 s) and stop are reported to the one delegate that started the voice. Main
// thread only.
#include "Platform/media/AVAudioPlayer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Timer;
}

class QXAudioPlayerDelegate {
public:
    virtual ~QXAudioPlayerDelegate() = default;
    // Whole seconds played, halves to even; every 0.5 s while the voice plays.
    virtual void didPlayingWithLength(int64_t seconds) { (void)seconds; }
    // Right after a start whose voice plays.
    virtual void didStartPlay() {}
    // At every stop, and in place of the start when there is nothing to play.
    virtual void didStopPlay() {}
};

class QXAudioPlayer : public platform::media::AVAudioPlayerDelegate,
                      public std::enable_shared_from_this<QXAudioPlayer> {
public:
    // The one instance; creating it turns the proximity sensor on.
    static std::shared_ptr<QXAudioPlayer> sharePlayer();
    static std::shared_ptr<QXAudioPlayer> create();
    ~QXAudioPlayer() override;
    QXAudioPlayer(const QXAudioPlayer&) = delete;
    QXAudioPlayer& operator=(const QXAudioPlayer&) = delete;

    // 0 loudspeaker, 1 earpiece (other modes leave the category as it is); takes effect at
    // the next start or proximity change, never on a voice that is playing.
    static void setPlayMode(int64_t mode);
    static int64_t playMode();
    // Whether a start turns the proximity sensor on (at first yes).
    static void setProximityMonitoringEnabled(bool enabled);
    // The sound played when a voice ends, a resource of the app's bundle. Only the first
    // call in the life of the process does anything.
    static void setPlayFinishedSoundEffectFileName(const std::string& name);

    // Stops the current voice (its delegate is told), then plays the file for `delegate`.
    // A missing file, or one that is no playable AMR, plays nothing: the delegate is told
    // only didStopPlay and nothing is left playing.
    void startPlayAudioWithPath(const std::string& path, const std::shared_ptr<QXAudioPlayerDelegate>& delegate);
    void stopPlay();
    // Clears the delegate, then stops: the stop is reported to nobody.
    void clearDeleateAndCancePlay();
    bool isPlayWithDelegate(const std::shared_ptr<QXAudioPlayerDelegate>& delegate) const;

    bool enableLength() const { return enableLength_; }
    std::shared_ptr<QXAudioPlayerDelegate> delegate() const { return delegate_.lock(); }
    bool isPlaying() const { return isPlaying_; }
    // The system player of the current voice, kept after a stop until the next start.
    const std::shared_ptr<platform::media::AVAudioPlayer>& player() const { return player_; }

    void audioPlayerDidFinishPlaying(platform::media::AVAudioPlayer& player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(platform::media::AVAudioPlayer& player,
                                        const platform::NSError& error) override;

private:
    QXAudioPlayer() = default;
    void init();
    void proximityStateChanged();
    void progressTick();

    bool enableLength_ = true;
    std::weak_ptr<QXAudioPlayerDelegate> delegate_;
    std::shared_ptr<platform::media::AVAudioPlayer> player_;
    bool isPlaying_ = false;
    std::shared_ptr<platform::Timer> refreshLengthTimer_;
};
