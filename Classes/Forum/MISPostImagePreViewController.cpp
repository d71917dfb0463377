/*
 * Shows the composer's pictures as pages side by side in one scroll view and lets the shown one be
 * deleted. Scrolling drives the state: the scroll callback works out currentIndex from the offset,
 * and the title, the dots and the deletion read it. A confirmed deletion first erases from the
 * list shared with the composer, then tells the delegate, then rebuilds the pages or goes back
 * when none is left. The images and the starting index have to be set before the view loads, as
 * viewDidLoad builds the pages from them.
 */
#include "Forum/MISPostImagePreViewController.h"

#include "Core/Utils.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIPageControl.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <cmath>

using namespace platform::ui;

namespace {
constexpr double kPreviewBarsHeight = 64;
constexpr int64_t kPreviewDeleteSheetTag = 1;
} // namespace

std::shared_ptr<MISPostImagePreViewController> MISPostImagePreViewController::create() {
    auto preview = platform::ui::create<MISPostImagePreViewController>();
    // An empty list stands in until the composer assigns its own; without that assignment
    // deletions would not reach it.
    preview->images = std::make_shared<std::vector<std::shared_ptr<UIImage>>>();
    return preview;
}

std::shared_ptr<UIScrollView> MISPostImagePreViewController::scrollView() {
    if (!scrollView_) {
        const CGRect screen = UIScreen::mainScreen()->bounds();
        scrollView_ = UIScrollView::initWithFrame(CGRect{{0, 0}, {screen.width(), screen.height() - kPreviewBarsHeight}});
        scrollView_->setPagingEnabled(true);
        scrollView_->setShowsHorizontalScrollIndicator(false);
        scrollView_->setShowsVerticalScrollIndicator(false);
        scrollView_->setDelegate(sharedAs<UIScrollViewDelegate>(this));
    }
    return scrollView_;
}

std::shared_ptr<UIPageControl> MISPostImagePreViewController::pageControl() {
    if (!pageControl_) {
        const CGRect screen = UIScreen::mainScreen()->bounds();
        pageControl_ = UIPageControl::initWithFrame(
            CGRect{{0, screen.height() - kPreviewBarsHeight - 30}, {screen.width(), 20}});
        pageControl_->setHidesForSinglePage(true);
        pageControl_->setUserInteractionEnabled(false);
    }
    return pageControl_;
}

void MISPostImagePreViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::blackColor());
    view()->addSubview(scrollView());
    view()->addSubview(pageControl());
    reloadImages();
}

std::shared_ptr<UIBarButtonItem> MISPostImagePreViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonDelete",
                                               "NavigationAndTabBar.bundle/NavigationButtonDeleteHL",
                                               weakAction(this, &MISPostImagePreViewController::deleteImage));
    item->setAccessibilityLabel("删除");
    return item;
}

void MISPostImagePreViewController::reloadImages() {
    if (!images || images->empty()) return;
    auto scroll = scrollView();
    // The loop walks a copy, because removing a subview changes the scroll view's own list.
    for (const auto& subview : std::vector<std::shared_ptr<UIView>>(scroll->subviews())) subview->removeFromSuperview();
    const auto count = static_cast<int64_t>(images->size());
    pageControl()->setNumberOfPages(count);
    const CGSize page = scroll->frame().size;
    for (int64_t i = 0; i < count; ++i) {
        // On a page 320 wide the third picture lies at x = 640, and currentIndex 2 scrolls to that
        // same offset.
        auto picture = UIImageView::initWithFrame(CGRect{{static_cast<double>(i) * page.width, 0}, page});
        picture->setContentMode(UIViewContentMode::ScaleAspectFit);
        picture->setImage((*images)[static_cast<size_t>(i)]);
        scroll->addSubview(picture);
    }
    scroll->setContentSize(CGSize{static_cast<double>(count) * page.width, page.height});
    scroll->setContentOffset(CGPoint{static_cast<double>(currentIndex) * page.width, 0});
    updateTitle();
}

void MISPostImagePreViewController::updateTitle() {
    const auto count = images ? images->size() : 0;
    setTitle(std::to_string(currentIndex + 1) + "/" + std::to_string(count));
    pageControl()->setCurrentPage(currentIndex);
}

void MISPostImagePreViewController::scrollViewDidScroll(UIScrollView& scroll) {
    const double width = scroll.frame().width();
    if (width <= 0) return;
    // The page changes once half of the next one shows. With a width of 320, offset 150 gives
    // floor(-0.03) + 1 = 0, and offset 170 gives floor(0.03) + 1 = 1.
    currentIndex = static_cast<int64_t>(std::floor((scroll.contentOffset().x - width / 2) / width)) + 1;
    updateTitle();
}

void MISPostImagePreViewController::deleteImage() {
    auto sheet = Utils::sheetWithTitle("要删除这张照片吗？", sharedAs<UIActionSheetDelegate>(this), "取消", "删除");
    sheet->setTag(kPreviewDeleteSheetTag);
    sheet->showInView(view());
}

void MISPostImagePreViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    if (sheet.tag() != kPreviewDeleteSheetTag || buttonIndex != 0 || !images) return;
    // The scroll callback does not clamp currentIndex, so the range is checked before the erase.
    if (currentIndex < 0 || static_cast<size_t>(currentIndex) >= images->size()) return;
    const int64_t deleted = currentIndex;
    images->erase(images->begin() + deleted);
    // The delegate is told after the erase, so whatever it redraws from the shared list already
    // lacks the picture.
    if (auto d = delegate.lock()) d->deleteImageWithIndex(deleted);
    if (images->empty()) {
        goBack();
        return;
    }
    // Deleting the last of three pictures leaves index 2 with a size of 2, so the index steps back
    // to 1. After any other deletion the next picture moves into the same index.
    if (static_cast<size_t>(currentIndex) >= images->size()) currentIndex = static_cast<int64_t>(images->size()) - 1;
    reloadImages();
}
