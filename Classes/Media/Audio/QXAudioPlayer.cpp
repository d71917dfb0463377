/*
 * Plays one voice at a time: a start stops the voice before it, picks the session category,
 * converts the AMR file to WAV in memory and hands that to a new system player. The end of a
 * voice, a decode error and the app's resigning active all lead to stopPlay, which reports to the
 * delegate still held. A repeating timer drives the progress reports. The play mode, the sensor
 * switch and the finish sound are process-wide and live outside the instance, so they can be set
 * before a player exists.
 */
#include "Media/Audio/QXAudioPlayer.h"

#include "Core/Utils.h"
#include "Media/Audio/QXAudioConvert.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/media/AVAudioSession.h"
#include "Platform/media/SystemSound.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <optional>

using platform::media::AVAudioSession;

namespace {

constexpr const char* kPlayerTag = "QXAudioPlayer";
constexpr double kProgressInterval = 0.5;

// The process-wide values; a fresh app starts with them as the process does.
struct PlayerGlobals {
    std::atomic<int64_t> QXPlayMode{0};
    std::atomic<bool> QXAudioPlayerProximityMonitoringEnabled{true};
    std::atomic<uint32_t> QXAudioPlayerFinishedEffectSoundID{0};
    std::atomic<bool> soundEffectNameSet{false};

    // Repeats the initial values above, so a changed default or a new field needs both places.
    // Clearing soundEffectNameSet lets the finish sound be chosen once more.
    void reset() {
        QXPlayMode = 0;
        QXAudioPlayerProximityMonitoringEnabled = true;
        QXAudioPlayerFinishedEffectSoundID = 0;
        soundEffectNameSet = false;
    }
};

// Made at the first use and never deleted, which lets the reset hook keep a plain pointer to it.
// The static initialiser runs once, so one hook is registered.
PlayerGlobals& globals() {
    static PlayerGlobals* made = [] {
        auto* g = new PlayerGlobals();
        platform::Singletons::addResetHook([g] { g->reset(); });
        return g;
    }();
    return *made;
}

// The category of the play mode when the phone is not at the ear; nothing for a mode
// that leaves it as it is.
std::optional<std::string_view> modeCategory() {
    switch (globals().QXPlayMode.load()) {
    case 0:
        return platform::media::AVAudioSessionCategoryPlayback;
    case 1:
        return platform::media::AVAudioSessionCategoryPlayAndRecord;
    default:
        return std::nullopt;
    }
}

// The sensor goes before the play mode: with mode 0 and the phone at the ear the category is still
// PlayAndRecord. Away from the ear, a mode such as 5 sets nothing and the last category stays.
void applyRouteCategory() {
    if (platform::Device::proximityState()) {
        AVAudioSession::sharedInstance()->setCategory(platform::media::AVAudioSessionCategoryPlayAndRecord);
    } else if (auto category = modeCategory()) {
        AVAudioSession::sharedInstance()->setCategory(*category);
    }
}

} // namespace

std::shared_ptr<QXAudioPlayer> QXAudioPlayer::sharePlayer() {
    return platform::Singletons::get<QXAudioPlayer>([] { return create(); });
}

// The set-up is apart from the constructor because weak_from_this() is empty until a shared_ptr
// owns the object; observers added in the constructor would never reach the player.
std::shared_ptr<QXAudioPlayer> QXAudioPlayer::create() {
    std::shared_ptr<QXAudioPlayer> player(new QXAudioPlayer());
    player->init();
    return player;
}

void QXAudioPlayer::init() {
    enableLength_ = true;
    platform::Device::setProximityMonitoringEnabled(true);
    std::weak_ptr<QXAudioPlayer> weak = weak_from_this();
    auto& center = platform::NotificationCenter::defaultCenter();
    // The callbacks hold the player weakly, so being registered does not keep it alive; `this`
    // serves as the key by which the destructor removes both observers.
    center.addObserver(this, platform::UIDeviceProximityStateDidChangeNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->proximityStateChanged();
    });
    center.addObserver(this, platform::UIApplicationWillResignActiveNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->stopPlay();
    });
}

QXAudioPlayer::~QXAudioPlayer() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (refreshLengthTimer_) refreshLengthTimer_->invalidate();
}

void QXAudioPlayer::setPlayMode(int64_t mode) { globals().QXPlayMode = mode; }

int64_t QXAudioPlayer::playMode() { return globals().QXPlayMode.load(); }

void QXAudioPlayer::setProximityMonitoringEnabled(bool enabled) {
    globals().QXAudioPlayerProximityMonitoringEnabled = enabled;
}

void QXAudioPlayer::setPlayFinishedSoundEffectFileName(const std::string& name) {
    // The exchange tests and sets the flag in one step, so of two calls at once only one goes on.
    // A first call whose sound cannot be made uses up the chance as well, and the id stays 0.
    if (globals().soundEffectNameSet.exchange(true)) return;
    const std::string path = (std::filesystem::path(platform::Bundle::resourcePath()) / name).string();
    // An empty name would make the path that of the resource folder itself, so no sound is asked
    // for.
    auto soundId = name.empty() ? std::nullopt : platform::media::SystemSound::createSystemSoundID(path);
    if (!soundId) {
        platform::log::warning(kPlayerTag, name + ", Faild to create sound!");
        return;
    }
    globals().QXAudioPlayerFinishedEffectSoundID = *soundId;
}

void QXAudioPlayer::startPlayAudioWithPath(const std::string& path,
                                           const std::shared_ptr<QXAudioPlayerDelegate>& delegate) {
    // Runs before delegate_ is replaced, so the stop goes to the previous voice's delegate. A
    // delegate that starts a second voice hears didStopPlay first, then didStartPlay.
    stopPlay();
    if (globals().QXAudioPlayerProximityMonitoringEnabled) platform::Device::setProximityMonitoringEnabled(true);
    delegate_ = delegate;
    applyRouteCategory();

    // Emptied first, because reading or converting may yield nothing, and the old voice's player
    // would then pass for the new one.
    player_.reset();
    if (auto amr = Utils::contentsOfFile(path))
        if (auto wav = QXAudioConvert::wavDataFromAmrData(*amr))
            player_ = platform::media::AVAudioPlayer::initWithData(*wav);
    if (!player_) {
        // Nothing to play: the caller hears of it as a stop, and nothing is left running.
        isPlaying_ = false;
        if (auto d = delegate_.lock()) d->didStopPlay();
        return;
    }
    player_->setNumberOfLoops(0);
    player_->setDelegate(weak_from_this());
    player_->play();

    isPlaying_ = true;
    if (auto d = delegate_.lock()) d->didStartPlay();
    // stopPlay leaves the timer scheduled, so the previous voice's timer is ended here; otherwise
    // two would report progress side by side.
    if (refreshLengthTimer_) refreshLengthTimer_->invalidate();
    refreshLengthTimer_.reset();
    if (enableLength_) {
        std::weak_ptr<QXAudioPlayer> weak = weak_from_this();
        refreshLengthTimer_ = platform::RunLoop::main().scheduleTimer(kProgressInterval, true, [weak](platform::Timer&) {
            if (auto self = weak.lock()) self->progressTick();
        });
    }
}

void QXAudioPlayer::progressTick() {
    // Ticks go on after a stop, until the next successful start replaces the timer; this check
    // keeps them silent.
    if (!player_ || !player_->isPlaying()) return;
    // In the default rounding mode 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2, so successive reports
    // can repeat a number.
    const auto seconds = static_cast<int64_t>(std::nearbyint(player_->currentTime()));
    if (auto d = delegate_.lock()) d->didPlayingWithLength(seconds);
}

// Reports the stop whether or not a voice was playing, and keeps the delegate, so a second call is
// reported again.
void QXAudioPlayer::stopPlay() {
    if (player_) player_->stop();
    isPlaying_ = false;
    if (auto d = delegate_.lock()) d->didStopPlay();
}

void QXAudioPlayer::clearDeleateAndCancePlay() {
    delegate_.reset();
    stopPlay();
}

bool QXAudioPlayer::isPlayWithDelegate(const std::shared_ptr<QXAudioPlayerDelegate>& delegate) const {
    // The null test is needed because an expired delegate_ locks to null and would equal a null
    // argument.
    return delegate && delegate_.lock() == delegate && isPlaying_;
}

void QXAudioPlayer::audioPlayerDidFinishPlaying(platform::media::AVAudioPlayer&, bool) {
    // An id of 0 means that no finish sound has been loaded.
    if (const uint32_t sound = globals().QXAudioPlayerFinishedEffectSoundID.load(); sound != 0)
        platform::media::SystemSound::playSystemSound(sound);
    stopPlay();
}

void QXAudioPlayer::audioPlayerDecodeErrorDidOccur(platform::media::AVAudioPlayer&, const platform::NSError&) {
    stopPlay();
}

void QXAudioPlayer::proximityStateChanged() {
    if (platform::Device::proximityState()) {
        AVAudioSession::sharedInstance()->setCategory(platform::media::AVAudioSessionCategoryPlayAndRecord);
        return;
    }
    if (auto category = modeCategory()) AVAudioSession::sharedInstance()->setCategory(*category);
    // A stop does not turn the sensor off; that happens here, at the first move away from the ear
    // with no voice playing. During a voice it stays on, so that raising the phone again is
    // noticed.
    if (!isPlaying_) platform::Device::setProximityMonitoringEnabled(false);
}
