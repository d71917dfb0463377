/*
 * Encodes a picture as PNG, asks for access to the photo library, stores the bytes and posts the
 * outcome to the main loop.
 */
#include "Platform/ui/SavedPhotosAlbum.h"

#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIImage.h"

namespace platform::ui {

void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image, SavedPhotosAlbumCompletion completion) {
    std::optional<std::string> error;
    auto library = media::PhotoLibrary::shared();
    const auto bytes = image ? UIImagePNGRepresentation(image) : std::nullopt;
    // Encoding comes first, so a nil picture fails before access is asked for.
    if (!bytes) {
        error = "There is no picture to save.";
    } else {
        const int64_t status = library->askForAuthorization();
        if (status == 1 || status == 2) error = "The user has denied the application access to their media.";
        else if (library->saveToCameraRoll(*bytes, Clock::now()).empty()) error = "The picture could not be written.";
    }
    // The posted task owns the completion and the error, as both outlive this call; an empty
    // completion is skipped.
    RunLoop::main().post([completion = std::move(completion), error = std::move(error)] {
        if (completion) completion(error);
    });
}

} // namespace platform::ui
