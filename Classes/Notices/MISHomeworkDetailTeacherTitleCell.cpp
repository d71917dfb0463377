/*
 * Builds a two-line title row whose widths follow from the screen. prepare works inwards from both
 * edges: the icon fixes where the texts begin, the status and the source are set back from the
 * right, and the title and the time fill what remains. It uses the views held at that moment, so
 * replacements have to be set before it runs.
 */
#include "Notices/MISHomeworkDetailTeacherTitleCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {
constexpr double kHomeworkTitleInset = 20;
constexpr double kHomeworkTitleTop = 12;
constexpr double kHomeworkTitleLine = 20;
constexpr double kHomeworkTitleIcon = 20;
constexpr double kHomeworkTitleStatusWidth = 60;
// Room kept at the right of the time line for the source ("自平台").
constexpr double kHomeworkTitleSourceWidth = 80;
} // namespace

std::shared_ptr<MISHomeworkDetailTeacherTitleCell> MISHomeworkDetailTeacherTitleCell::create() {
    return platform::ui::create<MISHomeworkDetailTeacherTitleCell>();
}

void MISHomeworkDetailTeacherTitleCell::prepare() {
    setHeight(kRowHeight);
    const double width = UIScreen::mainScreen()->bounds().width();
    subjectIcon()->setFrame(CGRect{{kHomeworkTitleInset, kHomeworkTitleTop}, {kHomeworkTitleIcon, kHomeworkTitleIcon}});
    // Title and time both begin at 20 + 20 + 10 = 50, so their left edges line up.
    const double textX = kHomeworkTitleInset + kHomeworkTitleIcon + 10;
    const double statusX = width - kHomeworkTitleInset - kHomeworkTitleStatusWidth;
    statusLabel()->setFrame(CGRect{{statusX, (kRowHeight - kHomeworkTitleLine) / 2},
                                   {kHomeworkTitleStatusWidth, kHomeworkTitleLine}});
    // Runs right up to the status: on a screen 320 wide that starts at 240, which leaves the title
    // 190 points.
    titleLabel()->setFrame(CGRect{{textX, kHomeworkTitleTop}, {statusX - textX, kHomeworkTitleLine}});
    const double secondLine = kHomeworkTitleTop + kHomeworkTitleLine;
    const double sourceX = width - kHomeworkTitleInset - kHomeworkTitleSourceWidth;
    sourceLabel()->setFrame(CGRect{{sourceX, secondLine}, {kHomeworkTitleSourceWidth, kHomeworkTitleLine}});
    // Stops 10 points before the source: at 320 wide the source starts at 320 − 20 − 80 = 220, so
    // the time gets 220 − 10 − 50 = 160.
    timeLabel()->setFrame(CGRect{{textX, secondLine}, {sourceX - 10 - textX, kHomeworkTitleLine}});
    contentView()->addSubview(subjectIcon());
    for (const auto& label : {titleLabel(), statusLabel(), timeLabel(), sourceLabel()}) contentView()->addSubview(label);
    addBottomLine();
}

std::shared_ptr<UIImageView> MISHomeworkDetailTeacherTitleCell::subjectIcon() {
    if (!subjectIcon_) {
        subjectIcon_ = UIImageView::create();
        // The icon is drawn at its own size, centred, and is not scaled to its 20-point square.
        subjectIcon_->setContentMode(UIViewContentMode::Center);
        // Only an icon made here gets the default picture; one handed in through setSubjectIcon
        // keeps whatever picture it has.
        subjectIcon_->setImage(UIImage::imageNamed(kDefaultSubjectIcon));
    }
    return subjectIcon_;
}

std::shared_ptr<UILabel> MISHomeworkDetailTeacherTitleCell::titleLabel() {
    if (!titleLabel_) titleLabel_ = rowLabel(15, UIColor::grayColor());
    return titleLabel_;
}

std::shared_ptr<UILabel> MISHomeworkDetailTeacherTitleCell::statusLabel() {
    if (!statusLabel_) {
        statusLabel_ = rowLabel(14, UIColor::rgb(156, 230, 129), NSTextAlignment::Right);
        // A starting text that stays until the page sets another; nothing in the row checks
        // whether the homework was sent.
        statusLabel_->setText("已发送");
    }
    return statusLabel_;
}

std::shared_ptr<UILabel> MISHomeworkDetailTeacherTitleCell::timeLabel() {
    if (!timeLabel_) timeLabel_ = rowLabel(14, UIColor::grayColor());
    return timeLabel_;
}

std::shared_ptr<UILabel> MISHomeworkDetailTeacherTitleCell::sourceLabel() {
    if (!sourceLabel_) sourceLabel_ = rowLabel(14, UIColor::grayColor(), NSTextAlignment::Right);
    return sourceLabel_;
}

std::shared_ptr<UILabel> MISHomeworkDetailTeacherTitleCell::namesLabel() {
    // prepare does not call this getter, so the label is made only when a page asks for it, and
    // without a frame or a superview.
    if (!namesLabel_) namesLabel_ = rowLabel(14, hintColor());
    return namesLabel_;
}
