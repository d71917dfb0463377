#pragma once
// A date picker (320 × 216): a date, or a time of day, chosen on wheels between an
// optional earliest and latest date. A person's pick (the driver) is clamped to those
// bounds, set, then value-changed; setDate and the bounds set in code send nothing.
// Shown and printed in the device's time zone: "yyyy-MM-dd" in date mode, "HH:mm" in
// time mode, "yyyy-MM-dd HH:mm" in date-and-time mode.
#include "Platform/Clock.h"
#include "Platform/ui/UIControl.h"

#include <optional>
#include <string>

namespace platform::ui {

enum class UIDatePickerMode { Time = 0, Date = 1, DateAndTime = 2 };

class UIDatePicker : public UIControl {
public:
    static std::shared_ptr<UIDatePicker> create();
    static std::shared_ptr<UIDatePicker> initWithFrame(const CGRect& frame);
    void initialize() override;

    UIDatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(UIDatePickerMode mode) { mode_ = mode; }
    // Now, when the picker was made, until set.
    Date date() const { return date_; }
    void setDate(Date date, bool animated = false);
    const std::optional<Date>& minimumDate() const { return minimumDate_; }
    void setMinimumDate(std::optional<Date> date) { minimumDate_ = date; }
    const std::optional<Date>& maximumDate() const { return maximumDate_; }
    void setMaximumDate(std::optional<Date> date) { maximumDate_ = date; }

    // The date within the bounds: the earliest when before it, the latest when after it.
    Date clampedDate(Date date) const;
    // The date as the wheels show it (format of the mode).
    std::string displayText() const;
    static std::string displayText(Date date, UIDatePickerMode mode);

    CGSize intrinsicContentSize() const override { return CGSize{320, 216}; }
    CGSize sizeThatFits(CGSize) const override { return CGSize{320, 216}; }
    void describe(Description& d) const override;

    // A person turns the wheels to `date` (the driver).
    void userPickDateInternal(Date date);

private:
    UIDatePickerMode mode_ = UIDatePickerMode::DateAndTime;
    Date date_;
    std::optional<Date> minimumDate_, maximumDate_;
};

} // namespace platform::ui
