/*
 * Shows one sent or scheduled notice as a row: a state icon, receiver and content on the left,
 * time and state word on the right, then an arrow. initialize creates the views and places them
 * once, and layoutSubviews places them again whenever the row is laid out.
 * updateCellWithMasterMessage changes only texts, pictures, colours and the time's visibility,
 * never a frame, so the same cell can be filled repeatedly.
 */
#include "Notices/MISSendNotificationRecordCell.h"

#include "Core/Utils.h"
#include "Data/Notices/MISNoticeSendedMessage.h"

#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {
constexpr double kSentRecordIconSide = 18;
constexpr double kRecordArrowWidth = 7;
constexpr double kRecordArrowHeight = 15;
constexpr double kSentRecordTimeWidth = 100;
constexpr double kRecordStateWidth = 50;
constexpr double kRecordTitleTop = 12;
constexpr double kRecordTimeTop = 17;
constexpr double kRecordTitleHeight = 18;
constexpr double kRecordSmallLineHeight = 15;

std::shared_ptr<UILabel> recordLabel(double size, const UIColor& colour, NSTextAlignment alignment) {
    auto label = UILabel::create();
    label->setFont(UIFont::boldSystemFontOfSize(size));
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setNumberOfLines(1);
    return label;
}
} // namespace

void MISSendNotificationRecordCell::initialize() {
    UITableViewCell::initialize();
    addViews();
}

// Screens up to 480 points high get the narrow margin, which leaves more width for the texts.
double MISSendNotificationRecordCell::margin() { return UIScreen::mainScreen()->bounds().height() <= 480 ? 8 : 16; }

void MISSendNotificationRecordCell::addViews() {
    stateImageView_ = UIImageView::create();
    titleLabel_ = recordLabel(15, UIColor::rgb(71, 71, 71), NSTextAlignment::Left);
    subTitleLabel_ = recordLabel(12, UIColor::rgb(188, 188, 188), NSTextAlignment::Left);
    timeLabel_ = recordLabel(12, UIColor::rgb(188, 188, 188), NSTextAlignment::Right);
    receiptLabel_ = recordLabel(12, UIColor::rgb(58, 193, 54), NSTextAlignment::Right);
    detailImageView_ = UIImageView::create();
    detailImageView_->setImage(UIImage::imageNamed(kArrowImage));
    lineView_ = UIView::create();
    lineView_->setBackgroundColor(UIColor::rgb(236, 237, 241));
    auto content = contentView();
    for (const auto& part : std::initializer_list<std::shared_ptr<UIView>>{
             stateImageView_, titleLabel_, subTitleLabel_, timeLabel_, receiptLabel_, detailImageView_, lineView_})
        content->addSubview(part);
    layoutViews();
}

void MISSendNotificationRecordCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    layoutViews();
}

// The frames are worked out from the right edge inwards, and later ones read earlier ones, so the
// order matters: arrow, time, state word, then the icon and the texts in the space left over. With
// a width of 320 and a margin of 16 the arrow starts at 297, the time covers 181 to 281, and the
// texts start at 50 and are 115 wide.
void MISSendNotificationRecordCell::layoutViews() {
    const CGRect b = contentView()->bounds();
    const double m = margin();
    const double W = b.width(), H = b.height();
    stateImageView_->setFrame(CGRect{{m, (H - kSentRecordIconSide) / 2}, {kSentRecordIconSide, kSentRecordIconSide}});
    detailImageView_->setFrame(
        CGRect{{W - m - kRecordArrowWidth, (H - kRecordArrowHeight) / 2}, {kRecordArrowWidth, kRecordArrowHeight}});
    const double columnRight = detailImageView_->frame().minX() - m;
    timeLabel_->setFrame(
        CGRect{{columnRight - kSentRecordTimeWidth, kRecordTimeTop}, {kSentRecordTimeWidth, kRecordSmallLineHeight}});
    // The state word sits under the time, overlapping it by 3 points, right edges aligned.
    receiptLabel_->setFrame(CGRect{{columnRight - kRecordStateWidth, timeLabel_->frame().maxY() - 3},
                                   {kRecordStateWidth, kRecordSmallLineHeight}});
    const double textLeft = stateImageView_->frame().maxX() + m;
    // On a narrow row the time column could reach into the text column; the width then becomes 0
    // instead of negative.
    const double textWidth = std::max(0.0, timeLabel_->frame().minX() - m - textLeft);
    titleLabel_->setFrame(CGRect{{textLeft, kRecordTitleTop}, {textWidth, kRecordTitleHeight}});
    subTitleLabel_->setFrame(
        CGRect{{textLeft, titleLabel_->frame().maxY() + 2}, {textWidth, kRecordSmallLineHeight}});
    // One device pixel in points, so the separator is as thin as the screen can draw and lies just
    // inside the bottom edge.
    const double pixel = 1 / UIScreen::mainScreen()->scale();
    lineView_->setFrame(CGRect{{0, H - pixel}, {W, pixel}});
}

void MISSendNotificationRecordCell::updateCellWithMasterMessage(const MISNoticeSendedMessage& message) {
    titleLabel_->setText(Utils::shownText(message.receiverName, Utils::kShownLineLength));
    subTitleLabel_->setText(Utils::shownText(message.content, Utils::kShownLineLength));
    // The time arrives as text and is parsed so that it can be shown without its year.
    const auto created = Utils::dateFromString(message.createtime, "yyyy-MM-dd HH:mm:ss");
    timeLabel_->setText(Utils::stringFromDate(created, "MM-dd HH:mm:ss"));
    // The cell may have shown a scheduled notice before, which hides the time. For the same reason
    // both branches below set icon, word and colour in full.
    timeLabel_->setHidden(false);
    if (message.isSchedule) {
        stateImageView_->setImage(UIImage::imageNamed(kWaitIcon));
        receiptLabel_->setText(kScheduledWord);
        receiptLabel_->setTextColor(UIColor::rgb(254, 125, 58));
        // For a scheduled notice the state word stands alone. It keeps its place, because its
        // frame is derived from the time label's frame whether or not that label is hidden.
        timeLabel_->setHidden(true);
    } else {
        stateImageView_->setImage(UIImage::imageNamed(kSentIcon));
        receiptLabel_->setText(kSentWord);
        receiptLabel_->setTextColor(UIColor::rgb(58, 193, 54));
    }
}
