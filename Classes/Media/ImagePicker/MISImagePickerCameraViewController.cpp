#include "Media/ImagePicker/MISImagePickerCameraViewController.h"

#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIView.h"

using namespace platform::ui;

std::shared_ptr<MISImagePickerCameraViewController> MISImagePickerCameraViewController::create() {
    return platform::ui::create<MISImagePickerCameraViewController>();
}

void MISImagePickerCameraViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle("拍照");
    view()->setBackgroundColor(UIColor::blackColor());
    std::weak_ptr<UIViewController> weak = shared_from_this();
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStyle::Plain, [weak] {
        if (auto self = weak.lock()) self->dismissViewControllerAnimated(true);
    }));
}
