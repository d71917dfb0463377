#include "Platform/media/AVCaptureDevice.h"

#include "Platform/Singletons.h"

#include <map>
#include <mutex>
#include <string>

namespace platform::media {

namespace {
struct CaptureAccess {
    std::mutex mutex;
    std::map<std::string, int64_t, std::less<>> statuses;
};
std::shared_ptr<CaptureAccess> access() {
    return Singletons::get<CaptureAccess>([] { return std::make_shared<CaptureAccess>(); });
}
} // namespace

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(std::string_view mediaType) {
    auto a = access();
    std::lock_guard<std::mutex> lock(a->mutex);
    auto it = a->statuses.find(mediaType);
    return static_cast<AVAuthorizationStatus>(it == a->statuses.end() ? 0 : it->second);
}

void AVCaptureDevice::setAuthorizationStatusForMediaType(std::string_view mediaType, int64_t status) {
    auto a = access();
    std::lock_guard<std::mutex> lock(a->mutex);
    a->statuses[std::string(mediaType)] = status;
}

} // namespace platform::media
