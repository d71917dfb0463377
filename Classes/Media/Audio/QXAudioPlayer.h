#pragma once
// The voice player. Its play mode is process-wide and takes effect at the next
// start or proximity change, never on a voice that is playing.
#include <cstdint>

class QXAudioPlayer {
public:
    // 0 loudspeaker, 1 earpiece.
    static void setPlayMode(int64_t mode);
    static int64_t playMode();
};
