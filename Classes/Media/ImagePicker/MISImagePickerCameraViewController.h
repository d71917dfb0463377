#pragma once
// The picker's own camera, with its crop page.
//
// Until the own camera and its crop page are built, this page only stands in for them:
// it shows its title "拍照" and "取消", which closes the presented stack, and keeps the
// cropFinishBlock it is handed, which it never calls itself.
#include "Platform/ui/UIViewController.h"

#include <functional>
#include <memory>

namespace platform::ui {
class UIImage;
}

class MISImagePickerCameraViewController : public platform::ui::UIViewController {
public:
    static std::shared_ptr<MISImagePickerCameraViewController> create();

    // Receives the cropped photo, after the presented stack has closed.
    std::function<void(const std::shared_ptr<platform::ui::UIImage>& image)> cropFinishBlock;

    void viewDidLoad() override;
};
