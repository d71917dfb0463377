#pragma once
// What the forum's two covers share, the feed's and the homepage's: the sheet that asks
// where a new cover comes from, and the picker that takes it (editing on). What is done
// with the picture (its encoding, sending and keeping) is each page's own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class UIActionSheet;
class UIActionSheetDelegate;
class UIImage;
class UIView;
class UIViewController;
} // namespace platform::ui

namespace MISForumCoverSheet {

// The sheets' tags: with the camera, and with the album alone.
inline constexpr int64_t kCameraSheetTag = 1008;
inline constexpr int64_t kAlbumSheetTag = 1009;

// Shows the sheet: "拍照" and "手机相册" (1008) on a device with a camera, else only
// "手机相册" (1009), with "取消".
void show(const std::string& title, const std::shared_ptr<platform::ui::UIActionSheetDelegate>& delegate,
          const std::shared_ptr<platform::ui::UIView>& view);
// The picker source (MISImagePickerController's Camera or PhotoAlbum) that a button of
// that sheet chose; none for "取消", another button or another sheet.
std::optional<int64_t> sourceChosen(platform::ui::UIActionSheet& sheet, int64_t buttonIndex);
// Presents a picker of the source over the page, editing on; `picked` gets the first
// picture chosen.
void presentPicker(const std::shared_ptr<platform::ui::UIViewController>& page, int64_t sourceType,
                   std::function<void(const std::shared_ptr<platform::ui::UIImage>&)> picked);

} // namespace MISForumCoverSheet
