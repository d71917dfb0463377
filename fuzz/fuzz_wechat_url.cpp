// URLs that WeChat returns to this app with, read by WeChat's SDK for the pay result
// and answered by the pay manager with its alert. An even first byte puts the rest
// after WeChat's own "<app id>://pay/?" so the pay reader sees it; an odd one gives the
// rest as it is. No input may crash.
#include "FuzzApp.h"

#include "Core/MISConfig.h"
#include "Core/WXApiManager.h"
#include "Platform/sdk/WXApi.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    platform::sdk::WXApi::registerApp(MISConfig::kWXAppId, MISConfig::kWXAppDescription);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string url = data[0] % 2 == 0 ? std::string(MISConfig::kWXAppId) + "://pay/?" + rest : rest;
    (void)platform::sdk::WXApi::handleOpenURL(url, WXApiManager::sharedManager());
    fuzzapp::settle();
    return 0;
}
