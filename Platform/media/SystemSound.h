#pragma once
// System sounds by number (AudioServicesPlaySystemSound / AudioServicesPlayAlertSound):
// recorded in the order played; an alert sound also vibrates where the device's
// settings ask for it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::media {

class SystemSound {
public:
    // A sound id for the sound file at `path` (AudioServicesCreateSystemSoundID); nothing
    // when no readable file is there.
    static std::optional<uint32_t> createSystemSoundID(const std::string& path);
    static void playSystemSound(uint32_t soundId);
    static void playAlertSound(uint32_t soundId);
    static std::vector<uint32_t> playedSystemSounds();
    static std::vector<uint32_t> playedAlertSounds();
};

} // namespace platform::media
