#pragma once
#include "Platform/ui/UIGestureRecognizer.h"

#include <cstdint>

namespace platform::ui {

// A drag: began, changed per step, ended; the translation is the movement since began
// (or since the last setTranslation).
class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    static std::shared_ptr<UIPanGestureRecognizer> initWithTarget(Action action);
    CGPoint translationInView(const UIView* view) const;
    void setTranslation(CGPoint translation, const UIView* view);
    CGPoint velocityInView(const UIView*) const { return velocity_; }
    // The driver's drags are one finger; kept for the code that limits it.
    size_t maximumNumberOfTouches() const { return maximumNumberOfTouches_; }
    void setMaximumNumberOfTouches(size_t n) { maximumNumberOfTouches_ = n; }
    Kind kindInternal() const override { return Kind::Pan; }

protected:
    void willReport(UIGestureRecognizerState state, CGPoint locationInWindow) override;

private:
    CGPoint start_, current_, velocity_;
    size_t maximumNumberOfTouches_ = SIZE_MAX;
};

} // namespace platform::ui
