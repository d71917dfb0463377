// The main API's web session id reply ("error_code", "sid") taken by the application
// delegate into the current user. No input may crash; a stored id never holds a line
// feed.
#include "FuzzApp.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto app = std::make_shared<AppDelegate>();
    auto setting = MISSetting::sharedSetting();
    setting->sid.clear();
    app->sidReplyReceived(std::string(reinterpret_cast<const char*>(data), size));
    if (setting->sid.find('\n') != std::string::npos) std::abort();
    return 0;
}
