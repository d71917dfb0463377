#pragma once
// System sounds by number (AudioServicesPlaySystemSound / AudioServicesPlayAlertSound):
// recorded in the order played; an alert sound also vibrates where the device's
// settings ask for it.
#include <cstdint>
#include <vector>

namespace platform::media {

class SystemSound {
public:
    static void playSystemSound(uint32_t soundId);
    static void playAlertSound(uint32_t soundId);
    static std::vector<uint32_t> playedSystemSounds();
    static std::vector<uint32_t> playedAlertSounds();
};

} // namespace platform::media
