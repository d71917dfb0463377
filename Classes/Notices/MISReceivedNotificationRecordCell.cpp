/*
 * Builds and fills one row of the received list: the icon at the left, sender and time on the
 * first line, one line of text below. prepare creates the views and places them once, from fixed
 * measures and the screen's width; updateCellWithReceivedNoticeMessage then only swaps the texts
 * and the icon, so a reused row keeps its layout. Filling needs the labels and the icon view that
 * prepare made.
 */
#include "Notices/MISReceivedNotificationRecordCell.h"

#include "Core/Utils.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {

constexpr double kRecordIconSide = 24;
// Down the row: 10 above the sender, 18 for it, a gap of 5, then 16 for the text, which ends at 49
// of the 60 points of heightForCell. A larger value here has to be checked against that height.
constexpr double kRecordTop = 10;
constexpr double kRecordSenderHeight = 18;
constexpr double kRecordContentHeight = 16;
constexpr double kRecordGap = 5;
constexpr double kRecordIconGap = 10;
constexpr double kRecordTimeWidth = 100;

// 16 points from the sides, 8 on screens at most 480 points high.
double recordMargin() { return UIScreen::mainScreen()->bounds().height() <= 480 ? 8 : 16; }

} // namespace

std::shared_ptr<MISReceivedNotificationRecordCell> MISReceivedNotificationRecordCell::initWithStyle(
    UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISReceivedNotificationRecordCell>(style, reuseIdentifier);
}

// addViews has to come before layoutViews, which sets frames on the views it made.
void MISReceivedNotificationRecordCell::prepare() {
    setHeight(heightForCell());
    addViews();
    layoutViews();
}

void MISReceivedNotificationRecordCell::addViews() {
    iconImageView_ = UIImageView::create();
    senderNameLabel_ = UILabel::create();
    senderNameLabel_->setFont(UIFont::boldSystemFontOfSize(14));
    senderNameLabel_->setTextColor(mainTextColor());
    timeLabel_ = UILabel::create();
    timeLabel_->setFont(UIFont::boldSystemFontOfSize(12));
    timeLabel_->setTextColor(hintColor());
    timeLabel_->setTextAlignment(NSTextAlignment::Right);
    contentLabel_ = UILabel::create();
    contentLabel_->setFont(UIFont::boldSystemFontOfSize(12));
    contentLabel_->setTextColor(hintColor());
    contentLabel_->setNumberOfLines(1);
    for (const std::shared_ptr<UIView>& v :
         std::initializer_list<std::shared_ptr<UIView>>{iconImageView_, senderNameLabel_, timeLabel_, contentLabel_})
        contentView()->addSubview(v);
    lineView_ = addBottomLine(recordLineColor());
}

// Places everything from the screen's width, not the cell's. On a screen 320 wide and more than
// 480 high the icon sits at x 16, y 18, the texts start at 50, the time starts at 204, and the
// sender gets 204 - 5 - 50 = 149 points.
void MISReceivedNotificationRecordCell::layoutViews() {
    const double width = UIScreen::mainScreen()->bounds().width();
    const double margin = recordMargin();
    const double rowHeight = heightForCell();
    iconImageView_->setFrame(
        CGRect{{margin, (rowHeight - kRecordIconSide) / 2}, {kRecordIconSide, kRecordIconSide}});
    const double textLeft = margin + kRecordIconSide + kRecordIconGap;
    const double timeLeft = width - margin - kRecordTimeWidth;
    timeLabel_->setFrame(CGRect{{timeLeft, kRecordTop}, {kRecordTimeWidth, kRecordSenderHeight}});
    // The sender ends one gap before the time; a negative width becomes 0.
    senderNameLabel_->setFrame(
        CGRect{{textLeft, kRecordTop}, {std::max(0.0, timeLeft - kRecordGap - textLeft), kRecordSenderHeight}});
    contentLabel_->setFrame(CGRect{{textLeft, kRecordTop + kRecordSenderHeight + kRecordGap},
                                   {std::max(0.0, width - textLeft), kRecordContentHeight}});
}

void MISReceivedNotificationRecordCell::updateCellWithReceivedNoticeMessage(
    const std::shared_ptr<MISNoticeMessage>& message) {
    // Without a message the row keeps what it showed before.
    if (!message) return;
    senderNameLabel_->setText(Utils::shownText(message->senderName, Utils::kShownLineLength));
    contentLabel_->setText(Utils::shownText(message->content, Utils::kShownLineLength));
    timeLabel_->setText(Utils::stringFromDate(Utils::dateFromString(message->createtime, "yyyy-MM-dd HH:mm:ss"),
                                              "MM-dd HH:mm:ss"));
    switch (message->type) {
    case 1:
        iconImageView_->setImage(UIImage::imageNamed("MISNotification.bundle/MISNoticeIconTeacher"));
        break;
    case 2:
        iconImageView_->setImage(UIImage::imageNamed(Utils::getHomeworkIconName(message->homeworkType)));
        break;
    case 4:
        iconImageView_->setImage(UIImage::imageNamed("MISNotification.bundle/MISEvaluateIconParent"));
        break;
    default:
        break;
    }
}
