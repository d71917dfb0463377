#include "Media/Audio/QXAudioPlayer.h"

#include "Platform/Singletons.h"

#include <atomic>

namespace {

std::atomic<int64_t>& playModeValue() {
    // A fresh app starts on the loudspeaker.
    static std::atomic<int64_t>* mode = [] {
        auto* created = new std::atomic<int64_t>(0);
        platform::Singletons::addResetHook([created] { created->store(0); });
        return created;
    }();
    return *mode;
}

} // namespace

void QXAudioPlayer::setPlayMode(int64_t mode) { playModeValue().store(mode); }

int64_t QXAudioPlayer::playMode() { return playModeValue().load(); }
