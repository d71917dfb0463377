#include "Messaging/MISBadgeView.h"

#include "Platform/ui/UILabel.h"

#include <algorithm>
#include <string>

using namespace platform::ui;

std::shared_ptr<MISBadgeView> MISBadgeView::autoLayoutBadgeView() {
    auto badge = platform::ui::create<MISBadgeView>();
    badge->setTranslatesAutoresizingMaskIntoConstraints(false);
    return badge;
}

void MISBadgeView::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::redColor());
    layer().cornerRadius = 10;
    setClipsToBounds(true);
    numberLabel_ = UILabel::create();
    numberLabel_->setFont(UIFont::systemFontOfSize(12));
    numberLabel_->setTextColor(UIColor::whiteColor());
    numberLabel_->setTextAlignment(NSTextAlignment::Center);
    numberLabel_->setBackgroundColor(UIColor::clearColor());
    addSubview(numberLabel_);
    setHidden(true);
}

void MISBadgeView::setBadgeNumber(int64_t number) {
    badgeNumber_ = number;
    numberLabel_->setText(number > 0 ? std::to_string(number) : "");
    setHidden(number <= 0);
    invalidateIntrinsicContentSize();
}

CGSize MISBadgeView::intrinsicContentSize() const {
    return CGSize{std::max(20.0, numberLabel_->intrinsicContentSize().width + 10), 20};
}

void MISBadgeView::layoutSubviews() {
    UIView::layoutSubviews();
    numberLabel_->setFrame(bounds());
}
