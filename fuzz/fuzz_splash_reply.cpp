// The splash page's advert reply ("imageUrl", "url", "isSid") read by the page, which
// then loads the picture (held here, then failed), so the launch picture stays. The
// page keeps a link only when it is a URL and wants the session id only for "isSid" 1.
// No input may crash.
#include "FuzzApp.h"

#include "Core/MISJSON.h"
#include "Core/Utils.h"
#include "Shell/MISSplashViewController.h"

#include "Platform/ui/UIApplication.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    auto splash = MISSplashViewController::create();
    (void)splash->view();
    splash->splashInfoReceived(reply);
    const nlohmann::json read = MISJSON::JSONObject(reply).value_or(nlohmann::json());
    if (splash->needSid != (Utils::intValueFromObj(read, "isSid") == 1)) __builtin_trap();
    if (splash->activityURL && (*splash->activityURL != Utils::stringValueFromObj(read, "url") ||
                                !platform::ui::UIApplication::isWellFormedURL(*splash->activityURL)))
        __builtin_trap();
    fuzzapp::settle();
    return 0;
}
