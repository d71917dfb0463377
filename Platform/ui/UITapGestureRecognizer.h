/*
 * Holds how many taps and touches a tap needs, and tells the layer its kind.
 */
#pragma once
#include "Platform/ui/UIGestureRecognizer.h"

namespace platform::ui {

class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    static std::shared_ptr<UITapGestureRecognizer> initWithTarget(Action action);
    int numberOfTapsRequired() const { return taps_; }
    // Counts below 1 are raised to 1, so 0 gives 1.
    void setNumberOfTapsRequired(int n) { taps_ = n < 1 ? 1 : n; }
    int numberOfTouchesRequired() const { return touches_; }
    void setNumberOfTouchesRequired(int n) { touches_ = n < 1 ? 1 : n; }
    Kind kindInternal() const override { return Kind::Tap; }

private:
    int taps_ = 1, touches_ = 1;
};

} // namespace platform::ui
