/*
 * Lays out a 44-point row with a caption and a text field that takes the rest of the screen's
 * width. The length named in the placeholder is only a hint; nothing here enforces it.
 */
#include "Notices/MISSendNotificationTitleCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextField.h"

using namespace platform::ui;

std::shared_ptr<MISSendNotificationTitleCell> MISSendNotificationTitleCell::create() {
    return platform::ui::create<MISSendNotificationTitleCell>();
}

void MISSendNotificationTitleCell::prepare() {
    setHeight(44);
    const double W = UIScreen::mainScreen()->bounds().width();
    titleLabel_ = addCaptionLabel("标题:", CGRect{{15, 0}, {45, 44}});

    // On a 320-point screen the field is 240 wide, and 7 + 30 + 7 centres it in the row.
    titleTextField_ = UITextField::initWithFrame(CGRect{{65, 7}, {W - 65 - 15, 30}});
    titleTextField_->setPlaceholder("标题不多于10个字(选填)");
    titleTextField_->setFont(UIFont::systemFontOfSize(15));
    titleTextField_->setTextColor(mainTextColor());
    contentView()->addSubview(titleTextField_);

    addBottomLine();
}
