#pragma once
// The current user of the device: one shared instance with the signed-in user's
// profile, the values of the running session and the user's settings.
#include "Platform/Observable.h"

#include <cstdint>
#include <memory>

class MISSetting {
public:
    static std::shared_ptr<MISSetting> sharedSetting();

    // Service user id of the signed-in user; 0 = nobody.
    int64_t userId = 0;
    // The splash page was shown in this run (in memory only).
    bool hasShowedSplashView = false;
    // Alert sound 0-3 of new messages (the settings screens observe it).
    platform::Observable<int64_t> notifySoundId{0};
    // Voice plays on the loudspeaker; off: the earpiece, and notification sounds switch
    // the audio session to playback first.
    bool isSpeakerMode = true;
};
