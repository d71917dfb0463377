#include "Notices/MISSendNotificationSenderCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

std::shared_ptr<MISSendNotificationSenderCell> MISSendNotificationSenderCell::create() {
    return platform::ui::create<MISSendNotificationSenderCell>();
}

void MISSendNotificationSenderCell::prepare() {
    setHeight(44);
    setSelectionStyle(UITableViewCellSelectionStyle::Default);
    const double W = UIScreen::mainScreen()->bounds().width();

    senderMarkLabel_ = UILabel::initWithFrame(CGRect{{15, 0}, {55, 44}});
    senderMarkLabel_->setText("发送给:");
    senderMarkLabel_->setFont(UIFont::systemFontOfSize(15));
    senderMarkLabel_->setTextColor(mainTextColor());
    contentView()->addSubview(senderMarkLabel_);

    nextImageView_ = UIImageView::initWithFrame(CGRect{{W - 15 - 8, 15.5}, {8, 13}});
    nextImageView_->setImage(UIImage::imageNamed("MISNotification.bundle/MISSendNotifiSelectNext"));
    contentView()->addSubview(nextImageView_);

    senderCountLabel_ = UILabel::initWithFrame(CGRect{{W - 15 - 8 - 5 - 60, 0}, {60, 44}});
    senderCountLabel_->setFont(UIFont::systemFontOfSize(12));
    senderCountLabel_->setTextColor(hintColor());
    senderCountLabel_->setTextAlignment(NSTextAlignment::Right);
    contentView()->addSubview(senderCountLabel_);

    const double namesLeft = 15 + 55 + 5;
    senderLabel_ = UILabel::initWithFrame(CGRect{{namesLeft, 0}, {senderCountLabel_->frame().minX() - 5 - namesLeft, 44}});
    senderLabel_->setFont(UIFont::systemFontOfSize(15));
    senderLabel_->setTextColor(greenColor());
    senderLabel_->setTextAlignment(NSTextAlignment::Left);
    senderLabel_->setNumberOfLines(1);
    contentView()->addSubview(senderLabel_);

    addBottomLine();
}
