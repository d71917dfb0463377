#include "Notices/MISSendNotificationSendToTimeDescCell.h"

#include "Core/Utils.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

std::shared_ptr<MISSendNotificationSendToTimeDescCell> MISSendNotificationSendToTimeDescCell::create() {
    return platform::ui::create<MISSendNotificationSendToTimeDescCell>();
}

void MISSendNotificationSendToTimeDescCell::prepare() {
    setHeight(44);
    setSelectionStyle(UITableViewCellSelectionStyle::Default);
    const double W = UIScreen::mainScreen()->bounds().width();

    titleLabel_ = UILabel::initWithFrame(CGRect{{15, 0}, {70, 44}});
    titleLabel_->setText("发送时间:");
    titleLabel_->setFont(UIFont::systemFontOfSize(15));
    titleLabel_->setTextColor(mainTextColor());
    contentView()->addSubview(titleLabel_);

    nextImageView_ = UIImageView::initWithFrame(CGRect{{W - 15 - 8, 15.5}, {8, 13}});
    nextImageView_->setImage(UIImage::imageNamed("MISNotification.bundle/MISSendNotifiSelectNext"));
    contentView()->addSubview(nextImageView_);

    const double timeLeft = titleLabel_->frame().maxX() + 5;
    timeLabel_ = UILabel::initWithFrame(CGRect{{timeLeft, 0}, {nextImageView_->frame().minX() - 5 - timeLeft, 44}});
    timeLabel_->setFont(UIFont::systemFontOfSize(15));
    timeLabel_->setTextColor(UIColor::grayColor());
    timeLabel_->setTextAlignment(NSTextAlignment::Right);
    contentView()->addSubview(timeLabel_);

    addBottomLine();
}

void MISSendNotificationSendToTimeDescCell::setDate(std::optional<platform::Date> date) {
    if (date == date_) return;
    date_ = date;
    timeLabel_->setText(Utils::stringFromDate(date_, "yyyy/MM/dd HH:mm:ss"));
}
