/*
 * Builds a translucent bar with a back button on the left and a check button on the right, and
 * passes their taps to backBlock and checkBlock. The check button's selected state is the bar's
 * record of the choice: setChecked writes it silently, while a tap flips it, animates it and
 * reports it. The buttons must exist before layout or setChecked, which use them unchecked.
 */
#include "Media/ImagePicker/MISImagePickerHeaderBar.h"

#include "Media/ImagePicker/MISImagePickerPopAnimation.h"
#include "Media/ImagePicker/MISImagePickerStyle.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>

using namespace platform::ui;

std::shared_ptr<MISImagePickerHeaderBar> MISImagePickerHeaderBar::initWithFrame(const CGRect& frame) {
    auto bar = platform::ui::create<MISImagePickerHeaderBar>();
    bar->setFrame(frame);
    return bar;
}

void MISImagePickerHeaderBar::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::rgb(0, 138, 224, 0.8));
    auto self = std::static_pointer_cast<MISImagePickerHeaderBar>(shared_from_this());
    // The bar owns the button that keeps this action, so a strong capture would keep the bar
    // alive.
    std::weak_ptr<MISImagePickerHeaderBar> weak = self;

    backButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    backButton_->setImage(MISImagePickerStyle::previewNavigationBackBtnImage(), UIControlStateNormal);
    backButton_->setAccessibilityLabel("返回");
    backButton_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
    backButton_->addTarget(
        [weak] {
            auto bar = weak.lock();
            if (bar && bar->backBlock) bar->backBlock();
        },
        UIControlEventTouchUpInside);
    checkButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    checkButton_->setImage(MISImagePickerStyle::checkBtnImage(), UIControlStateNormal);
    checkButton_->setImage(MISImagePickerStyle::checkBtnHLImage(), UIControlStateSelected);
    checkButton_->setAccessibilityLabel("选择");
    checkButton_->addTarget(weakAction(self, &MISImagePickerHeaderBar::tapCheckButton), UIControlEventTouchUpInside);
    addSubview(backButton_);
    addSubview(checkButton_);
}

void MISImagePickerHeaderBar::layoutSubviews() {
    UIView::layoutSubviews();
    // Below the status bar's 20 points, down to the bar's bottom.
    const CGSize size = bounds().size;
    // A bar lower than 20 points gets buttons of height 0, not a negative one.
    const double height = std::max(0.0, size.height - 20);
    backButton_->setFrame(CGRect{{15, 20}, {size.width * 0.3, height}});
    // A square as wide as the bar is high, at the right edge.
    checkButton_->setFrame(CGRect{{size.width - size.height, 20}, {size.height, height}});
}

void MISImagePickerHeaderBar::setChecked(bool checked) { checkButton_->setSelected(checked); }

void MISImagePickerHeaderBar::tapCheckButton() {
    // Flipped first, so checkBlock receives the new state.
    checkButton_->setSelected(!checkButton_->isSelected());
    MISImagePickerAddPopAnimation(checkButton_->layer());
    if (checkBlock) checkBlock(checkButton_->isSelected());
}
