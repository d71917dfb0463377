// UIScrollView: zooming its delegate's view.
#include "Platform/ui/UIScrollView.h"


#include <algorithm>

namespace platform::ui {

namespace {
// How long the platform takes to zoom when asked to animate.
constexpr double kZoomAnimationDuration = 0.3;
} // namespace

void UIScrollView::setZoomScale(double scale, bool animated) {
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!view) return;
    const CGRect f = view->frame();
    const CGRect b = bounds();
    const double old = zoomScale_ > 0 ? zoomScale_ : 1;
    // Turns the middle of the visible area into the zoomed view's own unscaled coordinates: a
    // middle at x = 300, a frame starting at 0 and a scale of 2 give 150.
    const CGPoint focus{(b.midX() - f.minX()) / old, (b.midY() - f.minY()) / old};
    zoomView(view, scale, focus, animated);
}

void UIScrollView::zoomToRect(const CGRect& rect, bool animated) {
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!view) return;
    const CGSize b = bounds().size;
    // The smaller ratio keeps the whole rectangle in view: 100 × 100 in a 320 × 480 view gives
    // 3.2, not 4.8. An empty rectangle would divide by zero, so it asks for the maximum scale.
    const double scale = rect.width() > 0 && rect.height() > 0
                             ? std::min(b.width / rect.width(), b.height / rect.height())
                             : maximumZoomScale_;
    zoomView(view, scale, CGPoint{rect.midX(), rect.midY()}, animated);
}

void UIScrollView::zoomView(const std::shared_ptr<UIView>& view, double scale, CGPoint focus, bool animated) {
    auto self = std::static_pointer_cast<UIScrollView>(shared_from_this());
    // A maximum set below the minimum is raised to it, since std::clamp needs ordered limits.
    const double lo = minimumZoomScale_, hi = std::max(minimumZoomScale_, maximumZoomScale_);
    scale = std::clamp(scale, lo, hi);
    // Holds both views strongly, so they outlive a block that is run later.
    auto apply = [self, view, scale, focus] {
        self->zoomScale_ = scale;
        // The bounds keep the unscaled size, whereas the frame already includes the earlier zoom
        // and would compound it.
        const CGSize size = view->bounds().size;
        view->setTransform(CGAffineTransformMakeScale(scale, scale));
        // Puts the scaled frame's origin at 0: a width of 200 at scale 2 has its centre at 200 and
        // spans 0 to 400.
        view->setCenter(CGPoint{size.width * scale / 2, size.height * scale / 2});
        // Must come before the limits are read, because maximumContentOffset depends on the
        // content size.
        self->setContentSize(CGSize{size.width * scale, size.height * scale});
        const CGSize b = self->bounds().size;
        const CGPoint min = self->minimumContentOffset(), max = self->maximumContentOffset();
        // Centres the focus: 150 at scale 2 in a view 320 wide gives 300 - 160 = 140.
        self->setContentOffset(CGPoint{std::clamp(focus.x * scale - b.width / 2, min.x, max.x),
                                       std::clamp(focus.y * scale - b.height / 2, min.y, max.y)});
        if (auto d = self->delegate()) d->scrollViewDidZoom(*self);
    };
    if (!animated) return apply();
    UIView::animateWithDuration(kZoomAnimationDuration, apply, [self, view](bool) {
        if (auto d = self->delegate()) d->scrollViewDidEndZooming(*self, view, self->zoomScale_);
    });
}

} // namespace platform::ui
