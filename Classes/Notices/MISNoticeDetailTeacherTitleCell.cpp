/*
 * Places the labels of a two-line title row in frames worked out from the main screen's width. The
 * status and the source have fixed widths at the right, and the names and the time fill their
 * lines up to 10 points before them. The getters make the labels on demand, so prepare() and the
 * page work on the same objects.
 */
#include "Notices/MISNoticeDetailTeacherTitleCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {
constexpr double kNoticeTitleInset = 20;
constexpr double kNoticeTitleTop = 12;
constexpr double kNoticeTitleLine = 20;
constexpr double kNoticeTitleStatusWidth = 50;
// Room kept at the right of the time line for the source ("自平台").
constexpr double kNoticeTitleSourceWidth = 80;
} // namespace

std::shared_ptr<MISNoticeDetailTeacherTitleCell> MISNoticeDetailTeacherTitleCell::create() {
    return platform::ui::create<MISNoticeDetailTeacherTitleCell>();
}

void MISNoticeDetailTeacherTitleCell::prepare() {
    setHeight(kRowHeight);
    const double width = UIScreen::mainScreen()->bounds().width();
    // On a screen 375 wide the status starts at 305, which leaves the names 275 points from 20 on.
    const double statusX = width - kNoticeTitleInset - kNoticeTitleStatusWidth;
    statusLabel()->setFrame(CGRect{{statusX, kNoticeTitleTop}, {kNoticeTitleStatusWidth, kNoticeTitleLine}});
    namesLabel()->setFrame(CGRect{{kNoticeTitleInset, kNoticeTitleTop},
                                  {statusX - 10 - kNoticeTitleInset, kNoticeTitleLine}});
    // The second line follows the first without a gap, from 32 to 52. On a screen 375 wide the
    // source starts at 275 and the time gets 245 points.
    const double secondLine = kNoticeTitleTop + kNoticeTitleLine;
    const double sourceX = width - kNoticeTitleInset - kNoticeTitleSourceWidth;
    sourceLabel()->setFrame(CGRect{{sourceX, secondLine}, {kNoticeTitleSourceWidth, kNoticeTitleLine}});
    timeLabel()->setFrame(CGRect{{kNoticeTitleInset, secondLine}, {sourceX - 10 - kNoticeTitleInset, kNoticeTitleLine}});
    // titleLabel() is not in this list, so it does not appear unless a page adds it to a view
    // itself.
    for (const auto& label : {namesLabel(), statusLabel(), timeLabel(), sourceLabel()}) contentView()->addSubview(label);
    addBottomLine();
}

std::shared_ptr<UILabel> MISNoticeDetailTeacherTitleCell::namesLabel() {
    if (!namesLabel_) {
        namesLabel_ = rowLabel(14, hintColor());
        // The names share this label with the caption, so a page that sets the text has to write
        // the caption as well.
        namesLabel_->setText("发送给:");
    }
    return namesLabel_;
}

std::shared_ptr<UILabel> MISNoticeDetailTeacherTitleCell::statusLabel() {
    if (!statusLabel_) {
        statusLabel_ = rowLabel(14, UIColor::rgb(156, 230, 129), NSTextAlignment::Right);
        statusLabel_->setText("已发送");
    }
    return statusLabel_;
}

std::shared_ptr<UILabel> MISNoticeDetailTeacherTitleCell::timeLabel() {
    if (!timeLabel_) timeLabel_ = rowLabel(14, UIColor::grayColor());
    return timeLabel_;
}

std::shared_ptr<UILabel> MISNoticeDetailTeacherTitleCell::sourceLabel() {
    if (!sourceLabel_) sourceLabel_ = rowLabel(14, UIColor::grayColor(), NSTextAlignment::Right);
    return sourceLabel_;
}

std::shared_ptr<UILabel> MISNoticeDetailTeacherTitleCell::titleLabel() {
    if (!titleLabel_) titleLabel_ = rowLabel(15, UIColor::grayColor());
    return titleLabel_;
}
