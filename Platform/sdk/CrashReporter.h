#pragma once
// The crash-reporting SDK stand-in: started once at launch with the app id, which it
// records. Nothing on this platform is reported.
#include <optional>
#include <string>

namespace platform::sdk {

class CrashReporter {
public:
    static void startWithAppId(const std::string& appId);

    // ---- The stand-in's side ----
    static std::optional<std::string> appId();
};

} // namespace platform::sdk
