#pragma once
// A scroll view: content size, offset (its bounds' origin) and insets. Every offset
// change calls scrollViewDidScroll. setContentOffset is not clamped; a user drag
// (the driver) is: willBeginDragging, the offset clamped to the content plus insets
// (didScroll), willEndDragging, didEndDragging (decelerating when paging or when the
// delegate moved the target), then the snap (didScroll) and didEndDecelerating.
//
// Zooming scales the delegate's viewForZoomingInScrollView by a transform of the zoom
// scale (kept between the minimum and the maximum, 1 and 1 at first): the view's frame
// moves to the content's origin, the content size becomes the frame's size, the offset
// keeps the point zoomed around in the middle of the view as far as the content allows
// (didScroll when it moves), then scrollViewDidZoom. Without a view to zoom, nothing
// changes. Animated, the change is an animation (AnimationLog) and
// scrollViewDidEndZooming follows on the next turn.
#include "Platform/ui/UIView.h"

#include <memory>
#include <optional>

namespace platform::ui {

class UIScrollView;

class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView&) {}
    virtual void scrollViewWillBeginDragging(UIScrollView&) {}
    // May change *targetContentOffset.
    virtual void scrollViewWillEndDragging(UIScrollView&, CGPoint velocity, CGPoint* targetContentOffset) {
        (void)velocity, (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(UIScrollView&, bool decelerate) { (void)decelerate; }
    virtual void scrollViewWillBeginDecelerating(UIScrollView&) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView&) {}
    virtual std::optional<bool> scrollViewShouldScrollToTop(UIScrollView&) { return std::nullopt; }
    virtual std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(UIScrollView&) {}
    virtual void scrollViewDidEndZooming(UIScrollView&, const std::shared_ptr<UIView>& view, double scale) {
        (void)view, (void)scale;
    }
};

inline constexpr double UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr double UIScrollViewDecelerationRateFast = 0.99;

enum class UIScrollViewKeyboardDismissMode { None, OnDrag, Interactive };

class UIScrollView : public UIView {
public:
    static std::shared_ptr<UIScrollView> create();
    static std::shared_ptr<UIScrollView> initWithFrame(const CGRect& frame);
    void initialize() override; // clips to its bounds

    CGSize contentSize() const { return contentSize_; }
    virtual void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset, bool animated = false);
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets insets) { contentInset_ = insets; }
    UIEdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(UIEdgeInsets insets) { indicatorInsets_ = insets; }

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    UIScrollViewKeyboardDismissMode keyboardDismissMode() const { return keyboardDismissMode_; }
    void setKeyboardDismissMode(UIScrollViewKeyboardDismissMode m) { keyboardDismissMode_ = m; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate) { decelerationRate_ = rate; }
    // Kept for the screens that set them (a title bar of buttons); touches reach the
    // content as they do without them.
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool on) { canCancelContentTouches_ = on; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& d) { delegate_ = d; }

    // The offsets a user can drag to.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    void scrollRectToVisible(const CGRect& rect, bool animated);

    // ---- Zooming (UIScrollViewZooming.cpp) ----
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
    double zoomScale() const { return zoomScale_; }
    // Zooms around the middle of what the view shows.
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that `rect` (in the zoomed view's own coordinates) fills the view as far as
    // the limits allow, around the rectangle's middle.
    void zoomToRect(const CGRect& rect, bool animated);

    void describe(Description& d) const override;

    // A person drags the content to `offset` (the driver).
    void userDragToInternal(CGPoint offset);

    // The scroll view's own drag, as the other recogniser in a delegate's question whether
    // a pan may recognise together with it. The driver moves the content itself; this
    // recogniser never reports.
    std::shared_ptr<UIGestureRecognizer> panGestureRecognizer() const;

protected:
    // Called after every offset change, before the delegate's didScroll (tables place rows).
    virtual void contentOffsetDidChange() {}

private:
    // Scales `view` to `scale`, keeping `focus` (in the view's own coordinates) in the middle.
    void zoomView(const std::shared_ptr<UIView>& view, double scale, CGPoint focus, bool animated);

    CGSize contentSize_;
    UIEdgeInsets contentInset_, indicatorInsets_;
    bool scrollEnabled_ = true, pagingEnabled_ = false, bounces_ = true;
    bool alwaysBounceVertical_ = false, alwaysBounceHorizontal_ = false;
    bool showsVertical_ = true, showsHorizontal_ = true, scrollsToTop_ = true;
    UIScrollViewKeyboardDismissMode keyboardDismissMode_ = UIScrollViewKeyboardDismissMode::None;
    bool dragging_ = false, decelerating_ = false;
    double decelerationRate_ = UIScrollViewDecelerationRateNormal;
    bool delaysContentTouches_ = true, canCancelContentTouches_ = true;
    double minimumZoomScale_ = 1, maximumZoomScale_ = 1, zoomScale_ = 1;
    std::weak_ptr<UIScrollViewDelegate> delegate_;
    mutable std::shared_ptr<UIGestureRecognizer> pan_;
};

} // namespace platform::ui
