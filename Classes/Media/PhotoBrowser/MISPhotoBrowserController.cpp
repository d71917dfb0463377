/*
 * Lays pictures side by side in a paging scroll view over the key window, with page views only for
 * what is on screen and up to two spares. Pictures and index are stored first; show then loads the
 * view, which sizes the scroll content and sets its offset, and places the first page. From there
 * each scroll event moves the dots and calls showPhotos, which recycles pages that left and fills
 * positions that entered. Closing starts in a page, whose two delegate calls fade the background
 * and then take the browser off the window.
 */
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"

#include "Media/PhotoBrowser/MISPhoto.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIPageControl.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"

#include <cmath>

using namespace platform::ui;

namespace {
// Black between two pages: 10 points on each side of a page.
constexpr double kPhotoBrowserPadding = 10;
constexpr int64_t kPhotoBrowserTagBase = 1000;
// Pages kept off screen for reuse.
constexpr size_t kPhotoBrowserReusable = 2;
constexpr double kPhotoBrowserFadeDuration = 0.25;

CGRect photoBrowserScreen() { return UIScreen::mainScreen()->bounds(); }
} // namespace

std::shared_ptr<MISPhotoBrowserController> MISPhotoBrowserController::create() {
    return platform::ui::create<MISPhotoBrowserController>();
}

bool MISPhotoBrowserController::prefersStatusBarHidden() const { return true; }

// ---- Pictures and position --------------------------------------------------------------------------

void MISPhotoBrowserController::setPhotos(const std::vector<std::shared_ptr<MISPhoto>>& photos) {
    photos_ = photos;
    // Marks the picture at currentIndex_ as the first one shown; setCurrentIndex does the same, so
    // the two may be called in either order. Null entries are skipped.
    for (size_t i = 0; i < photos_.size(); ++i)
        if (photos_[i]) photos_[i]->isFirstShow = static_cast<int64_t>(i) == currentIndex_;
    pageControl()->setNumberOfPages(static_cast<int64_t>(photos_.size()));
}

void MISPhotoBrowserController::setCurrentIndex(int64_t index) {
    if (index == currentIndex_) return;
    currentIndex_ = index;
    pageControl()->setCurrentPage(index);
    for (size_t i = 0; i < photos_.size(); ++i)
        if (photos_[i]) photos_[i]->isFirstShow = static_cast<int64_t>(i) == currentIndex_;
    // Before loading it is enough to store the index, since viewDidLoad sets the offset from it.
    if (!isViewLoaded()) return;
    auto scroll = scrollView();
    scroll->setContentOffset(CGPoint{static_cast<double>(currentIndex_) * scroll->frame().width(), 0});
    showPhotos();
}

// ---- Views ----------------------------------------------------------------------------------------------

std::shared_ptr<UIScrollView> MISPhotoBrowserController::scrollView() {
    if (!scrollView_) {
        const CGRect screen = photoBrowserScreen();
        scrollView_ = UIScrollView::initWithFrame(
            CGRect{{-kPhotoBrowserPadding, 0}, {screen.width() + 2 * kPhotoBrowserPadding, screen.height()}});
        scrollView_->setPagingEnabled(true);
        scrollView_->setShowsHorizontalScrollIndicator(false);
        scrollView_->setShowsVerticalScrollIndicator(false);
        scrollView_->setBackgroundColor(UIColor::clearColor());
        scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        scrollView_->setDelegate(sharedAs<UIScrollViewDelegate>(this));
    }
    return scrollView_;
}

// Built on first use, because setPhotos and setCurrentIndex may write to it before the view is
// loaded.
std::shared_ptr<UIPageControl> MISPhotoBrowserController::pageControl() {
    if (!pageControl_) {
        const CGRect screen = photoBrowserScreen();
        pageControl_ = UIPageControl::initWithFrame(CGRect{{0, screen.height() - 40}, {screen.width(), 20}});
        pageControl_->setHidesForSinglePage(true);
        pageControl_->setUserInteractionEnabled(false);
    }
    return pageControl_;
}

void MISPhotoBrowserController::viewDidLoad() {
    auto root = view();
    root->setFrame(photoBrowserScreen());
    root->setBackgroundColor(UIColor::blackColor());
    auto scroll = scrollView();
    const double w = scroll->frame().width();
    // The content width is set only here, so the pictures must be handed over before the view
    // loads.
    scroll->setContentSize(CGSize{w * static_cast<double>(photos_.size()), 0});
    scroll->setContentOffset(CGPoint{w * static_cast<double>(currentIndex_), 0});
    root->addSubview(scroll);
    auto dots = pageControl();
    dots->setCurrentPage(currentIndex_);
    root->addSubview(dots);
}

// ---- Opening and closing ------------------------------------------------------------------------------

void MISPhotoBrowserController::show() {
    if (photos_.empty()) return;
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    // Asking for the view loads it, so size and offset are in place before showPhotos reads them.
    window->addSubview(view());
    // The window's root controller keeps the browser until it closes.
    if (auto root = window->rootViewController()) root->addChildViewController(shared_from_this());
    showPhotos();
    // viewDidLoad left the background black; it is cleared here so that the fade has somewhere to
    // begin.
    view()->setBackgroundColor(UIColor::clearColor());
    std::weak_ptr<UIView> weakView = view();
    UIView::animateWithDuration(kPhotoBrowserFadeDuration, [weakView] {
        if (auto v = weakView.lock()) v->setBackgroundColor(UIColor::blackColor());
    });
}

// Fades the background out while the page shrinks its picture, so that the screen below shows
// through before the view is removed.
void MISPhotoBrowserController::photoViewWillEndZoom(MISPhotoView&) {
    std::weak_ptr<UIView> weakView = view();
    UIView::animateWithDuration(kPhotoBrowserFadeDuration, [weakView] {
        if (auto v = weakView.lock()) v->setBackgroundColor(UIColor::clearColor());
    });
}

void MISPhotoBrowserController::photoViewDidEndZoom(MISPhotoView&) {
    // Keeps itself alive until it has left its parent.
    auto self = shared_from_this();
    view()->removeFromSuperview();
    removeFromParentViewController();
}

// ---- Pages ------------------------------------------------------------------------------------------------

CGRect MISPhotoBrowserController::pageFrame(int64_t index) const {
    const CGRect screen = photoBrowserScreen();
    // On a 320-point-wide screen position 1 starts at 1 * 340 + 10 = 350, leaving 20 points of
    // black after position 0, which ends at 330.
    return CGRect{{static_cast<double>(index) * (screen.width() + 2 * kPhotoBrowserPadding) + kPhotoBrowserPadding, 0},
                  {screen.width(), screen.height()}};
}

void MISPhotoBrowserController::showPhotos() {
    const int64_t count = static_cast<int64_t>(photos_.size());
    if (count == 0) return;
    // A single picture needs no scroll arithmetic; its page stays once placed.
    if (count == 1) {
        if (visiblePhotoViewSet_.empty()) showPhotoViewAtIndex(0);
        return;
    }
    const CGRect visible = scrollView()->bounds();
    const float x = static_cast<float>(visible.minX()), w = static_cast<float>(visible.width());
    if (!(w > 0)) return;
    auto clampIndex = [count](float value) {
        const double floored = std::floor(value);
        if (!(floored >= 0)) return int64_t{0};
        return floored >= static_cast<double>(count) ? count - 1 : static_cast<int64_t>(floored);
    };
    // The scroll view reaches 10 points past the screen on both sides and a picture sits 10 points
    // inside its slot, hence the 20. With w = 340, an offset of 340 gives first = floor(360 / 340)
    // = 1 and last = floor(659 / 340) = 1; at 361 last becomes 680 / 340 = 2.
    const int64_t first = clampIndex((x + 2 * static_cast<float>(kPhotoBrowserPadding)) / w);
    const int64_t last = clampIndex((x + w - 2 * static_cast<float>(kPhotoBrowserPadding) - 1) / w);

    for (auto it = visiblePhotoViewSet_.begin(); it != visiblePhotoViewSet_.end();) {
        const int64_t index = (*it)->tag() - kPhotoBrowserTagBase;
        if (index >= first && index <= last) {
            ++it;
            continue;
        }
        // A page leaving the screen stops loading what it no longer shows.
        (*it)->cancelLoad();
        // Goes into the spare set before it leaves its superview and the visible set, so the page
        // keeps an owner throughout.
        reusablePhotoViewSet_.insert(*it);
        (*it)->removeFromSuperview();
        it = visiblePhotoViewSet_.erase(it);
    }
    while (reusablePhotoViewSet_.size() > kPhotoBrowserReusable) reusablePhotoViewSet_.erase(reusablePhotoViewSet_.begin());

    for (int64_t index = first; index <= last; ++index) {
        bool shown = false;
        for (const auto& page : visiblePhotoViewSet_)
            if (page->tag() - kPhotoBrowserTagBase == index) shown = true;
        if (!shown) showPhotoViewAtIndex(index);
    }
}

void MISPhotoBrowserController::showPhotoViewAtIndex(int64_t index) {
    std::shared_ptr<MISPhotoView> page;
    if (!reusablePhotoViewSet_.empty()) {
        page = *reusablePhotoViewSet_.begin();
        reusablePhotoViewSet_.erase(reusablePhotoViewSet_.begin());
    } else {
        page = MISPhotoView::create();
        page->setPhotoViewDelegate(sharedAs<MISPhotoViewDelegate>(this));
    }
    // The tag has to be renewed on reuse, as showPhotos finds out from it alone which position a
    // page covers.
    page->setTag(kPhotoBrowserTagBase + index);
    page->setFrame(pageFrame(index));
    page->setPhoto(photos_[static_cast<size_t>(index)]);
    visiblePhotoViewSet_.insert(page);
    scrollView()->addSubview(page);
    // The neighbours wait in the loader's cache for the next swipe.
    for (int64_t neighbour : {index - 1, index + 1}) {
        if (neighbour < 0 || neighbour >= static_cast<int64_t>(photos_.size())) continue;
        if (const auto& photo = photos_[static_cast<size_t>(neighbour)])
            ImageLoader::prefetchURL(photo->imageURL, ImageLoaderRetryFailed | ImageLoaderLowPriority);
    }
}

void MISPhotoBrowserController::scrollViewDidScroll(UIScrollView& scroll) {
    const double w = scroll.frame().width();
    // Rounds to the nearest page: with w = 340, an offset of 510 is halfway between 1 and 2 and
    // gives floor(340 / 340) + 1 = 2. Only the dots follow; currentIndex_ keeps what
    // setCurrentIndex stored.
    if (w > 0) pageControl()->setCurrentPage(static_cast<int64_t>(std::floor((scroll.contentOffset().x - w / 2) / w)) + 1);
    showPhotos();
}
