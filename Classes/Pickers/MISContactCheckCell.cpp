/*
 * Supplies the parts of a row with a title, a check image and a separator line, each view made
 * when first asked for. The row never changes the checked state itself: a tap on the image only
 * calls checkedBlock, and the picture follows the item at the next showTitleAndCheck.
 */
#include "Pickers/MISContactCheckCell.h"

#include "Core/Utils.h"
#include "Data/Notices/MISContactTreeItem.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITapGestureRecognizer.h"

using namespace platform::ui;

void MISContactCheckCell::initialize() {
    UITableViewCell::initialize();
    initCell();
    layoutCell();
}

// Until the first call the member is null, so code here goes through the getter.
const std::shared_ptr<UILabel>& MISContactCheckCell::titleLabel() {
    if (titleLabel_) return titleLabel_;
    titleLabel_ = AutoLayout::autoLayoutLabel();
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(14));
    titleLabel_->setTextAlignment(NSTextAlignment::Left);
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    return titleLabel_;
}

const std::shared_ptr<UIImageView>& MISContactCheckCell::checkImageView() {
    if (checkImageView_) return checkImageView_;
    checkImageView_ = AutoLayout::autoLayoutImageView();
    checkImageView_->setContentMode(UIViewContentMode::Center);
    // Image views ignore touches by default; without this the tap recognizer would not fire.
    checkImageView_->setUserInteractionEnabled(true);
    // The cell owns the image view and, through it, this closure, so a strong pointer would be a
    // cycle. shared_from_this also means the first call cannot come from a constructor.
    std::weak_ptr<MISContactCheckCell> weak = std::static_pointer_cast<MISContactCheckCell>(shared_from_this());
    checkImageView_->addGestureRecognizer(UITapGestureRecognizer::initWithTarget([weak](UIGestureRecognizer&) {
        if (auto self = weak.lock()) self->tapCheck();
    }));
    return checkImageView_;
}

const std::shared_ptr<UIView>& MISContactCheckCell::separatorLine() {
    if (separatorLine_) return separatorLine_;
    separatorLine_ = AutoLayout::autoLayoutView();
    separatorLine_->setBackgroundColor(UIColor::rgb(225, 225, 225));
    return separatorLine_;
}

void MISContactCheckCell::tapCheck() {
    if (checkedBlock) checkedBlock();
}

void MISContactCheckCell::showTitleAndCheck(const MISContactTreeItem& item) {
    titleLabel()->setText(Utils::shownText(item.title, Utils::kShownLineLength));
    // Set for both states, so a reused row does not keep the previous item's mark.
    checkImageView()->setImage(UIImage::imageNamed(item.isChecked ? kCheckedImage : kUncheckedImage));
}

// The line must already be inside the content view, because Auto Layout rejects constraints
// between views without a common ancestor. Earlier constraints are not removed, so a second call
// with another left would conflict with the first.
void MISContactCheckCell::layoutSeparatorFrom(double left) {
    auto content = contentView();
    const std::map<std::string, std::shared_ptr<UIView>> views{{"line", separatorLine()}};
    // One physical pixel in points: 0.5 at scale 2, about 0.33 at scale 3.
    const std::map<std::string, double> metrics{{"left", left}, {"pixel", 1 / UIScreen::mainScreen()->scale()}};
    for (const char* format : {"H:|-left-[line]|", "V:[line(pixel)]|"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views));
}
