/*
 * Holds the scripted access statuses and the list of cameras, and enforces the lock rule on camera
 * changes. Both stores are created on first use through Singletons; the statuses are guarded by a
 * mutex, the camera list is not. A caller takes a camera from devicesWithMediaType, locks it, sets
 * torch or focus, and unlocks it; a refused setter leaves the old mode in place.
 */
#include "Platform/media/AVCaptureDevice.h"

#include "Platform/Log.h"
#include "Platform/Singletons.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace platform::media {

namespace {
struct CaptureAccess {
    std::mutex mutex;
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, int64_t, std::less<>> statuses;
};
std::shared_ptr<CaptureAccess> access() {
    return Singletons::get<CaptureAccess>([] { return std::make_shared<CaptureAccess>(); });
}

struct CaptureCameras {
    std::vector<std::shared_ptr<AVCaptureDevice>> devices;
    int made = 0; // every camera ever made gets an identifier of its own
};

// Numbers the cameras through the counter in c, which is never set back here. The two default
// cameras become camera-1 and camera-2, so the first scripted camera after them is camera-3, and
// an identifier is not reused for a different camera.
std::vector<std::shared_ptr<AVCaptureDevice>> makeCaptureCameras(CaptureCameras& c,
                                                                 const std::vector<AVCaptureDevice::Camera>& cameras) {
    std::vector<std::shared_ptr<AVCaptureDevice>> out;
    for (const auto& camera : cameras)
        out.push_back(std::make_shared<AVCaptureDevice>(camera, "camera-" + std::to_string(++c.made)));
    return out;
}

std::shared_ptr<CaptureCameras> captureCameras() {
    return Singletons::get<CaptureCameras>([] {
        auto c = std::make_shared<CaptureCameras>();
        AVCaptureDevice::Camera back;
        back.position = AVCaptureDevicePositionBack;
        back.hasTorch = true;
        back.focusModes = {AVCaptureFocusModeLocked, AVCaptureFocusModeAutoFocus, AVCaptureFocusModeContinuousAutoFocus};
        AVCaptureDevice::Camera front;
        front.position = AVCaptureDevicePositionFront;
        c->devices = makeCaptureCameras(*c, {back, front});
        return c;
    });
}

constexpr std::string_view kCaptureLogTag = "AVFoundation";
} // namespace

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(std::string_view mediaType) {
    auto a = access();
    std::lock_guard<std::mutex> lock(a->mutex);
    auto it = a->statuses.find(mediaType);
    // A type with no entry reads as 0, not determined. The enum has a fixed 64-bit underlying
    // type, so a stored value outside its names survives the cast unchanged.
    return static_cast<AVAuthorizationStatus>(it == a->statuses.end() ? 0 : it->second);
}

void AVCaptureDevice::setAuthorizationStatusForMediaType(std::string_view mediaType, int64_t status) {
    auto a = access();
    std::lock_guard<std::mutex> lock(a->mutex);
    a->statuses[std::string(mediaType)] = status;
}

void AVCaptureDevice::setVideoDevices(std::vector<Camera> cameras) {
    auto c = captureCameras();
    // Replaces the list with new objects. Code that still holds an old camera keeps a working
    // object that devicesWithMediaType no longer returns.
    c->devices = makeCaptureCameras(*c, cameras);
}

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devicesWithMediaType(std::string_view mediaType) {
    if (mediaType != AVMediaTypeVideo) return {};
    return captureCameras()->devices;
}

// The starting focus mode is read from camera_, not from the parameter, which has been moved from
// by then. This relies on camera_ being declared before focusMode_. A camera with no focus modes
// starts as Locked, although isFocusModeSupported then refuses even that mode.
AVCaptureDevice::AVCaptureDevice(Camera camera, std::string uniqueID)
    : camera_(std::move(camera)), uniqueID_(std::move(uniqueID)),
      focusMode_(camera_.focusModes.empty() ? AVCaptureFocusModeLocked : camera_.focusModes.front()) {}

bool AVCaptureDevice::lockForConfiguration(NSError* error) {
    if (!camera_.grantsLock) {
        if (error) *error = NSError{"AVFoundationErrorDomain", -11852, "无法配置相机"};
        return false;
    }
    // The lock is a flag, not a count: locking twice succeeds, and a single unlock releases it.
    locked_ = true;
    return true;
}

void AVCaptureDevice::unlockForConfiguration() { locked_ = false; }

bool AVCaptureDevice::isTorchModeSupported(AVCaptureTorchMode mode) const {
    return camera_.hasTorch && mode >= AVCaptureTorchModeOff && mode <= AVCaptureTorchModeAuto;
}

void AVCaptureDevice::setTorchMode(AVCaptureTorchMode mode) {
    // The lock is checked before the mode, so an unsupported mode on an unlocked camera logs the
    // lock error.
    if (!locked_) return log::error(kCaptureLogTag, "setTorchMode: the device is not locked for configuration");
    if (!isTorchModeSupported(mode)) return log::error(kCaptureLogTag, "setTorchMode: the mode is not supported");
    torchMode_ = mode;
}

bool AVCaptureDevice::isFocusModeSupported(AVCaptureFocusMode mode) const {
    return std::find(camera_.focusModes.begin(), camera_.focusModes.end(), mode) != camera_.focusModes.end();
}

void AVCaptureDevice::setFocusMode(AVCaptureFocusMode mode) {
    if (!locked_) return log::error(kCaptureLogTag, "setFocusMode: the device is not locked for configuration");
    if (!isFocusModeSupported(mode)) return log::error(kCaptureLogTag, "setFocusMode: the mode is not supported");
    focusMode_ = mode;
}

} // namespace platform::media
