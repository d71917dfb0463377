/*
 * Lays the camera controls over the picture and passes their taps on. The frame is set before
 * setupSubviews runs, because the positions are worked out there from the bounds, and a later
 * change of size does not move them. The grid button is handled here, while the other buttons run
 * whichever callback the owner has set by then. The torch itself is not switched here: the owner
 * reports its state through setFlashlightOn, which changes only the images.
 */
#include "Media/ImagePicker/MISImagePickerCameraMaskView.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

#include <string>

using namespace platform::ui;

namespace {
// A picture of the picker's bundle and its highlighted one ("…HL").
void setCameraMaskImages(UIButton& button, const std::string& picture) {
    // Both states are set together, so a button never mixes two pictures: "MISImagePickerGridOn"
    // goes with "MISImagePickerGridOnHL".
    button.setImage(UIImage::imageNamed("MISImagePicker.bundle/" + picture), UIControlStateNormal);
    button.setImage(UIImage::imageNamed("MISImagePicker.bundle/" + picture + "HL"), UIControlStateHighlighted);
}

std::shared_ptr<UIButton> cameraMaskButton(const CGRect& frame, const std::string& picture) {
    auto button = UIButton::initWithFrame(frame);
    setCameraMaskImages(*button, picture);
    return button;
}
} // namespace

std::shared_ptr<MISImagePickerCameraMaskView> MISImagePickerCameraMaskView::initWithFrame(const CGRect& frame) {
    auto view = platform::ui::create<MISImagePickerCameraMaskView>();
    view->setFrame(frame);
    view->setupSubviews();
    return view;
}

void MISImagePickerCameraMaskView::setupSubviews() {
    const double w = bounds().width(), h = bounds().height();

    // Four white lines a device pixel thick cut the picture into thirds each way.
    girdView_ = UIView::initWithFrame(CGRect{{0, 0}, {w, h}});
    // The grid fills the whole overlay, so it must not take touches itself.
    girdView_->setUserInteractionEnabled(false);
    const double line = 1 / UIScreen::mainScreen()->scale();
    // For an overlay of 667 x 375 at a scale of 2, the horizontal lines lie at 125 and 250, the
    // vertical ones at about 222.3 and 444.7, each 0.5 points thick.
    for (const CGRect& r : {CGRect{{0, h / 3}, {w, line}}, CGRect{{0, 2 * h / 3}, {w, line}},
                            CGRect{{w / 3, 0}, {line, h}}, CGRect{{2 * w / 3, 0}, {line, h}}}) {
        auto stroke = UIView::initWithFrame(r);
        stroke->setBackgroundColor(UIColor::colorWithWhite(1, 0.5));
        girdView_->addSubview(stroke);
    }

    cameraBtn_ = cameraMaskButton(CGRect{{w - 120, (h - 150) / 2}, {150, 150}}, "MISImagePickerCamera");
    cancelBtn_ = cameraMaskButton(CGRect{{10, h - 65}, {55, 55}}, "MISImagePickerClose");
    girdBtn_ = cameraMaskButton(CGRect{{10, 10}, {55, 55}}, "MISImagePickerGridOn");
    lightBtn_ = cameraMaskButton(CGRect{{w - 65, h - 65}, {55, 55}}, "MISImagePickerFlashlightOff");
    albumBtn_ = cameraMaskButton(CGRect{{w - 65, 10}, {55, 55}}, "MISImagePickerAlbum");

    noteLabel_ = UILabel::initWithFrame(CGRect{{0, h - 65}, {w, 20}});
    noteLabel_->setFont(UIFont::systemFontOfSize(14));
    noteLabel_->setTextAlignment(NSTextAlignment::Center);
    noteLabel_->setTextColor(UIColor::whiteColor());
    noteLabel_->setText("请横屏拍照，文字与参考线平行");

    std::weak_ptr<MISImagePickerCameraMaskView> weak = std::static_pointer_cast<MISImagePickerCameraMaskView>(shared_from_this());
    // Takes the member and not its present value, since the callbacks are still empty during
    // setup; the value is read at the tap, and an empty one is skipped. The weak pointer keeps the
    // buttons from holding their own view alive.
    auto call = [weak](std::function<void()> MISImagePickerCameraMaskView::*block) {
        return [weak, block] {
            auto self = weak.lock();
            if (self && (self.get()->*block)) (self.get()->*block)();
        };
    };
    cameraBtn_->addTarget(call(&MISImagePickerCameraMaskView::tapCaptureBlock), UIControlEventTouchUpInside);
    cancelBtn_->addTarget(call(&MISImagePickerCameraMaskView::tapCancelBlock), UIControlEventTouchUpInside);
    lightBtn_->addTarget(call(&MISImagePickerCameraMaskView::tapLightBlock), UIControlEventTouchUpInside);
    albumBtn_->addTarget(call(&MISImagePickerCameraMaskView::tapAlbumBlock), UIControlEventTouchUpInside);
    girdBtn_->addTarget([weak] {
        if (auto self = weak.lock()) self->toggleGrid();
    }, UIControlEventTouchUpInside);

    // The order is the depth: the grid goes in first and so lies under the buttons and the note.
    for (const auto& v : std::initializer_list<std::shared_ptr<UIView>>{girdView_, cameraBtn_, cancelBtn_, girdBtn_,
                                                                         lightBtn_, albumBtn_, noteLabel_})
        addSubview(v);
}

void MISImagePickerCameraMaskView::setFlashlightOn(bool on) {
    if (lightBtn_) setCameraMaskImages(*lightBtn_, on ? "MISImagePickerFlashlightOn" : "MISImagePickerFlashlightOff");
}

void MISImagePickerCameraMaskView::toggleGrid() {
    // The flip comes first, so the line below reads the new state. The grid starts visible, which
    // fits the "On" picture its button is made with.
    girdView_->setHidden(!girdView_->isHidden());
    setCameraMaskImages(*girdBtn_, girdView_->isHidden() ? "MISImagePickerGridOff" : "MISImagePickerGridOn");
}
