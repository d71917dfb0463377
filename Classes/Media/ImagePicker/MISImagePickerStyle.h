#pragma once
// The image picker's shared look: its bundle images, its colours and the alert shown
// when a person tries to pick more pictures than allowed.
#include "Platform/ui/UIColor.h"

#include <cstdint>
#include <memory>

namespace platform::ui {
class UIImage;
}

class MISImagePickerStyle {
public:
    static std::shared_ptr<platform::ui::UIImage> checkBtnImage();
    static std::shared_ptr<platform::ui::UIImage> checkBtnHLImage();
    static std::shared_ptr<platform::ui::UIImage> previewNavigationBackBtnImage();
    static std::shared_ptr<platform::ui::UIImage> deleteBtnImage();

    static platform::ui::UIColor badgeLabelColor();
    static platform::ui::UIColor previewBtnColor();
    static platform::ui::UIColor previewBtnDisableColor();
    static platform::ui::UIColor finishBtnColor();

    // "你最多只能选择<count>张照片", no message, one button "我知道了".
    static void showMaxSeleteAlertWithCount(int64_t count);
};
