/*
 * Holds a date and a mode, formats the date for display and applies a person's pick. Only the pick
 * path clamps to the bounds and sends an event; both it and code-made changes end in the same
 * stored date, which the description prints.
 */
#include "Platform/ui/UIDatePicker.h"

#include "Platform/DateFormatter.h"

namespace platform::ui {

std::shared_ptr<UIDatePicker> UIDatePicker::create() { return ui::create<UIDatePicker>(); }

std::shared_ptr<UIDatePicker> UIDatePicker::initWithFrame(const CGRect& frame) {
    auto p = create();
    p->setFrame(frame);
    return p;
}

void UIDatePicker::initialize() {
    UIControl::initialize();
    setFrame(CGRect{{0, 0}, {320, 216}});
    date_ = Date::now();
}

// Stored as given, even outside the bounds; the animated flag has no effect.
void UIDatePicker::setDate(Date date, bool) { date_ = date; }

Date UIDatePicker::clampedDate(Date date) const {
    // The minimum is applied last, so it wins if the bounds cross: with maximum 5 and minimum 8, a
    // date of 6 becomes 5, then 8.
    if (maximumDate_ && date > *maximumDate_) date = *maximumDate_;
    if (minimumDate_ && date < *minimumDate_) date = *minimumDate_;
    return date;
}

std::string UIDatePicker::displayText(Date date, UIDatePickerMode mode) {
    DateFormatter formatter;
    switch (mode) {
    case UIDatePickerMode::Time: formatter.setDateFormat("HH:mm"); break;
    case UIDatePickerMode::Date: formatter.setDateFormat("yyyy-MM-dd"); break;
    case UIDatePickerMode::DateAndTime: formatter.setDateFormat("yyyy-MM-dd HH:mm"); break;
    }
    return formatter.stringFromDate(date);
}

std::string UIDatePicker::displayText() const { return displayText(date_, mode_); }

void UIDatePicker::describe(Description& d) const {
    d.kind = "datepicker";
    d.leaf = true;
    d.text = displayText();
    if (!isEnabled()) d.flags.push_back("disabled");
}

void UIDatePicker::userPickDateInternal(Date date) {
    // Set before the actions run, so that they read the new, clamped date.
    date_ = clampedDate(date);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

} // namespace platform::ui
