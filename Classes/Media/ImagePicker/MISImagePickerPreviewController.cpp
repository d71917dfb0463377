/*
 * Shows assets as pages of a horizontal paging scroll view, with page views built just for the
 * slots in view. Scrolling drives it: a scroll event places and recycles pages, then works out
 * currentIndex, which the header's check mark and checkPhotoView go by. Appearing runs the other
 * way and turns the caller's currentIndex into an offset, so the caller fills in assets,
 * selectedAssets and currentIndex beforehand. A page view is either in visible_ or in reusable_,
 * and its tag tells which asset it stands for.
 */
#include "Media/ImagePicker/MISImagePickerPreviewController.h"

#include "Media/ImagePicker/MISImagePickerAlbum.h"
#include "Media/ImagePicker/MISImagePickerBottomBar.h"
#include "Media/ImagePicker/MISImagePickerHeaderBar.h"
#include "Media/ImagePicker/MISImagePickerPhotoView.h"
#include "Media/ImagePicker/MISImagePickerStyle.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIView.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
// Pages sit this far in from their slots, so neighbours are twice as far apart.
constexpr double kPreviewPageGap = 10;
// Page views carry 1000 + their index.
constexpr int64_t kPreviewPageTag = 1000;
constexpr size_t kPreviewSpares = 2;
constexpr double kPreviewChromeDuration = 0.25;
} // namespace

std::shared_ptr<MISImagePickerPreviewController> MISImagePickerPreviewController::create() {
    return platform::ui::create<MISImagePickerPreviewController>();
}

const std::shared_ptr<UIScrollView>& MISImagePickerPreviewController::scrollView() {
    if (!scrollView_) {
        const CGRect screen = UIScreen::mainScreen()->bounds();
        // The frame is one slot wide, because paging moves by the scroll view's own width. On a
        // 320-point screen it is 340 wide and starts at -10, so a page placed 10 points into its
        // slot exactly covers the screen.
        scrollView_ = UIScrollView::initWithFrame(
            CGRect{{-kPreviewPageGap, 0}, {screen.width() + 2 * kPreviewPageGap, screen.height()}});
        scrollView_->setPagingEnabled(true);
        scrollView_->setShowsHorizontalScrollIndicator(false);
        scrollView_->setShowsVerticalScrollIndicator(false);
    }
    return scrollView_;
}

const std::shared_ptr<MISImagePickerHeaderBar>& MISImagePickerPreviewController::headerView() {
    if (!headerView_) {
        headerView_ = MISImagePickerHeaderBar::initWithFrame(CGRect{{0, 0}, {UIScreen::mainScreen()->bounds().width(), 64}});
        headerView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
        // This controller owns the header and the header owns its blocks, so a strong capture here
        // would keep both alive for good.
        std::weak_ptr<MISImagePickerPreviewController> weak =
            std::static_pointer_cast<MISImagePickerPreviewController>(shared_from_this());
        headerView_->backBlock = [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
        };
        headerView_->checkBlock = [weak](bool checked) {
            if (auto self = weak.lock()) self->checkPhotoView(checked);
        };
    }
    return headerView_;
}

const std::shared_ptr<MISImagePickerBottomBar>& MISImagePickerPreviewController::footerView() {
    if (!footerView_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        footerView_ = MISImagePickerBottomBar::initWithFrame(CGRect{{0, view()->bounds().height() - 44}, {width, 44}});
        footerView_->setHidenPreview(true);
        footerView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
        std::weak_ptr<MISImagePickerPreviewController> weak =
            std::static_pointer_cast<MISImagePickerPreviewController>(shared_from_this());
        footerView_->confirmBlock = [weak] {
            auto self = weak.lock();
            // selectedFinishBlock is looked up at the tap, so it may be set after the footer has
            // been built.
            if (self && self->selectedFinishBlock) self->selectedFinishBlock();
        };
    }
    return footerView_;
}

void MISImagePickerPreviewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setupSubViews();
}

void MISImagePickerPreviewController::setupSubViews() {
    view()->setBackgroundColor(UIColor::blackColor());
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // A content height of 0 leaves nothing to scroll vertically.
    scrollView()->setContentSize(CGSize{double(assets.size()) * (screen.width() + 2 * kPreviewPageGap), 0});
    // The scroll view goes in first so that both bars lie above the pages.
    view()->addSubview(scrollView());
    view()->addSubview(headerView());
    view()->addSubview(footerView());
}

void MISImagePickerPreviewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    // The offset is set below: no scroll event may move the current page meanwhile.
    scrollView()->setDelegate(nullptr);
    hiddenNavigationBar(true);
    updateFooterView();
    updateHeaderView();
    // The delegate is back before the offset changes, so that a scroll event caused by the change
    // can place the pages.
    scrollView()->setDelegate(sharedAs<UIScrollViewDelegate>(this));
    updateScrollViewOffset();
}

void MISImagePickerPreviewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // Undoes what viewWillAppear hid, so the page that follows gets its status bar and navigation
    // bar back.
    UIApplication::sharedApplication()->setStatusBarHidden(false);
    hiddenNavigationBar(false);
}

void MISImagePickerPreviewController::hiddenNavigationBar(bool hidden) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(hidden, true);
}

void MISImagePickerPreviewController::updateFooterView() { footerView()->setCount(int64_t(selectedAssets->size())); }

void MISImagePickerPreviewController::updateHeaderView() {
    // With no assets even index 0 is out of range; the header then shows unchecked instead of
    // reading past the list.
    const bool inRange = currentIndex >= 0 && currentIndex < int64_t(assets.size());
    headerView()->setChecked(inRange && MISImagePickerAssets::contains(*selectedAssets, assets[size_t(currentIndex)]));
}

void MISImagePickerPreviewController::updateScrollViewOffset() {
    auto scroll = scrollView();
    scroll->setContentOffset(CGPoint{double(currentIndex) * scroll->frame().width(), 0});
    scroll->setContentSize(
        CGSize{double(assets.size()) * (UIScreen::mainScreen()->bounds().width() + 2 * kPreviewPageGap), 0});
    // For index 0 the offset may already be right and bring no scroll event, so the page is placed
    // here. The test keeps it from being added twice when an event did come.
    if (!isShowingPhotoViewAtIndex(currentIndex)) showPhotoViewAtIndex(currentIndex);
}

// The current page changes once half of the next one has come in. With slots of 340, offset 169
// gives floor(-1 / 340) + 1 = 0 and offset 170 gives floor(0) + 1 = 1. Pulling beyond either end
// can give an index outside the list; currentIndex then keeps its last valid value.
void MISImagePickerPreviewController::scrollViewDidScroll(UIScrollView&) {
    showPhotos();
    const double page = scrollView()->frame().width();
    if (!(page > 0)) return;
    const int64_t index = int64_t(std::floor((scrollView()->contentOffset().x - page / 2) / page)) + 1;
    if (index < 0 || index >= int64_t(assets.size())) return;
    currentIndex = index;
    updateHeaderView();
}

void MISImagePickerPreviewController::showPhotos() {
    const int64_t count = int64_t(assets.size());
    if (count == 0) return;
    // A lone page is placed once and stays, however far the scroll view is pulled.
    if (count == 1) {
        if (!isShowingPhotoViewAtIndex(0)) showPhotoViewAtIndex(0);
        return;
    }
    const CGRect visible = scrollView()->bounds();
    const float page = float(visible.width());
    if (!(page > 0)) return;
    const auto clampIndex = [count](float quotient) {
        return std::clamp<int64_t>(int64_t(std::floor(quotient)), 0, count - 1);
    };
    // The range covers the pages that reach the screen, not just the slots that do. With slots of
    // 340, page 0 ends at 330 and the screen begins 10 points into the bounds, so at offset 320
    // page 0 is gone: (320 + 20) / 340 = 1. At offset 100 the range is 0 to 1, since 419 / 340
    // rounds down to 1. Clamping keeps a pull beyond the ends inside the list.
    const int64_t first = clampIndex(float(visible.minX() + 2 * kPreviewPageGap) / page);
    const int64_t last = clampIndex(float(visible.maxX() - 2 * kPreviewPageGap - 1) / page);

    for (const auto& photoView : visible_) {
        const int64_t index = photoView->tag() - kPreviewPageTag;
        if (index >= first && index <= last) continue;
        reusable_.push_back(photoView);
        photoView->removeFromSuperview();
        photoView->prepareForReuse();
    }
    // Erasing waits until the loop above is done, as it would upset the iteration. Dequeuing takes
    // a view out of reusable_, so a view found in both lists can only have been retired just now.
    std::erase_if(visible_, [this](const auto& photoView) {
        return std::find(reusable_.begin(), reusable_.end(), photoView) != reusable_.end();
    });
    while (reusable_.size() > kPreviewSpares) reusable_.pop_back();

    for (int64_t index = first; index <= last; ++index)
        if (!isShowingPhotoViewAtIndex(index)) showPhotoViewAtIndex(index);
}

// Searches visible_ alone: a spare keeps the tag of its last page, and must not count as showing
// it.
bool MISImagePickerPreviewController::isShowingPhotoViewAtIndex(int64_t index) const {
    return std::any_of(visible_.begin(), visible_.end(),
                       [index](const auto& photoView) { return photoView->tag() == kPreviewPageTag + index; });
}

std::shared_ptr<MISImagePickerPhotoView> MISImagePickerPreviewController::dequeueReusablePhotoView() {
    if (reusable_.empty()) return nullptr;
    auto photoView = reusable_.back();
    reusable_.pop_back();
    return photoView;
}

// Takes a spare page or makes a new one, then gives it its tag, frame and asset. It does not look
// for an existing page of that index, so callers ask isShowingPhotoViewAtIndex first.
void MISImagePickerPreviewController::showPhotoViewAtIndex(int64_t index) {
    if (index < 0 || index >= int64_t(assets.size())) return;
    auto photoView = dequeueReusablePhotoView();
    if (!photoView) {
        photoView = MISImagePickerPhotoView::create();
        std::weak_ptr<MISImagePickerPreviewController> weak =
            std::static_pointer_cast<MISImagePickerPreviewController>(shared_from_this());
        // Set on new pages only, since a recycled page still carries its block. The weak pointer
        // avoids a cycle through visible_ and reusable_.
        photoView->tapBlock = [weak] {
            if (auto self = weak.lock()) self->toggleChrome();
        };
    }
    photoView->prepareForReuse();
    photoView->setTag(kPreviewPageTag + index);
    const CGRect bounds = scrollView()->bounds();
    // Slot start plus gap: on a 320-point screen page 2 starts at 2 * 340 + 10 = 690. The frame
    // comes before the asset because the picture is fitted to the page's size.
    photoView->setFrame(CGRect{{double(index) * (view()->bounds().width() + 2 * kPreviewPageGap) + kPreviewPageGap,
                                bounds.origin.y},
                               {UIScreen::mainScreen()->bounds().width(), bounds.height()}});
    photoView->setAsset(assets[size_t(index)]);
    visible_.push_back(photoView);
    scrollView()->addSubview(photoView);
}

// The footer's hidden flag stands for both bars. To show them, they are unhidden while still at
// alpha 0 and then faded in; to hide them, the flag is set only in the completion, as a hidden bar
// would vanish without a fade.
void MISImagePickerPreviewController::toggleChrome() {
    auto header = headerView();
    auto footer = footerView();
    if (footer->isHidden()) {
        header->setHidden(false);
        footer->setHidden(false);
        UIView::animateWithDuration(kPreviewChromeDuration, [header, footer] {
            header->setAlpha(1);
            footer->setAlpha(1);
        });
        return;
    }
    UIView::animateWithDuration(
        kPreviewChromeDuration,
        [header, footer] {
            header->setAlpha(0);
            footer->setAlpha(0);
        },
        [header, footer](bool) {
            header->setHidden(true);
            footer->setHidden(true);
        });
}

void MISImagePickerPreviewController::checkPhotoView(bool checked) {
    // The header can still be tapped when there are no assets, and then there is nothing to check.
    if (currentIndex < 0 || currentIndex >= int64_t(assets.size())) return;
    // A refused check shows the button unselected again through updateHeaderView.
    MISImagePickerAssets::check(*selectedAssets, assets[size_t(currentIndex)], checked, maxImageCount,
                                seletedLimitBlock, nullptr, [this] { showMaxAlertView(); });
    // Count and check mark are both read back from the list, so they match what the check really
    // did to it.
    updateFooterView();
    updateHeaderView();
}

void MISImagePickerPreviewController::showMaxAlertView() { MISImagePickerStyle::showMaxSeleteAlertWithCount(maxImageCount); }
