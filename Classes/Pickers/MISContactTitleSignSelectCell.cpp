/*
 * Makes the check image on first use, hands it to the base cell through leftControl and swaps its
 * picture with the ticked state.
 */
#include "Pickers/MISContactTitleSignSelectCell.h"

#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"

using namespace platform::ui;

void MISContactTitleSignSelectCell::initialize() {
    MISContactTitleSignPickerCell::initialize();
    setBackgroundColor(UIColor::whiteColor());
}

const std::shared_ptr<UIImageView>& MISContactTitleSignSelectCell::checkImageView() {
    // Made once per cell, so leftControl and setIsChecked share one view whichever of them runs
    // first.
    if (!checkImageView_) {
        checkImageView_ = AutoLayout::autoLayoutImageView();
        checkImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    }
    return checkImageView_;
}

std::shared_ptr<UIView> MISContactTitleSignSelectCell::leftControl() { return checkImageView(); }

void MISContactTitleSignSelectCell::setIsChecked(bool checked) {
    checkImageView()->setImage(UIImage::imageNamed(checked ? kCheckedImage : kUncheckedImage));
}

void MISContactTitleSignSelectCell::prepareForReuse() {
    MISContactTitleSignPickerCell::prepareForReuse();
    // Only the picture goes; the view stays in place for the next setIsChecked.
    checkImageView()->setImage(nullptr);
}
