/*
 * Pages through a private copy of the caller's pictures and recycles page views as they scroll.
 * Appearing, or deleting a picture while others remain, goes through rebuildPages, which drops the
 * pages, sets the scroll offset from currentIndex and calls showPhotos; scrolling then runs the
 * other way, with the offset setting currentIndex and the title. A deletion changes the caller's
 * shared list first, copies it again and only then reports and rebuilds. A page's tag holds its
 * picture's position and tells whether that position already has a page.
 */
#include "Media/ImagePicker/MISSelectedImagePreviewController.h"

#include "Core/Utils.h"
#include "Media/ImagePicker/MISImagePickerPhotoView.h"
#include "Media/ImagePicker/MISImagePickerStyle.h"
#include "Shell/UIActionSheet+Block.h"

#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
// Pages sit this far in from their slots, so neighbours are twice as far apart.
constexpr double kChosenPreviewGap = 10;
// The scroll view reaches up under the bar and the status bar.
constexpr double kChosenPreviewBarsHeight = 64;
// Added to a page's position to form its tag, so position 0 has tag 1000; showPhotos subtracts it
// again.
constexpr int64_t kChosenPreviewPageTag = 1000;
constexpr size_t kChosenPreviewSpares = 2;
constexpr double kChosenPreviewFade = 0.25;
} // namespace

std::shared_ptr<MISSelectedImagePreviewController> MISSelectedImagePreviewController::create() {
    return platform::ui::create<MISSelectedImagePreviewController>();
}

void MISSelectedImagePreviewController::setSelectedImages(const std::shared_ptr<Images>& images) {
    // A null list becomes a new empty one, so selectedImages_ can be dereferenced without a check.
    // Pages already on screen stay as they are until rebuildPages runs.
    selectedImages_ = images ? images : std::make_shared<Images>();
    images_ = *selectedImages_;
}

const std::shared_ptr<UIScrollView>& MISSelectedImagePreviewController::scrollView() {
    if (!scrollView_) {
        const CGRect screen = UIScreen::mainScreen()->bounds();
        // On a 320-point-wide screen the frame runs from -10 to 330, 340 wide: one paging step is
        // a picture plus the gap on both sides, and the outer 10 points stay off screen.
        scrollView_ = UIScrollView::initWithFrame(CGRect{{-kChosenPreviewGap, -kChosenPreviewBarsHeight},
                                                         {screen.width() + 2 * kChosenPreviewGap, screen.height()}});
        scrollView_->setPagingEnabled(true);
        scrollView_->setBackgroundColor(UIColor::blackColor());
        scrollView_->setShowsHorizontalScrollIndicator(false);
        scrollView_->setShowsVerticalScrollIndicator(false);
        scrollView_->setDelegate(sharedAs<UIScrollViewDelegate>(this));
    }
    return scrollView_;
}

void MISSelectedImagePreviewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::blackColor());
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRect{{0, 0}, {44, 44}});
    button->setImage(MISImagePickerStyle::deleteBtnImage(), UIControlStateNormal);
    button->setAccessibilityLabel("删除");
    std::weak_ptr<MISSelectedImagePreviewController> weak =
        std::static_pointer_cast<MISSelectedImagePreviewController>(shared_from_this());
    button->addTarget([weak] {
        if (auto self = weak.lock()) self->deleteImage();
    }, UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(button));
    view()->addSubview(scrollView());
}

void MISSelectedImagePreviewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    rebuildPages();
    updateTitle();
}

void MISSelectedImagePreviewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // The bar is shared by the whole stack: the screen below must not inherit a faded one.
    if (auto nav = navigationController()) nav->navigationBar()->setAlpha(1);
    // Reset together with the alpha, so the first tap after coming back fades the bar out.
    isHidenNavigationBar = false;
}

void MISSelectedImagePreviewController::updateTitle() {
    if (currentIndex >= 0 && currentIndex < count())
        setTitle(std::to_string(currentIndex + 1) + "/" + std::to_string(count()));
}

void MISSelectedImagePreviewController::rebuildPages() {
    auto scroll = scrollView();
    // Tags and frames name positions, which shift after a deletion, so no page is carried over; a
    // kept one would pass for the picture that moved into its place.
    for (const auto& page : visible_) page->removeFromSuperview();
    visible_.clear();
    reusable_.clear();
    const double pageWidth = UIScreen::mainScreen()->bounds().width() + 2 * kChosenPreviewGap;
    // No scroll event may move the current page while the offset is set.
    scroll->setDelegate(nullptr);
    scroll->setContentSize(CGSize{double(count()) * pageWidth, 0});
    scroll->setContentOffset(CGPoint{double(currentIndex) * scroll->frame().width(), 0});
    scroll->setDelegate(sharedAs<UIScrollViewDelegate>(this));
    showPhotos();
}

void MISSelectedImagePreviewController::scrollViewDidScroll(UIScrollView&) {
    showPhotos();
    const double w = scrollView()->frame().width();
    if (!(w > 0)) return;
    // Rounds to the nearest page, switching at the halfway point: with w = 340, an offset of 169
    // gives floor(-1 / 340) + 1 = 0 and 170 gives floor(0) + 1 = 1.
    const int64_t index = int64_t(std::floor((scrollView()->contentOffset().x - w / 2) / w)) + 1;
    if (index < 0 || index >= count()) return;
    currentIndex = index;
    updateTitle();
}

void MISSelectedImagePreviewController::showPhotos() {
    const int64_t n = count();
    if (n == 0) return;
    const CGRect shown = scrollView()->bounds();
    const double w = shown.width();
    if (!(w > 0)) return;
    const auto clampIndex = [n](double quotient) {
        const double floored = std::floor(quotient);
        // Written as a negated comparison so that NaN also gives 0; a bounce past either end is
        // held to the first or last picture.
        if (!(floored >= 0)) return int64_t{0};
        return floored >= double(n) ? n - 1 : int64_t(floored);
    };
    // The 20 points are the off-screen margin of the scroll view plus the gap inside the slot, so
    // only pages with a picture on screen count. With w = 340, an offset of 20 gives last =
    // floor(339 / 340) = 0, and 21 gives floor(340 / 340) = 1.
    const int64_t first = clampIndex((shown.minX() + 2 * kChosenPreviewGap) / w);
    const int64_t last = clampIndex((shown.maxX() - 2 * kChosenPreviewGap - 1) / w);

    for (const auto& page : visible_) {
        const int64_t index = page->tag() - kChosenPreviewPageTag;
        if (index >= first && index <= last) continue;
        page->prepareForReuse();
        page->removeFromSuperview();
        reusable_.push_back(page);
    }
    // Removed in a second pass, since erasing inside the loop above would invalidate its
    // iterators.
    std::erase_if(visible_, [this](const auto& page) {
        return std::find(reusable_.begin(), reusable_.end(), page) != reusable_.end();
    });
    while (reusable_.size() > kChosenPreviewSpares) reusable_.pop_back();

    for (int64_t index = first; index <= last; ++index)
        if (!isShowingPhotoViewAtIndex(index)) showPhotoViewAtIndex(index);
}

bool MISSelectedImagePreviewController::isShowingPhotoViewAtIndex(int64_t index) const {
    return std::any_of(visible_.begin(), visible_.end(),
                       [index](const auto& page) { return page->tag() == kChosenPreviewPageTag + index; });
}

void MISSelectedImagePreviewController::showPhotoViewAtIndex(int64_t index) {
    if (index < 0 || index >= count()) return;
    std::shared_ptr<MISImagePickerPhotoView> page;
    if (!reusable_.empty()) {
        page = reusable_.back();
        reusable_.pop_back();
    } else {
        page = MISImagePickerPhotoView::create();
        std::weak_ptr<MISSelectedImagePreviewController> weak =
            std::static_pointer_cast<MISSelectedImagePreviewController>(shared_from_this());
        // Set only on creation, so a recycled page has to keep it through prepareForReuse.
        page->tapBlock = [weak] {
            if (auto self = weak.lock()) self->toggleNavigationBar();
        };
    }
    page->setTag(kChosenPreviewPageTag + index);
    const CGRect b = scrollView()->bounds();
    page->setFrame(CGRect{{double(index) * (view()->bounds().width() + 2 * kChosenPreviewGap) + kChosenPreviewGap, 0},
                          {UIScreen::mainScreen()->bounds().width(), b.height()}});
    page->setImage(images_[size_t(index)]);
    visible_.push_back(page);
    scrollView()->addSubview(page);
}

void MISSelectedImagePreviewController::toggleNavigationBar() {
    isHidenNavigationBar = !isHidenNavigationBar;
    auto nav = navigationController();
    if (!nav) return;
    auto bar = nav->navigationBar();
    const double alpha = isHidenNavigationBar ? 0 : 1;
    UIView::animateWithDuration(kChosenPreviewFade, [bar, alpha] { bar->setAlpha(alpha); });
}

void MISSelectedImagePreviewController::deleteImage() {
    if (currentIndex < 0 || currentIndex >= count()) return;
    auto sheet = Utils::sheetWithTitle("要删除这张照片吗？", nullptr, "取消", std::string("删除"), {});
    std::weak_ptr<MISSelectedImagePreviewController> weak =
        std::static_pointer_cast<MISSelectedImagePreviewController>(shared_from_this());
    // Weak, since the sheet may still be open when the preview goes; only index 0 deletes. The
    // picture taken out is the one current when the answer comes.
    Block::showInView(sheet, UIApplication::sharedApplication()->keyWindow(), [weak](int64_t index) {
        auto self = weak.lock();
        if (self && index == 0) self->removeCurrentImage();
    });
}

void MISSelectedImagePreviewController::removeCurrentImage() {
    // Checked against the caller's list, where the erase happens, because it may have changed
    // since images_ was copied.
    if (currentIndex < 0 || currentIndex >= int64_t(selectedImages_->size())) return;
    selectedImages_->erase(selectedImages_->begin() + currentIndex);
    images_ = *selectedImages_;
    if (imageDidChangeBlock) imageDidChangeBlock();
    if (images_.empty()) {
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    // Deleting the last page shows the one before it: the index always names a picture,
    // so the title and the delete button keep working.
    currentIndex = std::min(currentIndex, count() - 1);
    // Of three pictures, deleting the third moves the index from 2 to 1 and the title to "2/2";
    // deleting the second keeps 1, which now names the old third.
    rebuildPages();
    updateTitle();
}
