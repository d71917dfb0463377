/*
 * Takes an overlay from shown, through a possible wait, to hidden. hiding_ is set as soon as a
 * hide is asked for, hidden_ when finishHide starts, and show clears both. One timer serves the
 * delayed hide and the minimum show time, so a new request replaces the one waiting. Both hide
 * calls end in finishHide, which takes alpha to 0, then removes the overlay if asked and runs the
 * completion block.
 */
#include "Platform/ui/ProgressOverlay.h"

#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"

namespace platform::ui {

std::shared_ptr<ProgressOverlay> ProgressOverlay::initWithView(const std::shared_ptr<UIView>& view) {
    auto o = ui::create<ProgressOverlay>();
    if (view) o->setFrame(view->bounds());
    return o;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::showOverlayAddedTo(const std::shared_ptr<UIView>& view, bool animated) {
    auto o = initWithView(view);
    if (view) view->addSubview(o);
    o->show(animated);
    return o;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::overlayForView(const std::shared_ptr<UIView>& view) {
    if (!view) return nullptr;
    const auto& subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto o = std::dynamic_pointer_cast<ProgressOverlay>(*it); o && !o->isHiding()) return o;
    return nullptr;
}

bool ProgressOverlay::hideOverlayForView(const std::shared_ptr<UIView>& view, bool animated) {
    auto o = overlayForView(view);
    if (!o) return false;
    // Must come before hide: without animation or a wait, hide reads this setting before it
    // returns.
    o->setRemoveFromSuperViewOnHide(true);
    o->hide(animated);
    return true;
}

void ProgressOverlay::initialize() {
    UIView::initialize();
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Starts transparent so that an animated show has something to fade in from.
    setAlpha(0);
    spinner_ = UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle::WhiteLarge);
    spinner_->startAnimating();
    addSubview(spinner_);
}

void ProgressOverlay::setMode(ProgressOverlayMode m) {
    mode_ = m;
    // Determinate, AnnularDeterminate and Text hide both the spinner and the custom view.
    spinner_->setHidden(m != ProgressOverlayMode::Indeterminate);
    if (customView_) customView_->setHidden(m != ProgressOverlayMode::CustomView);
}

void ProgressOverlay::setCustomView(const std::shared_ptr<UIView>& v) {
    if (customView_) customView_->removeFromSuperview();
    customView_ = v;
    if (v) {
        addSubview(v);
        // A view set before the mode is CustomView stays hidden until setMode shows it, so either
        // order works.
        v->setHidden(mode_ != ProgressOverlayMode::CustomView);
    }
}

void ProgressOverlay::layoutSubviews() {
    const CGRect b = bounds();
    spinner_->setCenter(CGPoint{b.midX(), b.midY()});
    if (customView_) customView_->setCenter(CGPoint{b.midX(), b.midY()});
}

void ProgressOverlay::show(bool animated) {
    hiding_ = false;
    hidden_ = false;
    // Cancels a waiting hide, which would otherwise take down the overlay just shown again.
    if (timer_) timer_->invalidate();
    timer_.reset();
    showStarted_ = Clock::now();
    if (animated)
        UIView::animateWithDuration(0.3, [this] { setAlpha(1); });
    else
        setAlpha(1);
}

void ProgressOverlay::hide(bool animated) {
    if (hidden_) return;
    hiding_ = true;
    if (timer_) timer_->invalidate();
    timer_.reset();
    const double shown = Clock::now() - showStarted_;
    // With a minimum of 1 s and 0.4 s shown, the timer waits the other 0.6 s. An overlay not yet
    // shown has showStarted_ at 0 and does not wait.
    if (minShowTime_ > 0 && showStarted_ > 0 && shown < minShowTime_) {
        auto self = std::static_pointer_cast<ProgressOverlay>(shared_from_this());
        timer_ = RunLoop::main().performAfter(minShowTime_ - shown, [self, animated] { self->finishHide(animated); });
        return;
    }
    finishHide(animated);
}

void ProgressOverlay::hide(bool animated, double afterDelay) {
    if (hidden_) return;
    hiding_ = true;
    if (timer_) timer_->invalidate();
    auto self = std::static_pointer_cast<ProgressOverlay>(shared_from_this());
    // Goes back through hide, so the minimum still counts: 0.2 s after showing, a minimum of 1 s
    // adds a wait of 0.8 s.
    timer_ = RunLoop::main().performAfter(afterDelay, [self, animated] { self->hide(animated); });
}

void ProgressOverlay::finishHide(bool animated) {
    if (hidden_) return;
    // Set before the fade, so another hide during it returns early and the completion block does
    // not run twice.
    hidden_ = true;
    hiding_ = true;
    timer_.reset();
    // Held by `done`, this keeps the overlay alive through the fade and its removal from the host.
    auto self = std::static_pointer_cast<ProgressOverlay>(shared_from_this());
    auto done = [self] {
        if (self->removeOnHide_) self->removeFromSuperview();
        if (self->completionBlock) {
            // Runs a copy, so the block may replace or clear completionBlock while it is running.
            auto c = self->completionBlock;
            c();
        }
    };
    if (animated) {
        UIView::animateWithDuration(0.3, [this] { setAlpha(0); }, [done](bool) { done(); });
    } else {
        setAlpha(0);
        done();
    }
}

void ProgressOverlay::describe(Description& d) const {
    d.kind = "overlay";
    d.leaf = true;
    if (!labelText_.empty()) d.text = labelText_;
    // Follows the mode alone; hiding the overlay does not clear the flag.
    if (mode_ == ProgressOverlayMode::Indeterminate) d.flags.push_back("animating");
    if (mode_ == ProgressOverlayMode::CustomView)
        if (auto iv = std::dynamic_pointer_cast<UIImageView>(customView_); iv && iv->image())
            d.extras.emplace_back("image", iv->image()->displayName());
    if (!detailsText_.empty()) d.extras.emplace_back("message", detailsText_);
}

} // namespace platform::ui
