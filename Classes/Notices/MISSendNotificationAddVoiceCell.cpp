/*
 * Sets up a fixed 44-point table row with an icon and the caption "添加语音", placed once in prepare
 * and closed by a bottom line.
 */
#include "Notices/MISSendNotificationAddVoiceCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

std::shared_ptr<MISSendNotificationAddVoiceCell> MISSendNotificationAddVoiceCell::create() {
    return platform::ui::create<MISSendNotificationAddVoiceCell>();
}

void MISSendNotificationAddVoiceCell::prepare() {
    setHeight(44);
    setSelectionStyle(UITableViewCellSelectionStyle::Default);
    addVoiceImageView_ = UIImageView::initWithFrame(CGRect{{15, 10}, {24, 24}});
    addVoiceImageView_->setImage(UIImage::imageNamed("MISNotificationVoice.bundle/MISNoticeAddVoiceIcon"));
    contentView()->addSubview(addVoiceImageView_);

    // The icon ends at 15 + 24 = 39, so the caption starts at 49. Its width comes from the screen,
    // not the cell, and leaves 15 points at the right: 256 on a 320-point screen.
    const double labelLeft = addVoiceImageView_->frame().maxX() + 10;
    addVoiceLabel_ =
        addCaptionLabel("添加语音", CGRect{{labelLeft, 0}, {UIScreen::mainScreen()->bounds().width() - labelLeft - 15, 44}});

    addBottomLine();
}
