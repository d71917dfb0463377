/*
 * Works out a drag's translation and velocity from window points: the base class reports each
 * point to willReport, and the translation is the latest point minus a movable start.
 */
#include "Platform/ui/UIPanGestureRecognizer.h"

namespace platform::ui {

std::shared_ptr<UIPanGestureRecognizer> UIPanGestureRecognizer::initWithTarget(Action action) {
    auto r = std::make_shared<UIPanGestureRecognizer>();
    r->addTarget(std::move(action));
    return r;
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView*) const {
    return CGPoint{current_.x - start_.x, current_.y - start_.y};
}

// Moves the start and stores no translation: with current x at 150, a translation of 20 puts the
// start at 130.
void UIPanGestureRecognizer::setTranslation(CGPoint t, const UIView*) {
    start_ = CGPoint{current_.x - t.x, current_.y - t.y};
}

void UIPanGestureRecognizer::willReport(UIGestureRecognizerState state, CGPoint p) {
    if (state == UIGestureRecognizerState::Began) {
        start_ = p;
        velocity_ = CGPointZero;
    } else {
        // Uses the previous point, so current_ must be replaced afterwards; 2 points in a step
        // give 120.
        velocity_ = CGPoint{(p.x - current_.x) * 60, (p.y - current_.y) * 60};
    }
    current_ = p;
}

} // namespace platform::ui
