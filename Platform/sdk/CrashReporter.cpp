#include "Platform/sdk/CrashReporter.h"

#include "Platform/Singletons.h"
#include "Platform/sdk/CallLog.h"

#include <memory>
#include <mutex>

namespace platform::sdk {
namespace {
struct State {
    std::mutex mutex;
    std::optional<std::string> appId;
};
std::shared_ptr<State> state() {
    return Singletons::get<State>([] { return std::make_shared<State>(); });
}
} // namespace

void CrashReporter::startWithAppId(const std::string& appId) {
    CallLog::record("CrashReporter.startWithAppId " + appId);
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->appId = appId;
}

std::optional<std::string> CrashReporter::appId() {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->appId;
}

} // namespace platform::sdk
