/*
 * Logs the start call, then keeps the app id under a mutex for appId() to read back.
 */
#include "Platform/sdk/CrashReporter.h"

#include "Platform/Singletons.h"
#include "Platform/sdk/CallLog.h"

#include <memory>
#include <mutex>

namespace platform::sdk {
namespace {
struct CrashState {
    std::mutex mutex;
    std::optional<std::string> appId;
};
std::shared_ptr<CrashState> crashState() {
    return Singletons::get<CrashState>([] { return std::make_shared<CrashState>(); });
}
} // namespace

void CrashReporter::startWithAppId(const std::string& appId) {
    CallLog::record("CrashReporter.startWithAppId " + appId);
    auto s = crashState();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->appId = appId;
}

std::optional<std::string> CrashReporter::appId() {
    auto s = crashState();
    std::lock_guard<std::mutex> lock(s->mutex);
    // Holds nullopt until the first start, which tells "not started" from a start with an empty
    // id; a later start replaces the value.
    return s->appId;
}

} // namespace platform::sdk
