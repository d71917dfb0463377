#pragma once
// The device's camera, faked: what the next shot or recording yields and which media
// types it offers. Tests script it; until they do, a shot is a generated 640 × 480 photo,
// a recording a 10-second movie that starts with that photo, and the camera offers
// pictures and movies. Whether the device has a camera at all is Device's
// (isCameraAvailable). Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {
class UIImage;
}

namespace platform::media {

// The platform's uniform type identifiers of the two kinds of media.
inline constexpr std::string_view kUTTypeImage = "public.image";
inline constexpr std::string_view kUTTypeMovie = "public.movie";

class Camera {
public:
    struct Recording {
        std::string firstFrame; // PNG or JPEG bytes
        double seconds = 10;
    };

    static std::shared_ptr<ui::UIImage> nextShot();
    static void setNextShot(std::shared_ptr<ui::UIImage> shot);
    static Recording nextRecording();
    static void setNextRecording(Recording recording);
    // In the order the platform lists them: pictures, then movies.
    static std::vector<std::string> mediaTypes();
    static void setMediaTypes(std::vector<std::string> types);
};

} // namespace platform::media
