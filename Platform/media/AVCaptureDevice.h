#pragma once
// The capture devices' access status per media type, as tests set it (0 not determined,
// 1 restricted, 2 denied, 3 authorized; any other value is kept as set).
#include <cstdint>
#include <string_view>

namespace platform::media {

inline constexpr std::string_view AVMediaTypeVideo = "vide";
inline constexpr std::string_view AVMediaTypeAudio = "soun";

enum AVAuthorizationStatus : int64_t {
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted = 1,
    AVAuthorizationStatusDenied = 2,
    AVAuthorizationStatusAuthorized = 3,
};

class AVCaptureDevice {
public:
    static AVAuthorizationStatus authorizationStatusForMediaType(std::string_view mediaType);
    static void setAuthorizationStatusForMediaType(std::string_view mediaType, int64_t status);
};

} // namespace platform::media
