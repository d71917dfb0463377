/*
 * Turns a pan on a scroll view into movement of a search bar and of the scroll view's top edge. A
 * pan event is reduced to the step since the last one, the bar is moved by that step within its
 * limits, and updateScrollviewSize then places the list below it. checkForPartialScroll, called
 * for the ended state, animates the bar to one of its two rest positions and sets both flags to
 * match.
 */
#include "Messaging/Widgets/MISPullSearchController.h"

#include "Platform/ui/UIPanGestureRecognizer.h"
#include "Platform/ui/UIScrollView.h"

#include <algorithm>
#include <stdexcept>

using namespace platform::ui;

namespace {
constexpr double kPullSearchBarHeight = 44;
constexpr double kPullSearchSettleDuration = 0.2;

void pullSearchMoveBarTo(UIView& bar, double y) {
    CGRect f = bar.frame();
    f.origin.y = y;
    bar.setFrame(f);
}
} // namespace

std::shared_ptr<MISPullSearchController> MISPullSearchController::create() {
    throw std::logic_error("Must use initWithScrollView:searchBar: instead.");
}

std::shared_ptr<MISPullSearchController> MISPullSearchController::initWithScrollView(
    const std::shared_ptr<UIScrollView>& scrollView, const std::shared_ptr<UIView>& searchBar) {
    auto c = std::make_shared<MISPullSearchController>();
    c->scrollview = scrollView;
    c->searchBar = searchBar;
    std::weak_ptr<MISPullSearchController> weak = c;
    // The weak capture keeps the pan's action from extending the controller's life; once the
    // controller is gone the action does nothing.
    auto pan = UIPanGestureRecognizer::initWithTarget([weak](UIGestureRecognizer& g) {
        if (auto self = weak.lock()) self->handlePanGesture(g);
    });
    pan->setMaximumNumberOfTouches(1);
    pan->setDelegate(c);
    if (scrollView) scrollView->addGestureRecognizer(pan);
    return c;
}

void MISPullSearchController::handlePanGesture(UIGestureRecognizer& recognizer) {
    auto sv = scrollview.lock();
    auto bar = searchBar.lock();
    if (!sv || !bar) return;
    auto* pan = dynamic_cast<UIPanGestureRecognizer*>(&recognizer);
    if (!pan) return;
    // The translation is cumulative since the pan began, so the step is the difference: readings
    // of 10 and then 25 give 15. It is measured in the superview because the scroll view itself
    // moves during the pan.
    const double t = pan->translationInView(sv->superview().get()).y;
    double d = t - lastContentOffset;
    lastContentOffset = t;
    if (d > 0) {
        if (isExpanded) return;
        const double y = bar->frame().origin.y;
        // Stops at the open position: from y -10 a step of 15 is cut to 10.
        if (y + d > 0) d = -y;
        const double moved = std::min(y + d, 0.0);
        pullSearchMoveBarTo(*bar, moved);
        updateScrollviewSize();
        if (moved == 0) {
            isCollapsed = false;
            isExpanded = true;
        }
    } else if (d < 0) {
        if (isCollapsed) return;
        const double y = bar->frame().origin.y;
        if (y + d < -kPullSearchBarHeight) d = -kPullSearchBarHeight - y;
        const double moved = std::max(y + d, -kPullSearchBarHeight);
        pullSearchMoveBarTo(*bar, moved);
        updateScrollviewSize();
        if (moved == -kPullSearchBarHeight) {
            isCollapsed = true;
            isExpanded = false;
        }
    }
    if (recognizer.state() == UIGestureRecognizerState::Ended) {
        lastContentOffset = 0;
        checkForPartialScroll();
    }
}

void MISPullSearchController::updateScrollviewSize() {
    auto sv = scrollview.lock();
    auto bar = searchBar.lock();
    if (!sv || !bar) return;
    CGRect f = sv->frame();
    // Only the origin changes: a bar at -44 gives a list top of 0 and a bar at 0 gives 44, with
    // the height left as it is.
    f.origin.y = bar->frame().origin.y + kPullSearchBarHeight;
    sv->setFrame(f);
}

void MISPullSearchController::checkForPartialScroll() {
    auto bar = searchBar.lock();
    if (!bar || !scrollview.lock()) return;
    // Exactly half showing counts as open: -22 opens, -23 hides.
    const bool open = bar->frame().origin.y >= -kPullSearchBarHeight / 2;
    std::weak_ptr<MISPullSearchController> weak = weak_from_this();
    UIView::animateWithDuration(kPullSearchSettleDuration, [weak, open] {
        auto self = weak.lock();
        if (!self) return;
        auto b = self->searchBar.lock();
        if (!b) return;
        pullSearchMoveBarTo(*b, open ? 0 : -kPullSearchBarHeight);
        self->isExpanded = open;
        self->isCollapsed = !open;
        self->updateScrollviewSize();
    });
}
