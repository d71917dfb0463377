#pragma once
// The usage-analytics SDK stand-in: started once with the app key; tracked actions
// send their event identifiers. Records the key and every event, in order.
#include <optional>
#include <string>
#include <vector>

namespace platform::sdk {

class Analytics {
public:
    static void startWithAppkey(const std::string& appKey);
    static void event(const std::string& eventId);

    // ---- The stand-in's side ----
    static std::optional<std::string> appKey();
    static std::vector<std::string> events();
};

} // namespace platform::sdk
