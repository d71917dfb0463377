/*
 * Keeps a date and shows it as text in a fixed 44-point row. prepare works from both edges inward,
 * so the caption and the arrow must exist before the time label is fitted between them. setDate
 * writes into that label and therefore needs prepare to have run.
 */
#include "Notices/MISSendNotificationSendToTimeDescCell.h"

#include "Core/Utils.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

std::shared_ptr<MISSendNotificationSendToTimeDescCell> MISSendNotificationSendToTimeDescCell::create() {
    return platform::ui::create<MISSendNotificationSendToTimeDescCell>();
}

void MISSendNotificationSendToTimeDescCell::prepare() {
    setHeight(44);
    setSelectionStyle(UITableViewCellSelectionStyle::Default);
    titleLabel_ = addCaptionLabel("发送时间:", CGRect{{15, 0}, {70, 44}});
    nextImageView_ = addNextArrow(44);

    // The caption spans 15 to 85, so the time starts at 90 and ends 5 points before the arrow.
    const double timeLeft = titleLabel_->frame().maxX() + 5;
    timeLabel_ = UILabel::initWithFrame(CGRect{{timeLeft, 0}, {nextImageView_->frame().minX() - 5 - timeLeft, 44}});
    timeLabel_->setFont(UIFont::systemFontOfSize(15));
    timeLabel_->setTextColor(UIColor::grayColor());
    timeLabel_->setTextAlignment(NSTextAlignment::Right);
    contentView()->addSubview(timeLabel_);

    addBottomLine();
}

void MISSendNotificationSendToTimeDescCell::setDate(std::optional<platform::Date> date) {
    // A new row holds no date, so an empty one returns here and the label stays as prepare left
    // it.
    if (date == date_) return;
    date_ = date;
    timeLabel_->setText(Utils::stringFromDate(date_, "yyyy/MM/dd HH:mm:ss"));
}
