/*
 * Supplies the picker's bundle images, looked up by name at each call, its colours and its limit
 * alert. It holds no state, so the calls need no order.
 */
#include "Media/ImagePicker/MISImagePickerStyle.h"

#include "Core/Utils.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIImage.h"

#include <string>

using platform::ui::UIColor;
using platform::ui::UIImage;

std::shared_ptr<UIImage> MISImagePickerStyle::checkBtnImage() {
    return UIImage::imageNamed("MISImagePicker.bundle/MISPhotoThumbCheck");
}

// The thumbnail's check button uses this for its selected state and checkBtnImage for its normal
// one.
std::shared_ptr<UIImage> MISImagePickerStyle::checkBtnHLImage() {
    return UIImage::imageNamed("MISImagePicker.bundle/MISPhotoThumbCheckHL");
}

std::shared_ptr<UIImage> MISImagePickerStyle::previewNavigationBackBtnImage() {
    return UIImage::imageNamed("MISImagePicker.bundle/MISImagePickerButtonBack");
}

// Comes from the navigation bundle, not the picker's own.
std::shared_ptr<UIImage> MISImagePickerStyle::deleteBtnImage() {
    return UIImage::imageNamed("NavigationAndTabBar.bundle/NavigationButtonDelete");
}

UIColor MISImagePickerStyle::badgeLabelColor() { return UIColor::rgb(50, 137, 228); }

UIColor MISImagePickerStyle::previewBtnColor() { return UIColor::blackColor(); }

UIColor MISImagePickerStyle::previewBtnDisableColor() { return UIColor::lightGrayColor(); }

UIColor MISImagePickerStyle::finishBtnColor() { return UIColor::rgb(50, 137, 228); }

// The count goes into the title unchecked: 9 gives "你最多只能选择9张照片".
void MISImagePickerStyle::showMaxSeleteAlertWithCount(int64_t count) {
    Utils::alertWithTitle("你最多只能选择" + std::to_string(count) + "张照片", "", nullptr,
                          std::string("我知道了"))
        ->show();
}
