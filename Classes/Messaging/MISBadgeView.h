#pragma once
// The red numeric badge: 1 to 99 as they are, "99+" from 100 on, hidden at 0 and below.
// At least 20 × 20 (a red circle for one digit), 5 points wider on each side than a
// longer text. An optional pop animation grows it from a tenth of its size.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <memory>

namespace platform::ui {
class UILabel;
}

// Red of the badges and dots: RGB (255, 56, 36).
platform::ui::UIColor MISBadgeRedColor();

class MISBadgeView : public platform::ui::UIView {
public:
    static std::shared_ptr<MISBadgeView> create();
    // A badge made for constraints (no autoresizing mask translated).
    static std::shared_ptr<MISBadgeView> autoLayoutBadgeView();
    void initialize() override;

    int64_t badgeValue() const { return badgeValue_; }
    void setBadgeValue(int64_t value);
    // setBadgeValue, then, when animated, the pop animation whether or not the value changed.
    void setBadgeValue(int64_t value, bool animated);

    const std::shared_ptr<platform::ui::UILabel>& label() const { return label_; }

private:
    std::shared_ptr<platform::ui::UILabel> label_;
    int64_t badgeValue_ = 0;
};
