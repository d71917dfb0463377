#pragma once
// One ordered record of the calls the app makes on the outside SDKs and on the shared
// URL cache, across all of them, so a test can check the order of a launch or of a URL
// hand-off. Each entry reads "<Service>.<operation>" followed by its arguments, one
// space before each. Cleared when the app state is reset.
#include <string>
#include <vector>

namespace platform::sdk {

class CallLog {
public:
    static void record(std::string entry);
    static std::vector<std::string> entries();
    static void clear();
};

} // namespace platform::sdk
