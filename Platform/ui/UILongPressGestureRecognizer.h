#pragma once
#include "Platform/ui/UIGestureRecognizer.h"

namespace platform::ui {

// Recognised after minimumPressDuration (0.5 s); the driver's long press reports
// began then ended without moving the clock.
class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    static std::shared_ptr<UILongPressGestureRecognizer> initWithTarget(Action action);
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double s) { minimumPressDuration_ = s; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double d) { allowableMovement_ = d; }
    Kind kindInternal() const override { return Kind::LongPress; }

private:
    double minimumPressDuration_ = 0.5, allowableMovement_ = 10;
};

} // namespace platform::ui
