/*
 * Builds a row of two stacked labels and a button, and passes the button's taps to the delegate.
 * initialize does the set-up in a fixed order: parts made, added to the content view, then tied by
 * constraints. The cell fills in no contact data; whoever makes it sets the label texts and the
 * delegate.
 */
#include "Contacts/MISContactDetailCell.h"

#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<MISContactDetailCell> MISContactDetailCell::create() {
    return platform::ui::create<MISContactDetailCell>(UITableViewCellStyle::Default, std::string());
}

void MISContactDetailCell::initialize() {
    UITableViewCell::initialize();
    setBackgroundColor(UIColor::whiteColor());
    setAccessoryType(UITableViewCellAccessoryType::None);
    setSelectionStyle(UITableViewCellSelectionStyle::None);

    titleLabel_ = AutoLayout::autoLayoutLabel();
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    titleLabel_->setTextAlignment(NSTextAlignment::Left);
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
    titleLabel_->setTextColor(UIColor::grayColor());

    contentLabel_ = AutoLayout::autoLayoutLabel();
    contentLabel_->setBackgroundColor(UIColor::clearColor());
    contentLabel_->setTextAlignment(NSTextAlignment::Left);
    contentLabel_->setFont(UIFont::systemFontOfSize(15));
    contentLabel_->setNumberOfLines(1);
    contentLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    contentLabel_->setTextColor(UIColor::grayColor());

    modifyAliasButton_ = AutoLayout::autoLayoutButton();
    modifyAliasButton_->setImage(UIImage::imageNamed("modifyAlias.png"), UIControlStateNormal);
    modifyAliasButton_->setImage(UIImage::imageNamed("modifyAliasH.png"), UIControlStateHighlighted);
    modifyAliasButton_->setAccessibilityLabel("更多"); // its sheet: 修改备注名, 删除联系人
    modifyAliasButton_->addTarget(weakAction(this, &MISContactDetailCell::modifyAliasButtonTapped),
                                  UIControlEventTouchUpInside);

    // The parts go into the content view before the constraints do: a constraint needs its views
    // in the hierarchy of the view that holds it.
    auto content = contentView();
    content->addSubview(titleLabel_);
    content->addSubview(contentLabel_);
    content->addSubview(modifyAliasButton_);
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"titleLabel", titleLabel_}, {"contentLabel", contentLabel_}, {"modifyAliasButton", modifyAliasButton_}};
    // On a 320-point screen the margin is 320 * 0.045 = 14.4 points.
    const std::map<std::string, double> metrics{{"margin", UIScreen::mainScreen()->bounds().width() * 0.045}};
    // The second format gives the button no width or right edge, since the first has fixed both.
    // Vertically the labels share what the two 5-point gaps leave: 22.5 points each in a content
    // view 55 high.
    for (const char* format : {"H:|-margin-[titleLabel]-10-[modifyAliasButton(30)]-margin-|",
                               "H:|-margin-[contentLabel]-10-[modifyAliasButton]",
                               "V:|-5-[titleLabel][contentLabel(==titleLabel)]-5-|", "V:|[modifyAliasButton]|"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views));
}

void MISContactDetailCell::modifyAliasButtonTapped() {
    // The delegate is held weakly, so a tap after it has gone does nothing.
    if (auto d = delegate()) d->modifyAliasButtonPressed();
}
