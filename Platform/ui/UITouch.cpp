/*
 * Converts a touch's stored window points into a view's own coordinates, going down from the root
 * of that view's tree.
 */
#include "Platform/ui/UITouch.h"

#include "Platform/ui/UIView.h"

namespace platform::ui {

CGPoint UITouch::locationInView(const UIView* v) const {
    return v ? v->convertPointFromView(locationInWindow, nullptr) : locationInWindow;
}

CGPoint UITouch::previousLocationInView(const UIView* v) const {
    return v ? v->convertPointFromView(previousLocationInWindow, nullptr) : previousLocationInWindow;
}

} // namespace platform::ui
