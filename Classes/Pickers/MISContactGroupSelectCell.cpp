/*
 * Builds a fixed row of check image and name once, in initialize, and afterwards only changes its
 * contents. The row keeps no checked state of its own: setIsChecked just picks a picture, and
 * prepareForReuse takes name and picture away, so both have to be set again whenever the row is
 * shown for another group.
 */
#include "Pickers/MISContactGroupSelectCell.h"

#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

void MISContactGroupSelectCell::initialize() {
    UITableViewCell::initialize();
    setBackgroundColor(UIColor::whiteColor());
    auto content = contentView();
    content->addSubview(checkImageView());
    content->addSubview(nameLabel());
    const std::map<std::string, std::shared_ptr<UIView>> views{{"check", checkImageView()}, {"name", nameLabel()}};
    // The alignment option gives the check image its vertical place: it shares the centre of the
    // name, which fills the row's height. Without it only the image's height of 22 would be fixed.
    // In a 320-point row the name runs from 62 (30 + 22 + 10) to 310.
    content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(
        "H:|-30-[check(22)]-10-[name]-10-|", NSLayoutFormatAlignAllCenterY, {}, views));
    for (const char* format : {"V:[check(22)]", "V:|[name]|"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

const std::shared_ptr<UIImageView>& MISContactGroupSelectCell::checkImageView() {
    if (!checkImageView_) {
        checkImageView_ = AutoLayout::autoLayoutImageView();
        checkImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    }
    return checkImageView_;
}

const std::shared_ptr<UILabel>& MISContactGroupSelectCell::nameLabel() {
    if (!nameLabel_) {
        nameLabel_ = AutoLayout::autoLayoutLabel();
        nameLabel_->setFont(UIFont::boldSystemFontOfSize(15));
        nameLabel_->setTextColor(UIColor::blackColor());
        nameLabel_->setTextAlignment(NSTextAlignment::Left);
    }
    return nameLabel_;
}

void MISContactGroupSelectCell::setIsChecked(bool checked) {
    checkImageView()->setImage(UIImage::imageNamed(checked ? kCheckedImage : kUncheckedImage));
}

// The platform's own reset runs first. A null image leaves the view empty, which is neither the
// checked nor the unchecked picture.
void MISContactGroupSelectCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    nameLabel()->setText("");
    checkImageView()->setImage(nullptr);
}
