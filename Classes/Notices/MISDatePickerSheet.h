#pragma once
// A sheet over the key window with a date picker and a bar holding "完成": the profile
// pages pick a birthday with it, the reminding-window page a time of day.
//
// Stand-in of the notices UI's own sheet, with what the profile pages ask of it: the mode,
// the current, earliest and latest date (a missing date is ignored), the block "完成"
// calls with the picked date before the sheet closes, `show` with a fade, and a tap
// outside the picker that closes the sheet without calling the block.
#include "Platform/Clock.h"
#include "Platform/ui/UIDatePicker.h"
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <optional>

class MISDatePickerSheet : public platform::ui::UIView {
public:
    static std::shared_ptr<MISDatePickerSheet> initWithDatePickerMode(platform::ui::UIDatePickerMode mode);
    void initialize() override;

    void setDate(std::optional<platform::Date> date);
    void setMinDate(std::optional<platform::Date> date);
    void setMaxDate(std::optional<platform::Date> date);
    void setDateBlock(std::function<void(platform::Date)> block) { dateBlock_ = std::move(block); }

    // Covers the key window (nothing without one) and fades in.
    void show();
    // Fades out and leaves the window.
    void dismiss();
    // "完成": the block gets the picker's date, then the sheet closes.
    void done();

    const std::shared_ptr<platform::ui::UIDatePicker>& datePicker() const { return datePicker_; }

private:
    std::shared_ptr<platform::ui::UIView> dimView_;
    std::shared_ptr<platform::ui::UIView> panel_;
    std::shared_ptr<platform::ui::UIDatePicker> datePicker_;
    std::function<void(platform::Date)> dateBlock_;
};
