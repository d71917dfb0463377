#pragma once
// Saving a picture to the device's photo album (UIImageWriteToSavedPhotosAlbum): the
// picture joins the photo library's camera roll. The completion runs on the main loop,
// never inside the call, with no error, or with the reason the picture was not saved:
// no picture, access to the library refused (asked first when not yet decided), or a
// failed write.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class UIImage;

using SavedPhotosAlbumCompletion = std::function<void(const std::optional<std::string>& error)>;

void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image, SavedPhotosAlbumCompletion completion);

} // namespace platform::ui
