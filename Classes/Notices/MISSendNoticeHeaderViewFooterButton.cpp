/*
 * Draws one composer toggle: an icon and a caption side by side between two hairlines. initialize
 * creates and attaches the four subviews, and layoutSubviews places them on each layout pass. The
 * button keeps no on or off state; its user changes the picture and caption through the two
 * accessors.
 */
#include "Notices/MISSendNoticeHeaderViewFooterButton.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

std::shared_ptr<MISSendNoticeHeaderViewFooterButton> MISSendNoticeHeaderViewFooterButton::create() {
    return platform::ui::create<MISSendNoticeHeaderViewFooterButton>();
}

void MISSendNoticeHeaderViewFooterButton::initialize() {
    UIButton::initialize();
    addSubview(iconImageView());
    addSubview(itemLabel());
    const UIColor lineColor = UIColor::colorWithRed(0.85, 0.85, 0.86);
    // The lines are made only here, unlike icon and label, and layoutSubviews uses them unchecked,
    // so initialize has to run before the first layout.
    topLine_ = UIView::create();
    topLine_->setBackgroundColor(lineColor);
    bottomLine_ = UIView::create();
    bottomLine_->setBackgroundColor(lineColor);
    addSubview(topLine_);
    addSubview(bottomLine_);
}

const std::shared_ptr<UIImageView>& MISSendNoticeHeaderViewFooterButton::iconImageView() {
    if (!iconImageView_) iconImageView_ = UIImageView::create();
    return iconImageView_;
}

const std::shared_ptr<UILabel>& MISSendNoticeHeaderViewFooterButton::itemLabel() {
    if (!itemLabel_) {
        itemLabel_ = UILabel::create();
        itemLabel_->setTextColor(UIColor::grayColor());
        itemLabel_->setFont(UIFont::systemFontOfSize(15));
        itemLabel_->setTextAlignment(NSTextAlignment::Center);
    }
    return itemLabel_;
}

void MISSendNoticeHeaderViewFooterButton::layoutSubviews() {
    UIButton::layoutSubviews();
    const CGRect b = bounds();
    // Centres the 125 points of icon, gap and label in half the screen, not in the button's own
    // bounds. On a 320-point screen that is (160 - 125) / 2 = 17.5, with the label from 52.5 to
    // 142.5.
    const double iconLeft = (UIScreen::mainScreen()->bounds().width() / 2 - kLabelWidth - kIconSide - kLabelGap) / 2;
    iconImageView()->setFrame(CGRect{{iconLeft, (b.height() - kIconSide) / 2}, {kIconSide, kIconSide}});
    itemLabel()->setFrame(
        CGRect{{iconLeft + kIconSide + kLabelGap, (b.height() - kIconSide) / 2}, {kLabelWidth, kIconSide}});
    // One device pixel in points, 0.5 at scale 2. Each line sits one pixel inside its edge, hence
    // the 2 * pixel at the bottom.
    const double pixel = 1 / UIScreen::mainScreen()->scale();
    topLine_->setFrame(CGRect{{0, pixel}, {b.width(), pixel}});
    bottomLine_->setFrame(CGRect{{0, b.height() - 2 * pixel}, {b.width(), pixel}});
}
