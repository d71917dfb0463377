#include "Media/ImagePicker/MISImagePickerController.h"

#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Platform/Bundle.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/WeakAction.h"
#include "Shell/MISHUD.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace platform::ui;

namespace {

// The class's slot: the last picker presented, and the pictures on the device.
struct PickerState {
    std::shared_ptr<MISImagePickerController> presented;
    std::vector<MISImagePickerController::Image> pictures;
    bool picturesSet = false;
};

std::shared_ptr<PickerState> state() {
    return platform::Singletons::get<PickerState>([] { return std::make_shared<PickerState>(); });
}

// A 640 × 480 picture for a device nobody gave pictures: a sky over a green field.
MISImagePickerController::Image generatedPicture() {
    constexpr int w = 640, h = 480;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            const double t = double(y) / h;
            if (y < h * 2 / 3) {
                p[0] = uint8_t(90 + 100 * t);
                p[1] = uint8_t(150 + 80 * t);
                p[2] = 240;
            } else {
                p[0] = uint8_t(60 + 30 * std::sin(x / 20.0));
                p[1] = uint8_t(150 + 40 * t);
                p[2] = 70;
            }
            p[3] = 255;
        }
    return UIImage::imageWithBitmap(w, h, std::move(px));
}

// The picker's screen: the device's pictures in a grid of four a row, "取消" on the right.
class PickerScreen : public UIViewController {
public:
    PickerScreen(std::weak_ptr<MISImagePickerController> owner, std::string title)
        : owner_(std::move(owner)), title_(std::move(title)) {}

    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        setTitle(title_);
        setEdgesForExtendedLayout(UIRectEdgeNone);
        std::weak_ptr<MISImagePickerController> owner = owner_;
        navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStyle::Plain, [owner] {
                if (auto o = owner.lock()) o->didCancel();
            }));
        view()->setBackgroundColor(UIColor::whiteColor());
        const CGRect screen = UIScreen::mainScreen()->bounds();
        auto grid = UIScrollView::initWithFrame(CGRect{{0, 0}, {screen.width(), screen.height() - 64}});
        grid->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        const auto pictures = MISImagePickerController::devicePictures();
        constexpr double gap = 5;
        const double side = (screen.width() - gap * 5) / 4;
        for (size_t i = 0; i < pictures.size(); ++i) {
            auto tile = UIButton::create();
            tile->setFrame(
                CGRect{{gap + double(i % 4) * (side + gap), gap + double(i / 4) * (side + gap)}, {side, side}});
            tile->setBackgroundImage(pictures[i], UIControlStateNormal);
            tile->setTitle("照片" + std::to_string(i + 1), UIControlStateNormal);
            tile->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
            tile->setClipsToBounds(true);
            auto picture = pictures[i];
            tile->addTarget(
                [owner, picture] {
                    if (auto o = owner.lock()) o->didPickImage(picture);
                },
                UIControlEventTouchUpInside);
            grid->addSubview(tile);
        }
        const double rows = std::ceil(double(pictures.size()) / 4);
        grid->setContentSize(CGSize{screen.width(), gap + rows * (side + gap)});
        view()->addSubview(grid);
    }

private:
    std::weak_ptr<MISImagePickerController> owner_;
    std::string title_;
};

} // namespace

std::shared_ptr<MISImagePickerController> MISImagePickerController::create() {
    return std::make_shared<MISImagePickerController>();
}

bool MISImagePickerController::isCameraAvailable() { return platform::Device::isCameraAvailable(); }

void MISImagePickerController::setCameraAvailable(bool available) { platform::Device::setCameraAvailable(available); }

std::vector<MISImagePickerController::Image> MISImagePickerController::devicePictures() {
    auto s = state();
    if (!s->picturesSet) {
        s->pictures = {generatedPicture()};
        s->picturesSet = true;
    }
    return s->pictures;
}

void MISImagePickerController::setDevicePictures(std::vector<Image> pictures) {
    auto s = state();
    s->pictures = std::move(pictures);
    s->picturesSet = true;
}

void MISImagePickerController::presentImagePickerInViewController(
    const std::shared_ptr<UIViewController>& viewController) {
    state()->presented = shared_from_this();
    parentController_ = viewController;
    std::weak_ptr<MISImagePickerController> weak = weak_from_this();
    auto open = [weak] {
        if (auto self = weak.lock()) self->openPicker();
    };
    auto manager = MISImagePickerManager::defaultManager();
    switch (sourceType_) {
    case PhotoAlbum: manager->albumAuthorizationWithAvailableCompletion(open); break;
    case Camera:
        if (!isCameraAvailable()) {
            UIAlertView::initWithTitle("提示!", "该设备不支持拍照功能!", nullptr, std::string("确定"))->show();
            return;
        }
        manager->cameraAuthorizationWithAvailableCompletion(open);
        break;
    default: break;
    }
}

void MISImagePickerController::openPicker() {
    auto parent = parentController();
    if (!parent) return;
    auto screen = platform::ui::create<PickerScreen>(weak_from_this(), sourceType_ == Camera ? "拍照" : "照片");
    auto nav = UINavigationController::initWithRootViewController(screen);
    picker_ = nav;
    parent->presentViewController(nav, true);
}

void MISImagePickerController::didPickImage(const Image& image) {
    if (!selectedFinishBlock_) return;
    auto parent = parentController();
    if (parent) MISHUD::showWait(*parent);
    Image scaled;
    MISImagePickerManager::defaultManager()->scaleImage(image, scaleAspectFitSize_, scale_,
                                                        [&scaled](const Image& result) { scaled = result; });
    if (parent) MISHUD::hideWait(*parent);
    // A picture that cannot be scaled is no pick: the picker stays open.
    if (!scaled) return;
    auto picker = picker_.lock();
    if (!picker) return;
    std::weak_ptr<MISImagePickerController> weak = weak_from_this();
    picker->dismissViewControllerAnimated(true, [weak, scaled] {
        auto self = weak.lock();
        if (self && self->selectedFinishBlock_) self->selectedFinishBlock_({scaled});
    });
}

void MISImagePickerController::didCancel() {
    if (auto picker = picker_.lock()) picker->dismissViewControllerAnimated(true);
}
