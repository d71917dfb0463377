/*
 * Keeps a picture of the window for each push and uses the newest one to let the user drag the top
 * screen away. The pan handler places the background behind the container, moves the container's
 * own view with the finger, and on release either slides it out and pops or springs back. Both the
 * drag and the other stack changes end in the overrides here, which keep screenShotsList_ in step
 * with the stack. isMoving_ spans a drag from its start to the end of its closing animation.
 */
#include "Shell/MISNavigationViewController.h"

#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIPanGestureRecognizer.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITouch.h"
#include "Platform/ui/UIWindow.h"

#include <algorithm>

using namespace platform::ui;

namespace {
// A drag-back starts only this close to the window's left edge…
constexpr double kEdgeWidth = 44;
// …and pops only when released further than this to the right of where it began.
constexpr double kPopDistance = 50;
// Seconds, for both the slide that ends in a pop and the spring back.
constexpr double kAnimationDuration = 0.3;
} // namespace

std::shared_ptr<MISNavigationViewController> MISNavigationViewController::create() {
    return platform::ui::create<MISNavigationViewController>();
}

std::shared_ptr<MISNavigationViewController> MISNavigationViewController::initWithRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    auto nav = create();
    // Goes through the override below, so a stack of one leaves the picture list empty.
    if (root) nav->setViewControllers({root}, false);
    return nav;
}

void MISNavigationViewController::initialize() {
    UINavigationController::initialize();
    // Only sets capacity aside; the list can grow past two.
    screenShotsList_.reserve(2);
}

void MISNavigationViewController::viewDidLoad() {
    UINavigationController::viewDidLoad();
    // The container owns the recogniser, so a strong capture in its handler would form a cycle and
    // neither would be freed.
    std::weak_ptr<MISNavigationViewController> weak =
        std::static_pointer_cast<MISNavigationViewController>(shared_from_this());
    recognizer_ = UIPanGestureRecognizer::initWithTarget([weak](UIGestureRecognizer& r) {
        if (auto self = weak.lock()) self->paningGestureReceive(static_cast<UIPanGestureRecognizer&>(r));
    });
    // Makes the recogniser ask shouldReceiveTouch, which limits where a drag may start.
    recognizer_->setDelegate(sharedAs<UIGestureRecognizerDelegate>(this));
    view()->addGestureRecognizer(recognizer_);
}

// ---- The stack and its pictures ------------------------------------------------------------------------

void MISNavigationViewController::fitScreenShotsToStack() {
    const size_t stack = viewControllers().size();
    // The size is unsigned, so an empty stack is handled apart to keep 0 - 1 from wrapping round.
    // Resizing drops entries from the end or adds nulls there: going from four screens to two cuts
    // three pictures to one, and a new stack of four over an empty list gets three nulls.
    screenShotsList_.resize(stack > 0 ? stack - 1 : 0);
}

void MISNavigationViewController::pushViewController(const std::shared_ptr<UIViewController>& vc, bool animated) {
    // Taken before the platform's push, while the window still shows the screen that a later drag
    // should reveal.
    auto shot = capture();
    const size_t before = viewControllers().size();
    UINavigationController::pushViewController(vc, animated);
    // A refused push shows as an unchanged stack size; the capture is dropped and the list stays
    // as it was.
    if (viewControllers().size() <= before) return; // refused: nothing was pushed
    // Brings the list to the old stack's size less one, so the new picture lands in its own slot:
    // with three screens before the push, two entries stay and the new one becomes the third.
    screenShotsList_.resize(before > 0 ? before - 1 : 0);
    screenShotsList_.push_back(shot);
}

std::shared_ptr<UIViewController> MISNavigationViewController::popViewControllerAnimated(bool animated) {
    // Tests the field instead of calling the accessor, which would create the view just to clear
    // it.
    if (lastScreenShotView_) lastScreenShotView_->setImage(nullptr);
    auto popped = UINavigationController::popViewControllerAnimated(animated);
    fitScreenShotsToStack(); // the newest picture goes with the popped screen
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> MISNavigationViewController::popToRootViewControllerAnimated(
    bool animated) {
    auto popped = UINavigationController::popToRootViewControllerAnimated(animated);
    fitScreenShotsToStack();
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> MISNavigationViewController::popToViewController(
    const std::shared_ptr<UIViewController>& vc, bool animated) {
    auto popped = UINavigationController::popToViewController(vc, animated);
    fitScreenShotsToStack();
    return popped;
}

void MISNavigationViewController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                                     bool animated) {
    UINavigationController::setViewControllers(controllers, animated);
    fitScreenShotsToStack();
}

std::shared_ptr<UIImage> MISNavigationViewController::capture() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    return window ? window->capture() : nullptr;
}

// ---- The views of a drag ----------------------------------------------------------------------------------

std::shared_ptr<UIView> MISNavigationViewController::backgroundView() {
    // Made on first use, so a container that is never dragged doesn't build these views.
    if (!backgroundView_) {
        backgroundView_ = UIView::initWithFrame(view()->bounds());
        backgroundView_->addSubview(lastScreenShotView());
        backgroundView_->addSubview(blackMask());
    }
    return backgroundView_;
}

std::shared_ptr<UIView> MISNavigationViewController::blackMask() {
    if (!blackMask_) {
        blackMask_ = UIView::initWithFrame(view()->bounds());
        blackMask_->setBackgroundColor(UIColor::blackColor());
    }
    return blackMask_;
}

std::shared_ptr<UIImageView> MISNavigationViewController::lastScreenShotView() {
    if (!lastScreenShotView_) lastScreenShotView_ = UIImageView::initWithFrame(view()->bounds());
    return lastScreenShotView_;
}

// ---- The drag -------------------------------------------------------------------------------------------------

std::optional<bool> MISNavigationViewController::shouldReceiveTouch(UIGestureRecognizer&, const UITouch& touch) {
    auto window = UIApplication::sharedApplication()->keyWindow();
    // The bound is exclusive: a touch at x 43 can start a drag, one at 44 can't.
    return touch.locationInView(window.get()).x < kEdgeWidth;
}

void MISNavigationViewController::moveViewWithX(double x) {
    // Dragging left of the starting point gives a negative x, which is held at 0.
    x = std::max(std::min(x, view()->bounds().width()), 0.0);
    CGRect frame = view()->frame();
    frame.origin.x = x;
    view()->setFrame(frame);

    auto screen = UIScreen::mainScreen();
    // At full width the picture has grown by 1 / (10 × screen scale). On a 2x screen 375 points
    // wide, x = 375 gives 0.95 + 375 / 7500 = 1.0.
    const double scale = 0.95 + x / (screen->scale() * screen->bounds().width() * 10);
    lastScreenShotView()->setTransform(CGAffineTransformMakeScale(scale, scale));
    // The mask lightens as the screen below is uncovered: 0.5 at x = 0, 0.25 at x = 200.
    blackMask()->setAlpha(0.5 - x / 800);
}

void MISNavigationViewController::springBack() {
    // A strong reference on purpose: it keeps the container alive until the completion has run,
    // and goes away with the two blocks.
    auto self = std::static_pointer_cast<MISNavigationViewController>(shared_from_this());
    UIView::animateWithDuration(kAnimationDuration, [self] { self->moveViewWithX(0); },
                                [self](bool) {
                                    self->isMoving_ = false;
                                    self->backgroundView()->setHidden(true);
                                });
}

void MISNavigationViewController::paningGestureReceive(UIPanGestureRecognizer& recognizer) {
    // The root has nothing below it to reveal or return to, so a drag there does nothing.
    if (viewControllers().size() <= 1) return;
    auto window = UIApplication::sharedApplication()->keyWindow();
    // Measured in the window because the container's view moves with the finger; in its own
    // coordinates each move would alter the next reading.
    const CGPoint touch = recognizer.locationInView(window.get());

    switch (recognizer.state()) {
    case UIGestureRecognizerState::Began: {
        isMoving_ = true;
        startTouch_ = touch;
        auto background = backgroundView();
        background->setHidden(false);
        // The last entry was taken before the top screen was pushed. A null also replaces the
        // picture of an earlier drag.
        lastScreenShotView()->setImage(screenShotsList_.empty() ? nullptr : screenShotsList_.back());
        auto holder = view()->superview();
        // The background must be the superview's backmost child, or it would cover the container.
        // It is moved there only when it isn't already; without a superview it is just detached.
        if (!holder || holder->subviews().empty() || holder->subviews().front() != background) {
            background->removeFromSuperview();
            if (holder) holder->insertSubview(background, 0);
        }
        // Sets the starting scale and mask before the first movement arrives.
        moveViewWithX(0);
        break;
    }
    case UIGestureRecognizerState::Ended: {
        // The distance counts from the starting touch: a drag from x 10 springs back when released
        // at 60 and pops at 61.
        if (touch.x - startTouch_.x > kPopDistance) {
            auto self = std::static_pointer_cast<MISNavigationViewController>(shared_from_this());
            UIView::animateWithDuration(kAnimationDuration, [self] { self->moveViewWithX(self->view()->frame().width()); },
                                        [self](bool) {
                                            // Popped without animation, since the slide has
                                            // already played it. This comes before the view
                                            // returns to x 0; the other way round, the dragged
                                            // screen would jump back into sight.
                                            self->popViewControllerAnimated(false);
                                            CGRect frame = self->view()->frame();
                                            frame.origin.x = 0;
                                            self->view()->setFrame(frame);
                                            self->isMoving_ = false;
                                            // Nothing of the drag stays on screen: a picture left
                                            // in the window would lie over whatever page the
                                            // window shows next and take its touches.
                                            self->backgroundView()->setHidden(true);
                                        });
        } else {
            springBack();
        }
        break;
    }
    // An interrupted drag never pops, however far it had gone.
    case UIGestureRecognizerState::Cancelled:
        springBack();
        break;
    default:
        // Movement counts only after a Began has set startTouch_; a drag from x 20 to 120 puts the
        // view at 100.
        if (isMoving_) moveViewWithX(touch.x - startTouch_.x);
        break;
    }
}
