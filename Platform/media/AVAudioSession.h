#pragma once
// The shared audio session: its category (every one set is logged, in order), whether it
// is active, the output route the category leads to, and the microphone permission.
// No sound hardware is driven. Thread-safe: the voice recorder sets it from its thread.
//
// Microphone permission, as the device's system version offers it: from 8 a state
// query (recordPermission), from 7 a request that asks the user once; before 7 there is
// no permission at all. A request is answered on a thread of the system's (the global
// queue): while undetermined the user's scripted answer decides and is kept.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::media {

inline constexpr std::string_view AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr std::string_view AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr std::string_view AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr std::string_view AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr std::string_view AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

// Output ports of the route.
inline constexpr std::string_view AVAudioSessionPortBuiltInReceiver = "Receiver"; // the earpiece
inline constexpr std::string_view AVAudioSessionPortBuiltInSpeaker = "Speaker";   // the loudspeaker

// A four-character code as the platform writes it ('grnt').
constexpr uint32_t fourCharCode(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

enum class AVAudioSessionRecordPermission : uint32_t {
    Undetermined = fourCharCode("undt"),
    Denied = fourCharCode("deny"),
    Granted = fourCharCode("grnt"),
};

class AVAudioSession {
public:
    static std::shared_ptr<AVAudioSession> sharedInstance();

    bool setCategory(std::string_view category);
    std::string category() const;
    bool setActive(bool active);
    bool isActive() const;
    // Every category set, oldest first.
    std::vector<std::string> categoryLog() const;
    // The output port: the earpiece for play-and-record, else the loudspeaker.
    std::string currentRouteOutput() const;

    // Whether the system offers the state query (system 8 and later) and the request (7 and later).
    static bool respondsToRecordPermission();
    static bool respondsToRequestRecordPermission();
    AVAudioSessionRecordPermission recordPermission() const;
    // Answers on a global-queue thread, never inside the call.
    void requestRecordPermission(std::function<void(bool granted)> response);

    // ---- Tests ----
    // The state the device is in (at first undetermined), and what the user answers when asked (at first yes).
    void setRecordPermission(AVAudioSessionRecordPermission permission);
    void setUserAnswersRecordPermission(bool grant);
    int recordPermissionRequestCount() const;

private:
    mutable std::mutex mutex_;
    std::string category_{AVAudioSessionCategorySoloAmbient};
    bool active_ = false;
    std::vector<std::string> categoryLog_;
    AVAudioSessionRecordPermission permission_ = AVAudioSessionRecordPermission::Undetermined;
    bool userGrants_ = true;
    int requests_ = 0;
};

} // namespace platform::media
