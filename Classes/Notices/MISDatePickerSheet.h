#pragma once
// A chooser of a date, a time of day or both: a white panel at the foot of the screen,
// a toolbar with "完成" near its right edge over the platform's date picker, and above
// them a transparent area. "完成" hands the picker's date to the block and closes the
// sheet; a tap on the area closes it without an answer. The composer's scheduled send,
// the birthdays of the profile pages and the reminding-window page use it; each opening
// makes a new sheet: made, given its bounds, start date and block, then shown.
#include "Platform/Clock.h"
#include "Platform/ui/UIDatePicker.h"
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::ui {
class UIToolbar;
}

class MISDatePickerSheet : public platform::ui::UIView {
public:
    // As large as the main screen; `mode` is the picker's (time, date, or both).
    static std::shared_ptr<MISDatePickerSheet> initWithDatePickerMode(platform::ui::UIDatePickerMode mode);

    // The picker's current, earliest and latest date; a missing date leaves the picker as it was.
    platform::Date date() const;
    void setDate(std::optional<platform::Date> date);
    std::optional<platform::Date> minDate() const;
    void setMinDate(std::optional<platform::Date> date);
    std::optional<platform::Date> maxDate() const;
    void setMaxDate(std::optional<platform::Date> date);

    const std::function<void(platform::Date)>& dateBlock() const { return dateBlock_; }
    void setDateBlock(std::function<void(platform::Date)> block) { dateBlock_ = std::move(block); }

    // Onto the key window (nothing without one) at opacity 0, faded in over 0.2 s.
    void show();
    // "完成": the block (when set) gets the picker's date as it is, then the sheet closes.
    void confirm();
    // Fades out over 0.2 s, then leaves the screen.
    void cancel();

    const std::shared_ptr<platform::ui::UIDatePicker>& picker() const { return picker_; }
    const std::shared_ptr<platform::ui::UIToolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<platform::ui::UIView>& tapArea() const { return tapArea_; }
    const std::shared_ptr<platform::ui::UIView>& hairline() const { return hairline_; }

private:
    void build(platform::ui::UIDatePickerMode mode);

    std::function<void(platform::Date)> dateBlock_;
    std::shared_ptr<platform::ui::UIDatePicker> picker_;
    std::shared_ptr<platform::ui::UIToolbar> toolbar_;
    std::shared_ptr<platform::ui::UIView> tapArea_;
    std::shared_ptr<platform::ui::UIView> hairline_;
};
