/*
 * Lays a delegate's pictures out side by side in a paging strip and keeps the strip moving. A
 * reload first empties the strip into a pool of page views, then fills it again from the pool,
 * setting each view's tag and asking for its picture. From then on the timer moves the offset, and
 * the scroll callback turns each offset into a dot and does the wrap. A drag takes the timer away
 * and the end of the deceleration brings it back.
 */
#include "Campus/MISAdScrollView.h"

#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIPageControl.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/WeakAction.h"

#include <cmath>

using namespace platform::ui;

namespace {
// The dots' centre lies this far above the strip's bottom.
constexpr double kDotsAboveBottom = 20;
} // namespace

// The frame must be set before the strip is made, since the strip takes its size from the bounds
// and the dots take their place from the strip. The strip goes in first so that the dots lie above
// the pictures.
std::shared_ptr<MISAdScrollView> MISAdScrollView::initWithFrame(const CGRect& frame) {
    auto carousel = platform::ui::create<MISAdScrollView>();
    carousel->setFrame(frame);
    carousel->addSubview(carousel->scrollView());
    carousel->addSubview(carousel->pageControl());
    return carousel;
}

MISAdScrollView::~MISAdScrollView() { stopTimer(); }

std::shared_ptr<UIScrollView> MISAdScrollView::scrollView() {
    if (!scrollView_) {
        scrollView_ = UIScrollView::initWithFrame(CGRect{{0, 0}, bounds().size});
        scrollView_->setShowsHorizontalScrollIndicator(false);
        scrollView_->setShowsVerticalScrollIndicator(false);
        scrollView_->setPagingEnabled(true);
        scrollView_->setDelegate(sharedAs<UIScrollViewDelegate>(this));
        scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    }
    return scrollView_;
}

std::shared_ptr<UIPageControl> MISAdScrollView::pageControl() {
    if (!pageControl_) {
        pageControl_ = UIPageControl::create();
        pageControl_->setHidesForSinglePage(true);
        const CGRect strip = scrollView()->frame();
        pageControl_->setCenter(CGPoint{strip.midX(), strip.maxY() - kDotsAboveBottom});
    }
    return pageControl_;
}

std::shared_ptr<UIImageView> MISAdScrollView::createImageView() {
    auto view = UIImageView::initWithFrame(bounds());
    view->setContentMode(UIViewContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    view->setUserInteractionEnabled(true);
    view->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(weakAction(this, &MISAdScrollView::tapWithRecognizer)));
    return view;
}

// The set is ordered by pointer, so which old view comes back is arbitrary, and the caller must
// place it and call showPage. Its tap recognizer stays on it from createImageView and must not be
// added again.
std::shared_ptr<UIImageView> MISAdScrollView::dequeueImageView() {
    if (reuseSet_.empty()) return createImageView();
    auto view = *reuseSet_.begin();
    reuseSet_.erase(reuseSet_.begin());
    return view;
}

void MISAdScrollView::reloadData() {
    reset();
    loadViews();
}

void MISAdScrollView::reset() {
    stopTimer();
    auto strip = scrollView();
    // The size goes to zero before the offset, so a scroll callback raised by the offset change
    // counts no pages and does not wrap.
    strip->setContentSize(CGSize{0, 0});
    strip->setContentOffset(CGPoint{0, 0});
    pageControl()->setNumberOfPages(0);
    pageControl()->setCurrentPage(0);
    reuseSet_.clear();
    // A copy of the list, because removeFromSuperview changes the strip's own list during the
    // loop.
    const auto pages = strip->subviews();
    for (const auto& view : pages) {
        if (auto image = std::dynamic_pointer_cast<UIImageView>(view)) {
            reuseSet_.insert(image);
            image->removeFromSuperview();
        }
    }
}

// A picture from the delegate wins over an address. The tag is what a tap is later read from: page
// 2 gets 5002.
void MISAdScrollView::showPage(const std::shared_ptr<UIImageView>& view, int64_t page) {
    view->setTag(kPageTagBase + page);
    auto source = delegate.lock();
    if (!source) return;
    if (auto image = source->imageAtPageIndex(*this, page)) {
        view->setImage(image);
    } else if (auto url = source->imageURLAtPageIndex(*this, page)) {
        auto placeholder = source->placeholderImageAtPageIndex(*this, page);
        ImageLoader::setImageWithURL(view, *url, placeholder ? placeholder : placeholderImage, nullptr);
    }
}

void MISAdScrollView::loadViews() {
    auto source = delegate.lock();
    const auto count = source ? source->numberOfPagesInAdScrollView(*this) : std::nullopt;
    if (!count || *count <= 0) return;
    const int64_t n = *count;
    const double w = bounds().width(), h = bounds().height();
    auto strip = scrollView();
    pageControl()->setNumberOfPages(n);
    // A single page needs no copies, and no timer is started for it here.
    if (n == 1) {
        auto view = dequeueImageView();
        view->setFrame(CGRect{{0, 0}, {w, h}});
        showPage(view, 0);
        strip->addSubview(view);
        strip->setContentSize(CGSize{w, h});
        strip->setContentOffset(CGPoint{0, 0});
        return;
    }
    for (int64_t q = 0; q <= n + 1; ++q) {
        auto view = dequeueImageView();
        CGRect frame = view->frame();
        frame.origin.x = static_cast<double>(q) * w;
        view->setFrame(frame);
        // With n = 3 and w = 320 the five views show pages 2, 0, 1, 2, 0; the content is 1600 wide
        // and the strip starts at 320, on the real page 0.
        const int64_t page = q == 0 ? n - 1 : (q == n + 1 ? 0 : q - 1);
        showPage(view, page);
        strip->addSubview(view);
    }
    strip->setContentSize(CGSize{static_cast<double>(n + 2) * w, h});
    strip->setContentOffset(CGPoint{w, 0});
    startTimer();
}

// Stopping first keeps it to one timer however often this is called. The weak pointer keeps the
// timer from holding the carousel alive.
void MISAdScrollView::startTimer() {
    stopTimer();
    std::weak_ptr<MISAdScrollView> weak = std::static_pointer_cast<MISAdScrollView>(shared_from_this());
    timerSource_ = platform::DispatchQueue::main()->scheduleTimer(kAutoScrollInterval, true, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->autoScroll();
    });
}

void MISAdScrollView::stopTimer() {
    if (!timerSource_) return;
    timerSource_->invalidate();
    timerSource_.reset();
}

void MISAdScrollView::autoScroll() {
    auto strip = scrollView();
    const double v = strip->frame().width();
    if (v <= 0) return;
    const CGPoint offset = strip->contentOffset();
    // Rounding to the nearest page heals an offset caught between two: at 330 of width 320, k is 1
    // and the strip goes to 640.
    const double k = std::round(offset.x / v);
    strip->setContentOffset(CGPoint{v + v * k, offset.y}, true);
}

void MISAdScrollView::scrollViewDidScroll(UIScrollView& strip) {
    const double v = strip.frame().width();
    const double m = v > 0 ? std::round(strip.contentSize().width / v) : 0;
    // The wrap needs the two copies: a strip of one page, or none, stays where it is.
    if (v <= 0 || m < 4) return;
    const double f = strip.contentOffset().x / v;
    // For three pages m is 5. At f = 0, the copy of the last page, the strip jumps to 3 widths and
    // dot 2; at f = 4, the copy of the first, to 1 width and dot 0. Both targets lie strictly
    // between the ends, so a callback raised by the jump does not jump again.
    if (f <= 0) {
        strip.setContentOffset(CGPoint{v * (m - 2), 0});
        pageControl()->setCurrentPage(static_cast<int64_t>(m) - 3);
    } else if (f >= m - 1) {
        strip.setContentOffset(CGPoint{v, 0});
        pageControl()->setCurrentPage(0);
    } else {
        // Positions are one ahead of pages, so f = 2.5 gives dot 1. Between the leading copy and
        // page 0 the floor is -1, which the maximum lifts to 0.
        pageControl()->setCurrentPage(std::max<int64_t>(0, static_cast<int64_t>(std::floor(f - 1))));
    }
}

void MISAdScrollView::scrollViewWillBeginDragging(UIScrollView&) { stopTimer(); }

void MISAdScrollView::scrollViewDidEndDecelerating(UIScrollView&) { startTimer(); }

void MISAdScrollView::tapWithRecognizer(UIGestureRecognizer& recognizer) {
    auto view = recognizer.view();
    auto source = delegate.lock();
    // The copies carry the tag of the page they show, so a tap on one reports the real page.
    if (view && source) source->touchedAtPageIndex(*this, view->tag() - kPageTagBase);
}
