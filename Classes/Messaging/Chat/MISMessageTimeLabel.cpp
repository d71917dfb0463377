/*
 * Wraps a self-refreshing time label in a rounded tag and fits the tag to its text. A new date and
 * the refresh notification both lead to updateDate, which measures the text the label holds at
 * that moment. The label must therefore have its new text before the tag measures, both in setDate
 * and in the order in which the two observe the refresh.
 */
#include "Messaging/Chat/MISMessageTimeLabel.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

std::shared_ptr<MISMessageTimeLabel> MISMessageTimeLabel::create() { return initWithFrame(CGRect{}); }

std::shared_ptr<MISMessageTimeLabel> MISMessageTimeLabel::initWithFrame(const CGRect& frame) {
    auto v = platform::ui::create<MISMessageTimeLabel>();
    v->setFrame(frame);
    return v;
}

// The observer is registered under the raw pointer, so it has to be removed before that address
// becomes invalid.
MISMessageTimeLabel::~MISMessageTimeLabel() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void MISMessageTimeLabel::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::colorWithRed(217 / 255.0, 217 / 255.0, 217 / 255.0, 1));
    layer().cornerRadius = 5;
    setClipsToBounds(true);
    // Made before this view observes the refresh, so the text is new when it measures.
    label_ = MISAutoRefreshTimeLabel::initWithFrame(CGRect{});
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setTextAlignment(NSTextAlignment::Center);
    label_->setFont(UIFont::systemFontOfSize(10));
    label_->setTextColor(UIColor::whiteColor());
    addSubview(label_);
    std::weak_ptr<MISMessageTimeLabel> weak = std::static_pointer_cast<MISMessageTimeLabel>(shared_from_this());
    platform::NotificationCenter::defaultCenter().addObserver(this, MISTimeLabelAutoRefreshNotification,
                                                              [weak](const platform::Notification&) {
                                                                  if (auto self = weak.lock()) self->updateDate();
                                                              });
}

void MISMessageTimeLabel::setDate(std::optional<platform::Date> date) {
    if (!date) return;
    label_->setDate(date);
    updateDate();
}

// Height and vertical position stay as the owner set them. A text 52 wide on a screen 320 wide
// gives a tag 62 wide with its left edge at 129.
void MISMessageTimeLabel::updateDate() {
    const CGSize size = TextMetrics::layout(label_->text(), label_->font(), CGSize{0, 20}).size;
    CGRect f = frame();
    f.size.width = size.width + 10;
    setFrame(f);
    // Comes after the resize, since widening the frame from its left edge shifts the centre.
    setCenter(CGPoint{UIScreen::mainScreen()->bounds().width() / 2, center().y});
    label_->setFrame(bounds());
}

void MISMessageTimeLabel::layoutSubviews() {
    UIView::layoutSubviews();
    label_->setFrame(bounds());
}
