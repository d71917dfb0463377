#pragma once
// The capture devices: the access status per media type, as tests set it (0 not
// determined, 1 restricted, 2 denied, 3 authorized; any other value is kept as set), and
// the device's cameras. Until a test scripts them there are two: the back camera, with a
// torch and every focus mode, and the front camera, without torch and with a fixed focus.
// A camera's torch and focus change only while it is locked for configuration; a change
// without the lock, or to a mode the camera does not have, is refused with an error log
// (tag "AVFoundation"), as the platform would raise. Cameras are main-thread objects.
#include "Platform/NSError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::media {

inline constexpr std::string_view AVMediaTypeVideo = "vide";
inline constexpr std::string_view AVMediaTypeAudio = "soun";

enum AVAuthorizationStatus : int64_t {
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted = 1,
    AVAuthorizationStatusDenied = 2,
    AVAuthorizationStatusAuthorized = 3,
};

enum AVCaptureDevicePosition : int64_t {
    AVCaptureDevicePositionUnspecified = 0,
    AVCaptureDevicePositionBack = 1,
    AVCaptureDevicePositionFront = 2,
};

enum AVCaptureTorchMode : int64_t {
    AVCaptureTorchModeOff = 0,
    AVCaptureTorchModeOn = 1,
    AVCaptureTorchModeAuto = 2,
};

enum AVCaptureFocusMode : int64_t {
    AVCaptureFocusModeLocked = 0,
    AVCaptureFocusModeAutoFocus = 1,
    AVCaptureFocusModeContinuousAutoFocus = 2,
};

class AVCaptureDevice {
public:
    static AVAuthorizationStatus authorizationStatusForMediaType(std::string_view mediaType);
    static void setAuthorizationStatusForMediaType(std::string_view mediaType, int64_t status);

    // What a test makes a camera of.
    struct Camera {
        AVCaptureDevicePosition position = AVCaptureDevicePositionBack;
        bool hasTorch = false;
        std::vector<AVCaptureFocusMode> focusModes{AVCaptureFocusModeLocked};
        // Whether lockForConfiguration is granted (another app may hold the camera).
        bool grantsLock = true;
    };
    // The device's cameras from now on, in the platform's order (none: a device without
    // camera). The camera objects stay the same until the next call or reset.
    static void setVideoDevices(std::vector<Camera> cameras);

    // The cameras for the video type, in order; none for any other type.
    static std::vector<std::shared_ptr<AVCaptureDevice>> devicesWithMediaType(std::string_view mediaType);

    explicit AVCaptureDevice(Camera camera, std::string uniqueID);

    const std::string& uniqueID() const { return uniqueID_; }
    AVCaptureDevicePosition position() const { return camera_.position; }
    bool hasMediaType(std::string_view mediaType) const { return mediaType == AVMediaTypeVideo; }

    // True when granted, and the device then stays locked until unlocked; otherwise false
    // with the reason in `error`.
    bool lockForConfiguration(NSError* error = nullptr);
    void unlockForConfiguration();
    bool isLockedForConfiguration() const { return locked_; }

    bool hasTorch() const { return camera_.hasTorch; }
    bool isTorchModeSupported(AVCaptureTorchMode mode) const;
    AVCaptureTorchMode torchMode() const { return torchMode_; }
    void setTorchMode(AVCaptureTorchMode mode);

    bool isFocusModeSupported(AVCaptureFocusMode mode) const;
    AVCaptureFocusMode focusMode() const { return focusMode_; }
    void setFocusMode(AVCaptureFocusMode mode);

private:
    Camera camera_;
    std::string uniqueID_;
    bool locked_ = false;
    AVCaptureTorchMode torchMode_ = AVCaptureTorchModeOff;
    AVCaptureFocusMode focusMode_;
};

} // namespace platform::media
