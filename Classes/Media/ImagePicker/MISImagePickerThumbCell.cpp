/*
 * Shows one asset's thumbnail under a check button. The owner calls updateCellWithObj and
 * setChecked for each asset it puts in the cell; the thumbnail arrives through a callback that is
 * matched against the shown_ counter. A tap goes the other way: the button flips and pops at once,
 * then checkedBlock tells the owner, who may have to set it back.
 */
#include "Media/ImagePicker/MISImagePickerThumbCell.h"

#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Media/ImagePicker/MISImagePickerPopAnimation.h"
#include "Media/ImagePicker/MISImagePickerStyle.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
constexpr double kThumbCheckSide = 30;
} // namespace

// Four cells and five gaps of 5 points fill the width: on a 320-point screen the side is (320 -
// 25) / 4 = 73.75.
CGSize MISImagePickerThumbCell::sizeForCell() {
    const double side = (UIScreen::mainScreen()->bounds().width() - 25) / 4;
    return CGSize{side, side};
}

void MISImagePickerThumbCell::initialize() {
    UICollectionViewCell::initialize();
    const CGSize size = sizeForCell();
    setFrame(CGRect{{0, 0}, size});
    auto content = contentView();
    imageView()->setFrame(content->bounds());
    content->addSubview(imageView());
    checkedButton()->setFrame(CGRect{{size.width - kThumbCheckSide, 0}, {kThumbCheckSide, kThumbCheckSide}});
    content->addSubview(checkedButton());
}

const std::shared_ptr<UIImageView>& MISImagePickerThumbCell::imageView() {
    if (!imageView_) {
        imageView_ = UIImageView::create();
        imageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
        imageView_->setClipsToBounds(true);
        imageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    }
    return imageView_;
}

const std::shared_ptr<UIButton>& MISImagePickerThumbCell::checkedButton() {
    if (!checkedButton_) {
        checkedButton_ = UIButton::buttonWithType(UIButtonType::Custom);
        checkedButton_->setImage(MISImagePickerStyle::checkBtnImage(), UIControlStateNormal);
        checkedButton_->setImage(MISImagePickerStyle::checkBtnHLImage(), UIControlStateSelected);
        checkedButton_->setAccessibilityLabel("选择");
        // The flexible left and bottom margins keep the button in the top-right corner when the
        // cell changes size.
        checkedButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleBottomMargin);
        checkedButton_->addTarget(weakAction(this, &MISImagePickerThumbCell::tapCheckButton),
                                  UIControlEventTouchUpInside);
    }
    return checkedButton_;
}

void MISImagePickerThumbCell::updateCellWithObj(const std::any& asset) {
    const uint64_t shown = ++shown_;
    // Cleared first, so that a reused cell doesn't show its earlier picture while the new one is
    // fetched.
    imageView()->setImage(nullptr);
    const CGSize size = sizeForCell();
    const double scale = UIScreen::mainScreen()->scale();
    std::weak_ptr<MISImagePickerThumbCell> weak = std::static_pointer_cast<MISImagePickerThumbCell>(shared_from_this());
    MISImagePickerManager::defaultManager()->fetchThumbnailForAsset(
        asset, CGSize{size.width * scale, size.height * scale}, [weak, shown](const MISImagePickerManager::Image& image) {
            auto self = weak.lock();
            if (self && self->shown_ == shown) self->imageView()->setImage(image);
        });
}

void MISImagePickerThumbCell::setChecked(bool checked) { checkedButton()->setSelected(checked); }

// The flip comes before the owner is asked, so checkedBlock gets the new state and a refusal has
// to be undone from outside.
void MISImagePickerThumbCell::tapCheckButton() {
    checkedButton()->setSelected(!checkedButton()->isSelected());
    MISImagePickerAddPopAnimation(checkedButton()->layer());
    if (checkedBlock) checkedBlock(tag(), checkedButton()->isSelected());
}
