#pragma once
// One finger on the screen, as the driver delivers it to views and recognisers.
#include "Platform/ui/Geometry.h"

#include <memory>

namespace platform::ui {

class UIView;
class UIWindow;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct UITouch {
    std::weak_ptr<UIView> view;     // the hit view
    std::weak_ptr<UIWindow> window;
    CGPoint locationInWindow;
    CGPoint previousLocationInWindow;
    UITouchPhase phase = UITouchPhase::Began;
    int tapCount = 1;

    // The location in `view`'s coordinates (nullptr: the window's).
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
};

} // namespace platform::ui
