/*
 * Shows an album's pictures in a grid of four columns and holds the list of chosen assets. A tap
 * on a cell's check button goes through checkWithIndex into that list, and the previews opened
 * from here work on the same list, so the grid and the count are refreshed each time the page
 * appears. Confirming, here or in a preview, ends in finishSelect, which has the chosen pictures
 * scaled, closes the picker and then hands them to selectedFinishBlock.
 */
#include "Media/ImagePicker/MISImagePickerThumbController.h"

#include "Media/ImagePicker/MISImagePickerAlbum.h"
#include "Media/ImagePicker/MISImagePickerBottomBar.h"
#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Media/ImagePicker/MISImagePickerPreviewController.h"
#include "Media/ImagePicker/MISImagePickerStyle.h"
#include "Media/ImagePicker/MISImagePickerThumbCell.h"
#include "Platform/DispatchQueue.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIView.h"
#include "Platform/ui/WeakAction.h"
#include "Shell/MISHUD.h"

using namespace platform::ui;

namespace {
// Cells are this far apart and from the view's sides and top.
constexpr double kThumbSpacing = 5;
// Room below the grid for the bottom bar.
constexpr double kThumbBottomInset = 49;
constexpr double kThumbBarHeight = 44;
// The cell's tag is its item index plus this.
constexpr int64_t kThumbCellTag = 1000;
// The grid scrolls to its newest picture once it has been laid out.
constexpr double kThumbScrollDelay = 0.01;
} // namespace

// Without an album the page is still made, with no title set and no assets taken over.
std::shared_ptr<MISImagePickerThumbController> MISImagePickerThumbController::initWithAlbum(
    const std::shared_ptr<MISImagePickerAlbum>& album) {
    auto page = platform::ui::create<MISImagePickerThumbController>();
    if (album) {
        page->setTitle(album->title);
        page->assets = album->assets;
    }
    return page;
}

const std::shared_ptr<UICollectionView>& MISImagePickerThumbController::collectionView() {
    if (!collectionView_) {
        auto layout = UICollectionViewFlowLayout::create();
        layout->itemSize = MISImagePickerThumbCell::sizeForCell();
        layout->minimumLineSpacing = kThumbSpacing;
        layout->minimumInteritemSpacing = kThumbSpacing;
        const CGRect b = view()->bounds();
        // On a 320 by 504 view the grid is 310 wide, just enough for four cells of 73.75 and three
        // gaps of 5. It is 450 high and ends at 455, which leaves one spacing above the 44-point
        // bar that starts at 460.
        collectionView_ = UICollectionView::initWithFrame(
            CGRect{{kThumbSpacing, kThumbSpacing},
                   {b.width() - 2 * kThumbSpacing, b.height() - kThumbSpacing - kThumbBottomInset}},
            layout);
        collectionView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        collectionView_->setBackgroundColor(UIColor::whiteColor());
        collectionView_->setAlwaysBounceVertical(true);
        collectionView_->registerClass<MISImagePickerThumbCell>(MISImagePickerThumbCell::reuseIdentifier());
        collectionView_->setDataSource(sharedAs<UICollectionViewDataSource>(this));
        collectionView_->setDelegate(sharedAs<UICollectionViewDelegateFlowLayout>(this));
    }
    return collectionView_;
}

const std::shared_ptr<MISImagePickerBottomBar>& MISImagePickerThumbController::footerView() {
    if (!footerView_) {
        const CGRect b = view()->bounds();
        footerView_ = MISImagePickerBottomBar::initWithFrame(
            CGRect{{0, b.height() - kThumbBarHeight}, {b.width(), kThumbBarHeight}});
        // The flexible top margin keeps the bar at the bottom edge when the view's height changes.
        footerView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        footerView_->setBackgroundColor(UIColor::rgb(249, 249, 249));
        auto self = std::static_pointer_cast<MISImagePickerThumbController>(shared_from_this());
        footerView_->confirmBlock = weakAction(self, &MISImagePickerThumbController::finishSelect);
        footerView_->previewBlock = weakAction(self, &MISImagePickerThumbController::previewSelectedPhotos);
    }
    return footerView_;
}

void MISImagePickerThumbController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The grid starts below the navigation bar, as the platform's inset adjustment of a
    // page's first scroll view would place it.
    setEdgesForExtendedLayout(UIRectEdgeNone);
    view()->setBackgroundColor(UIColor::whiteColor());
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithTitle(
        "取消", UIBarButtonItemStyle::Plain, weakAction(this, &MISImagePickerThumbController::cancel)));
    view()->addSubview(collectionView());
    view()->addSubview(footerView());
}

void MISImagePickerThumbController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Coming back from a preview also passes here, and checks made there have changed
    // selectedAssets.
    updateFooterView();
    updateContentView();
}

void MISImagePickerThumbController::updateFooterView() { footerView()->setCount(int64_t(selectedAssets->size())); }

// The view stays hidden from the reload until the delayed block has scrolled, so the jump to the
// last picture isn't seen. This happens at each appearance, so the grid is also at its end after a
// return from a preview.
void MISImagePickerThumbController::updateContentView() {
    view()->setHidden(true);
    collectionView()->reloadData();
    std::weak_ptr<MISImagePickerThumbController> weak =
        std::static_pointer_cast<MISImagePickerThumbController>(shared_from_this());
    platform::DispatchQueue::main()->after(kThumbScrollDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // With 30 assets the target is item 29; an empty album has no item to scroll to, yet the
        // view must still be unhidden below.
        if (!self->assets.empty())
            self->collectionView()->scrollToItemAtIndexPath(
                NSIndexPath::indexPathForItem(int64_t(self->assets.size()) - 1, 0), UICollectionViewScrollPositionBottom,
                false);
        self->view()->setHidden(false);
    });
}

int64_t MISImagePickerThumbController::numberOfItemsInSection(UICollectionView&, int64_t) {
    return int64_t(assets.size());
}

std::shared_ptr<UICollectionViewCell> MISImagePickerThumbController::cellForItemAtIndexPath(UICollectionView& cv,
                                                                                         const NSIndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<MISImagePickerThumbCell>(
        cv.dequeueReusableCellWithReuseIdentifier(MISImagePickerThumbCell::reuseIdentifier(), ip));
    // A cell for an index outside the list is returned without an asset, and a failed cast returns
    // null.
    if (!cell || ip.item() < 0 || ip.item() >= int64_t(assets.size())) return cell;
    const std::any& asset = assets[size_t(ip.item())];
    cell->setTag(ip.item() + kThumbCellTag);
    cell->updateCellWithObj(asset);
    // The mark is taken from selectedAssets each time, so it survives the reuse of cells while
    // scrolling.
    cell->setChecked(MISImagePickerAssets::contains(*selectedAssets, asset));
    std::weak_ptr<MISImagePickerThumbController> weak =
        std::static_pointer_cast<MISImagePickerThumbController>(shared_from_this());
    // Replaced each time the cell is handed out. The tag is turned back into an index, 1003 into
    // 3, and the weak pointer keeps the cells from holding on to the page that owns their grid.
    cell->checkedBlock = [weak](int64_t tag, bool checked) {
        if (auto self = weak.lock()) self->checkWithIndex(tag - kThumbCellTag, checked);
    };
    return cell;
}

void MISImagePickerThumbController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) {
    previewPhotosWithIndex(ip.item());
}

void MISImagePickerThumbController::checkWithIndex(int64_t index, bool checked) {
    if (index < 0 || index >= int64_t(assets.size())) return;
    // The cell's button has flipped itself by now, so a refusal needs the item reloaded;
    // cellForItemAtIndexPath then sets the mark from selectedAssets again.
    MISImagePickerAssets::check(
        *selectedAssets, assets[size_t(index)], checked, maxImageCount, seletedLimitBlock,
        // The refused item shows unchecked again.
        [this, index] { collectionView()->reloadItemsAtIndexPaths({NSIndexPath::indexPathForItem(index, 0)}); },
        [this] { showMaxAlertView(); });
    // Runs after a refusal too; the count comes from the list, not from the tap.
    updateFooterView();
}

// Opens the whole album at the tapped picture. The index fits because the preview gets the same
// assets in the same order, and selectedAssets is shared, so checks made there count here as well.
void MISImagePickerThumbController::previewPhotosWithIndex(int64_t index) {
    auto preview = MISImagePickerPreviewController::create();
    preview->assets = assets;
    preview->selectedAssets = selectedAssets;
    preview->maxImageCount = maxImageCount;
    preview->currentIndex = index;
    preview->seletedLimitBlock = seletedLimitBlock;
    preview->selectedFinishBlock = weakAction(this, &MISImagePickerThumbController::finishSelect);
    if (auto nav = navigationController()) nav->pushViewController(preview, true);
}

void MISImagePickerThumbController::previewSelectedPhotos() {
    auto preview = MISImagePickerPreviewController::create();
    // The pages are a copy of the choice as it is now, while the next line shares the live list.
    // Unchecking a picture in the preview therefore shortens the list but leaves its page in
    // place. currentIndex stays 0, the first chosen picture.
    preview->assets = *selectedAssets;
    preview->selectedAssets = selectedAssets;
    preview->maxImageCount = maxImageCount;
    preview->selectedFinishBlock = weakAction(this, &MISImagePickerThumbController::finishSelect);
    if (auto nav = navigationController()) nav->pushViewController(preview, true);
}

// With no selectedFinishBlock there is nobody to scale pictures for, so the picker just closes.
// Otherwise the wait indicator stays up until the scaled pictures arrive, and it is taken down
// before the page is dismissed.
void MISImagePickerThumbController::finishSelect() {
    if (!selectedFinishBlock) {
        dismissViewControllerAnimated(true);
        return;
    }
    MISHUD::showWait(*this);
    std::weak_ptr<MISImagePickerThumbController> weak =
        std::static_pointer_cast<MISImagePickerThumbController>(shared_from_this());
    // The page is held weakly while the scaling runs; if it is gone by the time the pictures come,
    // they are dropped.
    MISImagePickerManager::defaultManager()->scaleImagesForAssets(
        *selectedAssets, scaleAspectFitSize, scale, [weak](std::vector<Image> images) {
            auto self = weak.lock();
            if (!self) return;
            MISHUD::hideWait(*self);
            // Here the capture is strong on purpose: the page has to outlive its own dismissal
            // until the block has run. The block is tested again because it may have been cleared
            // in the meantime.
            self->dismissViewControllerAnimated(true, [self, images = std::move(images)] {
                if (self->selectedFinishBlock) self->selectedFinishBlock(images);
            });
        });
}

void MISImagePickerThumbController::showMaxAlertView() { MISImagePickerStyle::showMaxSeleteAlertWithCount(maxImageCount); }

// Closes the picker without running selectedFinishBlock, so the caller gets no pictures.
void MISImagePickerThumbController::cancel() { dismissViewControllerAnimated(true); }
