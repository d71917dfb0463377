/*
 * Scrolls by moving the origin of its own bounds, so the content's frames stay as they are. Offset
 * changes go through setContentOffset, which runs the subclass hook, asks for layout and then
 * tells the delegate. It applies no limits: scrollRectToVisible and userDragToInternal clamp
 * first, to the range given by content size, insets and bounds. The delegate is held weakly and
 * looked up again before each call, because a callback may replace or release it.
 */
#include "Platform/ui/UIScrollView.h"

#include "Platform/RunLoop.h"
#include "Platform/ui/UIPanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

std::shared_ptr<UIScrollView> UIScrollView::create() { return ui::create<UIScrollView>(); }

std::shared_ptr<UIScrollView> UIScrollView::initWithFrame(const CGRect& frame) {
    auto s = create();
    s->setFrame(frame);
    return s;
}

void UIScrollView::initialize() {
    UIView::initialize();
    setClipsToBounds(true);
}

void UIScrollView::setContentSize(CGSize size) {
    contentSize_ = CGSize{std::max(0.0, size.width), std::max(0.0, size.height)};
    recordAnimatedChange(this, "contentSize");
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    // Keeps the view alive to the end of the call, even if the delegate drops its last other
    // reference in didScroll.
    auto keep = shared_from_this();
    CGRect b = bounds();
    if (b.origin != offset) {
        recordAnimatedChange(this, "contentOffset");
        setBounds(CGRect{offset, b.size});
        contentOffsetDidChange();
        setNeedsLayout();
        if (auto d = delegate()) d->scrollViewDidScroll(*this);
    }
    // Runs even when the offset did not change, so a caller waiting for the end of an animated
    // scroll still hears of it. The weak pointer lets the view go before the posted call runs.
    if (animated) {
        std::weak_ptr<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(keep);
        RunLoop::main().post([weak] {
            if (auto self = weak.lock())
                if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
        });
    }
}

CGPoint UIScrollView::minimumContentOffset() const { return CGPoint{-contentInset_.left, -contentInset_.top}; }

CGPoint UIScrollView::maximumContentOffset() const {
    CGSize b = bounds().size;
    // Content 1000 high with a bottom inset of 50 in a view 600 high gives 450. Content 200 high
    // would give -350, so the minimum is taken instead; this keeps the upper limit from falling
    // below the lower one, which std::clamp requires.
    return CGPoint{std::max(-contentInset_.left, contentSize_.width + contentInset_.right - b.width),
                   std::max(-contentInset_.top, contentSize_.height + contentInset_.bottom - b.height)};
}

void UIScrollView::scrollRectToVisible(const CGRect& rect, bool animated) {
    CGPoint o = contentOffset();
    CGSize b = bounds().size;
    // Moves by the least distance: at offset 0 in a view 600 high, a rectangle ending at 700 gives
    // 100, and one already in view changes nothing.
    if (rect.minY() < o.y) o.y = rect.minY();
    else if (rect.maxY() > o.y + b.height) o.y = rect.maxY() - b.height;
    if (rect.minX() < o.x) o.x = rect.minX();
    else if (rect.maxX() > o.x + b.width) o.x = rect.maxX() - b.width;
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    o.x = std::clamp(o.x, lo.x, hi.x);
    o.y = std::clamp(o.y, lo.y, hi.y);
    setContentOffset(o, animated);
}

void UIScrollView::userDragToInternal(CGPoint offset) {
    auto keep = shared_from_this();
    // OnDrag and Interactive act alike here: editing ends before the delegate hears of the drag.
    if (keyboardDismissMode_ != UIScrollViewKeyboardDismissMode::None) endEditing(true);
    dragging_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    CGPoint clamped{std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
    setContentOffset(clamped);
    CGPoint target = clamped;
    if (pagingEnabled_) {
        CGSize page = bounds().size;
        // Snaps to the nearest page: with pages 320 wide, x = 500 is 1.56 pages, rounds to 2 and
        // gives 640, then is held within the limits.
        if (page.width > 0) target.x = std::clamp(std::round(target.x / page.width) * page.width, lo.x, hi.x);
        if (page.height > 0) target.y = std::clamp(std::round(target.y / page.height) * page.height, lo.y, hi.y);
    }
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, CGPointZero, &target);
    dragging_ = false;
    // Decided after the delegate has had its chance to change the target. Paging counts as
    // decelerating even when the drag already stopped on a page.
    const bool decelerate = pagingEnabled_ || target != clamped;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (decelerate) {
        decelerating_ = true;
        if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
        setContentOffset(target);
        decelerating_ = false;
        if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
    }
}

std::shared_ptr<UIGestureRecognizer> UIScrollView::panGestureRecognizer() const {
    // Made on first request and then reused, so callers can compare it by identity; its action
    // does nothing.
    if (!pan_) pan_ = UIPanGestureRecognizer::initWithTarget([](UIGestureRecognizer&) {});
    return pan_;
}

void UIScrollView::describe(Description& d) const { d.kind = "scroll"; }

} // namespace platform::ui
