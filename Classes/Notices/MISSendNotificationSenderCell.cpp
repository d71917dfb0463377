/*
 * Lays out a 44-point row from its edges inward: caption and arrow first, then the count beside
 * the arrow, then the names in the width that remains. The order matters, since the later frames
 * are computed from the earlier views. No receiver text is written here; it comes in through the
 * labels.
 */
#include "Notices/MISSendNotificationSenderCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

std::shared_ptr<MISSendNotificationSenderCell> MISSendNotificationSenderCell::create() {
    return platform::ui::create<MISSendNotificationSenderCell>();
}

void MISSendNotificationSenderCell::prepare() {
    setHeight(44);
    setSelectionStyle(UITableViewCellSelectionStyle::Default);

    senderMarkLabel_ = addCaptionLabel("发送给:", CGRect{{15, 0}, {55, 44}});
    nextImageView_ = addNextArrow(44);

    // A fixed 60 points, so the names' width does not change with the count's text.
    senderCountLabel_ = UILabel::initWithFrame(CGRect{{nextImageView_->frame().minX() - 5 - 60, 0}, {60, 44}});
    senderCountLabel_->setFont(UIFont::systemFontOfSize(12));
    senderCountLabel_->setTextColor(hintColor());
    senderCountLabel_->setTextAlignment(NSTextAlignment::Right);
    contentView()->addSubview(senderCountLabel_);

    // Repeats the caption's left edge and width, giving 75; changing the caption's frame means
    // changing this sum too.
    const double namesLeft = 15 + 55 + 5;
    senderLabel_ = UILabel::initWithFrame(CGRect{{namesLeft, 0}, {senderCountLabel_->frame().minX() - 5 - namesLeft, 44}});
    senderLabel_->setFont(UIFont::systemFontOfSize(15));
    senderLabel_->setTextColor(greenColor());
    senderLabel_->setTextAlignment(NSTextAlignment::Left);
    senderLabel_->setNumberOfLines(1);
    contentView()->addSubview(senderLabel_);

    addBottomLine();
}
