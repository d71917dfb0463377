#pragma once
// Whether this device can place a phone call, as the pages that dial decide it before
// anything else: by the device model alone.
namespace MISDeviceCall {

// The device models that cannot call.
inline constexpr const char* kNoPhoneModels[] = {"iPod touch", "iPad", "iPhone Simulator"};

// The device model is one of kNoPhoneModels.
bool deviceCannotCall();

} // namespace MISDeviceCall
