/*
 * Answers what the camera yields from one script object held by Singletons: the setters fill it,
 * and the getters read it or fall back to generated media where nothing was set. Reading uses
 * nothing up, so a scripted shot or recording comes back on each call until it is replaced.
 */
#include "Platform/media/Camera.h"

#include "Platform/Singletons.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIImage.h"

#include <optional>

namespace platform::media {

namespace {

struct CameraScript {
    std::shared_ptr<ui::UIImage> shot;
    std::optional<Camera::Recording> recording;
    std::vector<std::string> mediaTypes{std::string(kUTTypeImage), std::string(kUTTypeMovie)};
};

std::shared_ptr<CameraScript> cameraScript() {
    return Singletons::get<CameraScript>([] { return std::make_shared<CameraScript>(); });
}

// What the lens sees while nobody scripted it.
std::string cameraDefaultView() { return generatedPhotoJPEG(640, 480, 7); }

} // namespace

std::shared_ptr<ui::UIImage> Camera::nextShot() {
    auto script = cameraScript();
    // A null shot counts as unscripted, so setNextShot(nullptr) brings the generated photo back.
    return script->shot ? script->shot : ui::UIImage::imageWithData(cameraDefaultView());
}

void Camera::setNextShot(std::shared_ptr<ui::UIImage> shot) { cameraScript()->shot = std::move(shot); }

Camera::Recording Camera::nextRecording() {
    auto script = cameraScript();
    // Handed out as a copy, so a caller's changes do not reach the script.
    return script->recording ? *script->recording : Recording{cameraDefaultView(), 10};
}

void Camera::setNextRecording(Recording recording) { cameraScript()->recording = std::move(recording); }

std::vector<std::string> Camera::mediaTypes() { return cameraScript()->mediaTypes; }

void Camera::setMediaTypes(std::vector<std::string> types) { cameraScript()->mediaTypes = std::move(types); }

} // namespace platform::media
