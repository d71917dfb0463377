/*
 * Draws a count as a red pill around one centred label, whose constraints size the badge to the
 * text. The value alone decides both text and visibility, and the animated overload adds a pop
 * after the plain setter has run.
 */
#include "Messaging/MISBadgeView.h"

#include "Platform/ui/CAKeyframeAnimation.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UILabel.h"

#include <string>

using namespace platform::ui;

UIColor MISBadgeRedColor() { return UIColor::rgb(255, 56, 36); }

std::shared_ptr<MISBadgeView> MISBadgeView::create() { return platform::ui::create<MISBadgeView>(); }

std::shared_ptr<MISBadgeView> MISBadgeView::autoLayoutBadgeView() {
    auto badge = create();
    badge->setTranslatesAutoresizingMaskIntoConstraints(false);
    return badge;
}

void MISBadgeView::initialize() {
    UIView::initialize();
    // Matches the initial value 0. setBadgeValue(0) on a new badge returns early as unchanged, so
    // it would not hide it.
    setHidden(true);
    setBackgroundColor(MISBadgeRedColor());
    // Half of the minimum height of 20, which gives round ends.
    layer().cornerRadius = 10;
    setClipsToBounds(true);
    label_ = UILabel::create();
    label_->setTranslatesAutoresizingMaskIntoConstraints(false);
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setFont(UIFont::systemFontOfSize(14));
    label_->setTextColor(UIColor::whiteColor());
    label_->setTextAlignment(NSTextAlignment::Center);
    addSubview(label_);
    const std::map<std::string, std::shared_ptr<UIView>> views{{"label", label_}};
    // The minimum width is 5 + 10 + 5 = 20, equal to the minimum height.
    for (const char* format : {"H:|-5-[label(>=10)]-5-|", "V:|[label(>=20)]|"})
        NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

void MISBadgeView::setBadgeValue(int64_t value) {
    if (value == badgeValue_) return;
    badgeValue_ = value;
    // At 0 and below the badge hides and keeps its old text.
    if (value >= 100)
        label_->setText("99+");
    else if (value >= 1)
        label_->setText(std::to_string(value));
    setHidden(value <= 0);
}

void MISBadgeView::setBadgeValue(int64_t value, bool animated) {
    setBadgeValue(value);
    if (!animated) return;
    auto pop = CAKeyframeAnimation::animationWithKeyPath("transform.scale");
    // Linear between keys: a tenth of the size at the start, full size at half time, 1.2 times at
    // the end.
    pop->values = {0.1, 1.0, 1.2};
    pop->keyTimes = {0, 0.5, 1};
    pop->calculationMode = std::string(kCAAnimationLinear);
    // The animation does not stay on the layer, so the badge rests at its normal size.
    layer().addAnimation(pop, "SHOW");
}
