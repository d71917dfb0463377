/*
 * Asks where a new cover picture comes from and runs the picker for the answer. The three
 * functions are steps the page chains itself: show puts up the sheet, the page's delegate passes
 * the tapped button to sourceChosen, and a value from there goes to presentPicker. Nothing is kept
 * between the steps except the sheet's tag.
 */
#include "Forum/MISForumCoverSheet.h"

#include "Core/Utils.h"
#include "Media/ImagePicker/MISImagePickerController.h"

#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIImagePickerController.h"

using namespace platform::ui;

namespace MISForumCoverSheet {

void show(const std::string& title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
          const std::shared_ptr<UIView>& view) {
    std::shared_ptr<UIActionSheet> sheet;
    if (UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera)) {
        sheet = Utils::sheetWithTitle(title, delegate, "取消", std::nullopt, {"拍照", "手机相册"});
        sheet->setTag(kCameraSheetTag);
    } else {
        sheet = Utils::sheetWithTitle(title, delegate, "取消", std::nullopt, {"手机相册"});
        sheet->setTag(kAlbumSheetTag);
    }
    sheet->showInView(view);
}

std::optional<int64_t> sourceChosen(UIActionSheet& sheet, int64_t buttonIndex) {
    if (buttonIndex == sheet.cancelButtonIndex()) return std::nullopt;
    // Button numbers mean different things on the two sheets, so the tag decides: button 0 is the
    // camera under tag 1008 but the album under 1009.
    if (sheet.tag() == kCameraSheetTag) {
        if (buttonIndex == 0) return MISImagePickerController::Camera;
        if (buttonIndex == 1) return MISImagePickerController::PhotoAlbum;
    } else if (sheet.tag() == kAlbumSheetTag && buttonIndex == 0) {
        return MISImagePickerController::PhotoAlbum;
    }
    return std::nullopt;
}

void presentPicker(const std::shared_ptr<UIViewController>& page, int64_t sourceType,
                   std::function<void(const std::shared_ptr<UIImage>&)> picked) {
    auto picker = MISImagePickerController::create();
    picker->setSourceType(sourceType);
    picker->setAllowsEditing(true);
    // An empty selection or a null first picture ends without calling picked, which must hold a
    // function, as calling an empty one throws.
    picker->setSelectedFinishBlock(
        [picked = std::move(picked)](const std::vector<MISImagePickerController::Image>& images) {
            if (!images.empty() && images.front()) picked(images.front());
        });
    picker->presentImagePickerInViewController(page);
}

} // namespace MISForumCoverSheet
