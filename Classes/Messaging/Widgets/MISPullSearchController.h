#pragma once
// Pulls a search bar down out of hiding above a list and pushes it back up: the bar
// follows the finger between y −44 (hidden) and y 0 (open) in its superview, the list's
// top follows the bar's bottom edge, and on release the bar settles open when at least
// half of it shows, else hidden. The list keeps scrolling while the pan is tracked.
// The controller holds the list and the bar weakly and does nothing once either is gone.
#include "Platform/ui/UIGestureRecognizer.h"

#include <memory>

namespace platform::ui {
class UIScrollView;
class UIView;
} // namespace platform::ui

class MISPullSearchController : public platform::ui::UIGestureRecognizerDelegate,
                                public std::enable_shared_from_this<MISPullSearchController> {
public:
    // Refused: throws std::logic_error "Must use initWithScrollView:searchBar: instead.".
    static std::shared_ptr<MISPullSearchController> create();
    // Adds a one-finger pan to the scroll view with this controller as its delegate. The
    // caller places the bar at its hidden position and the scroll view below it.
    static std::shared_ptr<MISPullSearchController> initWithScrollView(
        const std::shared_ptr<platform::ui::UIScrollView>& scrollView,
        const std::shared_ptr<platform::ui::UIView>& searchBar);

    std::weak_ptr<platform::ui::UIScrollView> scrollview;
    std::weak_ptr<platform::ui::UIView> searchBar;
    bool isCollapsed = false;
    bool isExpanded = false;
    double lastContentOffset = 0;

    std::optional<bool> shouldRecognizeSimultaneouslyWithGestureRecognizer(platform::ui::UIGestureRecognizer&,
                                                                           platform::ui::UIGestureRecognizer&) override {
        return true;
    }

    void handlePanGesture(platform::ui::UIGestureRecognizer& recognizer);
    void updateScrollviewSize();
    void checkForPartialScroll();
};
