#pragma once
// The shared audio session: its category and whether it is active (recorded; no sound
// hardware is driven).
#include <memory>
#include <string>
#include <string_view>

namespace platform::media {

inline constexpr std::string_view AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr std::string_view AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr std::string_view AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr std::string_view AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr std::string_view AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

class AVAudioSession {
public:
    static std::shared_ptr<AVAudioSession> sharedInstance();

    bool setCategory(std::string_view category);
    const std::string& category() const { return category_; }
    bool setActive(bool active);
    bool isActive() const { return active_; }

private:
    std::string category_{AVAudioSessionCategorySoloAmbient};
    bool active_ = false;
};

} // namespace platform::media
