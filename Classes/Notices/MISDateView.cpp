/*
 * Builds the two labels once in initialize and fills both from one stored date in setDate, so the
 * month and the day on show belong to the same date.
 */
#include "Notices/MISDateView.h"

#include "Core/Utils.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

std::shared_ptr<MISDateView> MISDateView::create() { return platform::ui::create<MISDateView>(); }

void MISDateView::initialize() {
    UIView::initialize();
    setFrame(CGRect{{0, 0}, {40, 40}});
    mothLabel_ = UILabel::initWithFrame(CGRect{{0, 0}, {40, 10}});
    mothLabel_->setFont(UIFont::boldSystemFontOfSize(9));
    mothLabel_->setTextAlignment(NSTextAlignment::Center);
    mothLabel_->setTextColor(UIColor::darkGrayColor());
    mothLabel_->setBackgroundColor(UIColor::clearColor());
    addSubview(mothLabel_);
    dayLabel_ = UILabel::initWithFrame(CGRect{{0, 10}, {40, 30}});
    dayLabel_->setFont(UIFont::boldSystemFontOfSize(28));
    dayLabel_->setTextColor(UIColor::blackColor());
    dayLabel_->setBackgroundColor(UIColor::clearColor());
    addSubview(dayLabel_);
}

void MISDateView::setDate(std::optional<platform::Date> date) {
    // A new badge holds no date, so giving it a missing date also returns here and leaves both
    // labels as initialize made them.
    if (date == date_) return;
    date_ = date;
    mothLabel_->setText(Utils::stringFromDate(date_, "M月"));
    dayLabel_->setText(Utils::stringFromDate(date_, "dd"));
}
