/*
 * Lays out a 44-point row from the right: the switch at its natural size, then the caption in the
 * space left over. The caption starts empty and the switch has no action here.
 */
#include "Notices/MISSendNotificationTitleSwitchCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UISwitch.h"

using namespace platform::ui;

std::shared_ptr<MISSendNotificationTitleSwitchCell> MISSendNotificationTitleSwitchCell::create() {
    return platform::ui::create<MISSendNotificationTitleSwitchCell>();
}

void MISSendNotificationTitleSwitchCell::prepare() {
    setHeight(44);
    const double W = UIScreen::mainScreen()->bounds().width();
    rightSwitch_ = UISwitch::create();
    // Reading the size from the switch keeps the margin and the centring right for other sizes:
    // one 31 points high sits at 6.5.
    const CGSize s = rightSwitch_->intrinsicContentSize();
    rightSwitch_->setFrame(CGRect{{W - 15 - s.width, (44 - s.height) / 2}, s});
    rightSwitch_->setOnTintColor(greenColor());
    contentView()->addSubview(rightSwitch_);

    titleLabel_ = addCaptionLabel("", CGRect{{15, 0}, {rightSwitch_->frame().minX() - 10 - 15, 44}});

    addBottomLine();
}
