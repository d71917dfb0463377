/*
 * Lays out a row with an icon, a name and a button by constraints rather than fixed frames.
 * initialize creates the three views, adds them to the content view and then ties them together;
 * the page that makes the cell supplies the text, the image, the button's look and its action.
 */
#include "Campus/MISSecurityUseCell.h"

#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

std::shared_ptr<MISSecurityUseCell> MISSecurityUseCell::create() {
    return platform::ui::create<MISSecurityUseCell>(UITableViewCellStyle::Default, std::string());
}

void MISSecurityUseCell::initialize() {
    UITableViewCell::initialize();
    setBackgroundColor(UIColor::whiteColor());
    setAccessoryType(UITableViewCellAccessoryType::None);
    // The button carries the row's action, so a tap beside it shows no highlight.
    setSelectionStyle(UITableViewCellSelectionStyle::None);

    iconImageView_ = AutoLayout::autoLayoutImageView();
    iconImageView_->setBackgroundColor(UIColor::clearColor());
    iconImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    iconImageView_->layer().cornerRadius = 5;
    iconImageView_->setClipsToBounds(true);

    titleLabel_ = AutoLayout::autoLayoutLabel();
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
    titleLabel_->setTextColor(UIColor::blackColor());
    titleLabel_->setTextAlignment(NSTextAlignment::Left);
    titleLabel_->setBackgroundColor(UIColor::clearColor());

    jumpButton_ = AutoLayout::autoLayoutButton();
    jumpButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(15));
    jumpButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    jumpButton_->layer().cornerRadius = 5;
    // The background image set by the page would cover the rounded corners without clipping.
    jumpButton_->setClipsToBounds(true);

    auto content = contentView();
    content->addSubview(iconImageView_);
    content->addSubview(titleLabel_);
    content->addSubview(jumpButton_);
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"iconImageView", iconImageView_}, {"titleLabel", titleLabel_}, {"jumpButton", jumpButton_}};
    // A screen 320 wide gives 14.4. Three widths (200) and four margins (57.6) make 257.6; the
    // other 62.4 widens the gap before the button to 76.8.
    const std::map<std::string, double> metrics{{"margin", UIScreen::mainScreen()->bounds().width() * 0.045}};
    // The centre alignment is what places the icon and the button vertically: the formats below
    // give them only a height, while the title spans the row.
    content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(
        "H:|-margin-[iconImageView(40)]-margin-[titleLabel(80)]-(>=margin)-[jumpButton(80)]-margin-|",
        NSLayoutFormatAlignAllCenterY, metrics, views));
    for (const char* format : {"V:|[titleLabel]|", "V:[iconImageView(40)]", "V:[jumpButton(30)]"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views));
}
