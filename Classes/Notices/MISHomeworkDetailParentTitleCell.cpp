/*
 * Lays out a row of fixed height from the width of the screen. prepare places the five views and
 * adds them to the content view, reaching each through its getter, which makes the view if none is
 * set. A view handed in through a setter therefore has to arrive before prepare to be placed; one
 * set later replaces only the field, not what the row shows.
 */
#include "Notices/MISHomeworkDetailParentTitleCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {
constexpr double kParentHomeworkInset = 15;
constexpr double kParentHomeworkImage = 30;
constexpr double kParentHomeworkLine = 20;
constexpr double kParentHomeworkCaptionWidth = 45;
constexpr double kParentHomeworkStatusWidth = 60;
} // namespace

std::shared_ptr<MISHomeworkDetailParentTitleCell> MISHomeworkDetailParentTitleCell::create() {
    return platform::ui::create<MISHomeworkDetailParentTitleCell>();
}

void MISHomeworkDetailParentTitleCell::prepare() {
    setHeight(kRowHeight);
    const double width = UIScreen::mainScreen()->bounds().width();
    courseImageView()->setFrame(CGRect{{kParentHomeworkInset, (kRowHeight - kParentHomeworkImage) / 2},
                                       {kParentHomeworkImage, kParentHomeworkImage}});
    // The caption and the time share this left edge: 15 + 30 + 10 = 55.
    const double captionX = kParentHomeworkInset + kParentHomeworkImage + 10;
    const double top = 10;
    titleLabel()->setFrame(CGRect{{captionX, top}, {kParentHomeworkCaptionWidth, kParentHomeworkLine}});
    // The status is measured from the right edge, so the texts between it and the caption take up
    // any difference in screen width. At 320 wide it starts at 320 − 15 − 60 = 245.
    const double statusX = width - kParentHomeworkInset - kParentHomeworkStatusWidth;
    receiptStatusLabel()->setFrame(CGRect{{statusX, (kRowHeight - kParentHomeworkLine) / 2},
                                          {kParentHomeworkStatusWidth, kParentHomeworkLine}});
    const double contentX = captionX + kParentHomeworkCaptionWidth;
    // The sender follows the caption directly and stops 10 points before the status: from 55 + 45
    // = 100, it is 245 − 10 − 100 = 135 wide on a screen 320 wide.
    titleContentLabel()->setFrame(CGRect{{contentX, top}, {statusX - 10 - contentX, kParentHomeworkLine}});
    // The second line starts at 10 + 20 + 2 = 32 and ends at 52, inside the 60 of the row.
    timeLabel()->setFrame(CGRect{{captionX, top + kParentHomeworkLine + 2}, {statusX - 10 - captionX, kParentHomeworkLine}});
    contentView()->addSubview(courseImageView());
    for (const auto& label : {titleLabel(), titleContentLabel(), receiptStatusLabel(), timeLabel()})
        contentView()->addSubview(label);
    addBottomLine();
}

std::shared_ptr<UIImageView> MISHomeworkDetailParentTitleCell::courseImageView() {
    // Setting a null view makes the next call build a new one, and the same holds for the labels
    // below.
    if (!courseImageView_) {
        courseImageView_ = UIImageView::create();
        courseImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    }
    return courseImageView_;
}

std::shared_ptr<UILabel> MISHomeworkDetailParentTitleCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = rowLabel(15, UIColor::blackColor());
        titleLabel_->setBackgroundColor(UIColor::clearColor());
        titleLabel_->setText("来自：");
    }
    return titleLabel_;
}

std::shared_ptr<UILabel> MISHomeworkDetailParentTitleCell::titleContentLabel() {
    if (!titleContentLabel_) {
        titleContentLabel_ = rowLabel(15, UIColor::blackColor());
        titleContentLabel_->setBackgroundColor(UIColor::clearColor());
    }
    return titleContentLabel_;
}

std::shared_ptr<UILabel> MISHomeworkDetailParentTitleCell::receiptStatusLabel() {
    if (!receiptStatusLabel_) {
        receiptStatusLabel_ = rowLabel(14, UIColor::colorWithRed(0.53, 0.71, 0.98), NSTextAlignment::Right);
        receiptStatusLabel_->setBackgroundColor(UIColor::clearColor());
        // The row shows this state until a page sets another text; it does not depend on any
        // receipt data here.
        receiptStatusLabel_->setText("已回执");
    }
    return receiptStatusLabel_;
}

std::shared_ptr<UILabel> MISHomeworkDetailParentTitleCell::timeLabel() {
    if (!timeLabel_) {
        timeLabel_ = rowLabel(14, UIColor::grayColor());
        timeLabel_->setBackgroundColor(UIColor::clearColor());
    }
    return timeLabel_;
}
