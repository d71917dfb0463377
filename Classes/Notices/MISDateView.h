#pragma once
// A 40 × 40 badge of a day for a user's homepage rows: the month ("3月") in small bold
// type over the day of the month ("05") in large bold type.
#include "Platform/Clock.h"
#include "Platform/ui/UIView.h"

#include <optional>

namespace platform::ui {
class UILabel;
}

class MISDateView : public platform::ui::UIView {
public:
    static std::shared_ptr<MISDateView> create();
    void initialize() override;

    const std::optional<platform::Date>& date() const { return date_; }
    // A date equal to the one shown changes nothing.
    void setDate(std::optional<platform::Date> date);

    const std::shared_ptr<platform::ui::UILabel>& mothLabel() const { return mothLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& dayLabel() const { return dayLabel_; }

private:
    std::optional<platform::Date> date_;
    std::shared_ptr<platform::ui::UILabel> mothLabel_;
    std::shared_ptr<platform::ui::UILabel> dayLabel_;
};
