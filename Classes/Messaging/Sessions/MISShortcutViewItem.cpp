/*
 * Composes one shortcut from a round picture button, a caption below it and a badge at its upper
 * right corner. Setup creates the three parts, adds them and only then sets their constraints. The
 * setters afterwards pass values on to the parts, and a tap reaches the outside through the action
 * placed on the button.
 */
#include "Messaging/Sessions/MISShortcutViewItem.h"

#include "Messaging/MISBadgeView.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

std::shared_ptr<MISShortcutViewItem> MISShortcutViewItem::autoLayoutShortcutViewItem() { return create(); }

std::shared_ptr<MISShortcutViewItem> MISShortcutViewItem::create() { return platform::ui::create<MISShortcutViewItem>(); }

void MISShortcutViewItem::initialize() {
    UIView::initialize();
    setTranslatesAutoresizingMaskIntoConstraints(false);
    button_ = AutoLayout::autoLayoutButton();
    // A circle at the minimum size of 50 × 50 points; a button stretched beyond that becomes a
    // rounded shape.
    button_->layer().cornerRadius = 25;
    button_->setClipsToBounds(true);
    label_ = AutoLayout::autoLayoutLabel();
    label_->setFont(UIFont::systemFontOfSize(12));
    label_->setTextColor(UIColor::blackColor());
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setTextAlignment(NSTextAlignment::Center);
    badgeView_ = MISBadgeView::autoLayoutBadgeView();
    addSubview(button_);
    addSubview(label_);
    // Added last, so the badge is drawn over the button. It is a sibling and not a child of the
    // button, which clips its content to the round outline.
    addSubview(badgeView_);
    layoutParts();
}

void MISShortcutViewItem::layoutParts() {
    const std::map<std::string, std::shared_ptr<UIView>> views{{"button", button_}, {"label", label_}};
    NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:[button(>=50)]", 0, {}, views));
    NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:[label(button)]", 0, {}, views));
    // The centre option keeps the caption under the middle of the button, as the formats give it a
    // width but no horizontal place of its own.
    NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat(
        "V:[button(>=50)]-5-[label(15)]", NSLayoutFormatAlignAllCenterX, {}, views));
    auto self = shared_from_this();
    auto relate = [](const std::shared_ptr<UIView>& a, NSLayoutAttribute aa, const std::shared_ptr<UIView>& b,
                     NSLayoutAttribute ba, double constant) {
        NSLayoutConstraint::constraintWithItem(a, aa, NSLayoutRelation::Equal, b, ba, 1, constant)->setActive(true);
    };
    relate(button_, NSLayoutAttribute::CenterX, self, NSLayoutAttribute::CenterX, 0);
    relate(button_, NSLayoutAttribute::Top, self, NSLayoutAttribute::Top, 5);
    // The negative constant moves the badge's right edge 1 point inside the button's.
    relate(badgeView_, NSLayoutAttribute::Right, button_, NSLayoutAttribute::Right, -1);
    relate(badgeView_, NSLayoutAttribute::Top, button_, NSLayoutAttribute::Top, 0);
}

void MISShortcutViewItem::setTitle(const std::string& title) {
    label_->setText(title);
    button_->setAccessibilityLabel(title); // the icon is spoken as its caption reads
}

void MISShortcutViewItem::setImageName(const std::string& imageName) {
    button_->setImage(UIImage::imageNamed(imageName), UIControlStateNormal);
    // The pressed picture is looked up under the same name with "HL" added, so "SendChat" needs a
    // "SendChatHL" beside it.
    button_->setImage(UIImage::imageNamed(imageName + "HL"), UIControlStateHighlighted);
}

void MISShortcutViewItem::setBadgeValue(int64_t value) { badgeView_->setBadgeValue(value); }

void MISShortcutViewItem::addTarget(std::function<void(UIControl&)> action) {
    // The action receives the button and not this item, so the button must carry the tag. It is
    // copied once, here: a tag set on the item later would not reach the button.
    button_->setTag(tag());
    button_->addTargetWithSender(std::move(action), UIControlEventTouchUpInside);
}
