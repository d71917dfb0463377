/*
 * Builds the row's three subviews once in initialize and passes a tap on the check button to the
 * delegate. The cell stores no checked state: the list that fills it calls setIsChecked for each
 * row it shows, or a reused cell would keep the image of its former row.
 */
#include "Pickers/MISSelectGroupPopViewCell.h"

#include "Data/Contacts/MISContactGroup.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

void MISSelectGroupPopViewCell::initialize() {
    UITableViewCell::initialize();
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    setBackgroundColor(UIColor::clearColor());

    checkButton_ = UIButton::initWithFrame(CGRectMake(10, 9, 22, 22));
    checkButton_->setAccessibilityLabel("选择");
    checkButton_->addTarget(weakAction(this, &MISSelectGroupPopViewCell::clickCheck), UIControlEventTouchUpInside);
    contentView()->addSubview(checkButton_);

    titleLabel_ = UILabel::create();
    titleLabel_->setFrame(CGRectMake(35, 9, 90, 22));
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(13));
    titleLabel_->setTextColor(UIColor::grayColor());
    titleLabel_->setTextAlignment(NSTextAlignment::Left);
    contentView()->addSubview(titleLabel_);

    // Along the bottom edge at any width the row is given.
    lineView_ = UIView::create();
    const CGRect content = contentView()->bounds();
    // A start taken from the bounds at creation; the mask does the rest. In a content view 44 high
    // the line begins at 43.5, and when the view becomes 40 high it moves to 39.5, still 0.5
    // thick.
    lineView_->setFrame(CGRectMake(0, content.height() - 0.5, content.width(), 0.5));
    lineView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    lineView_->setBackgroundColor(UIColor::lightGrayColor());
    contentView()->addSubview(lineView_);
}

void MISSelectGroupPopViewCell::setIsChecked(bool checked) {
    checkButton_->setImage(UIImage::imageNamed(checked ? "ContactSelected.png" : "ContactUnselected.png"),
                           UIControlStateNormal);
}

void MISSelectGroupPopViewCell::clickCheck() {
    if (auto d = delegate.lock()) d->checkCell(*this);
}
