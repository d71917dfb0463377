/*
 * Keeps a recogniser's state, window location and actions, and asks its delegate for permission. A
 * report stores the location, lets the subclass hook run, sets the state and then runs the
 * actions, so these see both values up to date.
 */
#include "Platform/ui/UIGestureRecognizer.h"

#include "Platform/ui/UITouch.h"
#include "Platform/ui/UIView.h"

#include <algorithm>

namespace platform::ui {

size_t UIGestureRecognizer::addTarget(Action action) {
    // 0 can stand for "not added" because real tokens start at 1.
    if (!action) return 0;
    targets_.push_back(Target{nextToken_, std::move(action)});
    return nextToken_++;
}

void UIGestureRecognizer::removeTarget(size_t token) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [&](const Target& t) { return t.token == token; }),
                   targets_.end());
}

void UIGestureRecognizer::setEnabled(bool on) {
    enabled_ = on;
    if (!on && state_ != UIGestureRecognizerState::Possible) {
        state_ = UIGestureRecognizerState::Cancelled;
        resetInternal();
    }
}

CGPoint UIGestureRecognizer::locationInView(const UIView* v) const {
    return v ? v->convertPointFromView(location_, nullptr) : location_;
}

void UIGestureRecognizer::simulate(UIGestureRecognizerState state, CGPoint locationInWindow) {
    // An action may drop the last outside reference to this recogniser. The recogniser must
    // already be owned by a shared_ptr, or this throws.
    auto keep = shared_from_this();
    location_ = locationInWindow;
    // Runs before the state changes, so an override can still read the previous one.
    willReport(state, locationInWindow);
    state_ = state;
    if (state == UIGestureRecognizerState::Possible || state == UIGestureRecognizerState::Failed) return;
    // Iterates over a copy, since actions may add or remove targets; one removed during the run is
    // still called this time.
    auto targets = targets_;
    for (auto& t : targets) t.action(*this);
}

bool UIGestureRecognizer::shouldReceiveTouchInternal(const UITouch& touch) {
    if (!enabled_) return false;
    if (auto d = delegate()) return d->shouldReceiveTouch(*this, touch).value_or(true);
    return true;
}

bool UIGestureRecognizer::shouldBeginInternal() {
    if (auto d = delegate()) return d->gestureRecognizerShouldBegin(*this).value_or(true);
    return true;
}

void UIGestureRecognizer::resetInternal() { state_ = UIGestureRecognizerState::Possible; }

} // namespace platform::ui
