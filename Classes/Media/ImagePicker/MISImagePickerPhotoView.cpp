/*
 * Shows one picture of the image picker as a page that can be zoomed and scrolled. A picture
 * arrives directly or through the manager's fetch, goes into the image view, and showImage() then
 * works out the zoom limits and the frame from the page's current bounds, which must be set by
 * then. A counter raised at each change of content tells late answers from current ones. Touches
 * on the page itself become a delayed single tap or an immediate double tap, and zooming is handed
 * to MISZoomPage.
 */
#include "Media/ImagePicker/MISImagePickerPhotoView.h"

#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Media/MISZoomPage.h"
#include "Platform/ui/DelayedPerform.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UITouch.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
constexpr double kPhotoViewMaximumZoom = 1.5;
// Pictures that fit the page whole start a little smaller than it.
constexpr double kPhotoViewSmallPictureZoom = 0.8;
// How long a single tap waits for a second one.
constexpr double kPhotoViewSingleTapDelay = 0.2;
} // namespace

std::shared_ptr<MISImagePickerPhotoView> MISImagePickerPhotoView::create() {
    return platform::ui::create<MISImagePickerPhotoView>();
}

std::shared_ptr<MISImagePickerPhotoView> MISImagePickerPhotoView::initWithFrame(const CGRect& frame) {
    auto page = create();
    page->setFrame(frame);
    return page;
}

void MISImagePickerPhotoView::initialize() {
    UIScrollView::initialize();
    // The page is its own delegate; that is how viewForZoomingInScrollView and scrollViewDidZoom
    // below get called.
    setDelegate(sharedAs<UIScrollViewDelegate>(this));
    MISZoomPage::setUpPage(*this, imageView());
}

const std::shared_ptr<UIImageView>& MISImagePickerPhotoView::imageView() {
    if (!imageView_) imageView_ = UIImageView::create();
    return imageView_;
}

void MISImagePickerPhotoView::setAsset(const std::any& asset) {
    // Marks this request. If asset A got 4 and asset B then got 5, a late answer for A finds 4
    // against 5 and is dropped. The number stays the same between two answers for one asset, so
    // the better picture still replaces the quick one, even when the first comes before the fetch
    // returns.
    const uint64_t shown = ++shown_;
    std::weak_ptr<MISImagePickerPhotoView> weak = std::static_pointer_cast<MISImagePickerPhotoView>(shared_from_this());
    MISImagePickerManager::defaultManager()->fetchImageForAsset(asset, [weak, shown](const MISImagePickerManager::Image& image) {
        auto self = weak.lock();
        if (!self || self->shown_ != shown) return;
        self->imageView()->setImage(image);
        self->showImage();
    });
}

void MISImagePickerPhotoView::setImage(const std::shared_ptr<UIImage>& image) {
    // Outdates a fetch still running, so its answer cannot replace this picture.
    ++shown_;
    imageView()->setImage(image);
    showImage();
}

void MISImagePickerPhotoView::prepareForReuse() {
    ++shown_;
    imageView()->setImage(nullptr);
}

void MISImagePickerPhotoView::showImage() {
    const auto& image = imageView()->image();
    if (!image) return;
    const CGSize picture = image->size();
    const double w = picture.width, h = picture.height;
    if (w == 0 || h == 0) return;
    const CGSize page = bounds().size;
    setMaximumZoomScale(kPhotoViewMaximumZoom);
    double minimum = std::min(page.width / w, page.height / h);
    // A picture no larger than the page would get a minimum of 1 or more. On a 320 by 480 page,
    // 640 by 640 keeps min(0.5, 0.75) = 0.5, while 200 by 200 gives 1.6 and takes 0.8 instead.
    if (!(minimum < 1)) minimum = kPhotoViewSmallPictureZoom;
    setMinimumZoomScale(minimum);
    // Set after both limits, as a scroll view keeps its zoom scale within them.
    setZoomScale(minimum);
    const double height = page.width * h / w;
    setContentSize(CGSize{0, height});
    double y = std::floor((page.height - height) / 2);
    // For upright or square pictures lower than the page the top gap shrinks with the zoom: 200 by
    // 200 on a 320 by 480 page gets height 320, a gap of 80, then 64 at 0.8.
    if (w <= h && h < page.height) y *= minimum;
    imageView()->setFrame(CGRect{{0, y}, {page.width, height}});
}

std::shared_ptr<UIView> MISImagePickerPhotoView::viewForZoomingInScrollView(UIScrollView&) { return imageView(); }

void MISImagePickerPhotoView::scrollViewDidZoom(UIScrollView&) { MISZoomPage::centreZoomedView(*this, *imageView()); }

void MISImagePickerPhotoView::touchesBegan(const std::vector<UITouch>& touches) {
    if (touches.empty() || touches.front().view.lock().get() != this) return UIScrollView::touchesBegan(touches);
    const UITouch& touch = touches.front();
    if (touch.tapCount != 2) return;
    // Drops the single tap still waiting from the first touch, so tapBlock does not run as well.
    // The cast gives the UIView address under which touchesEnded scheduled it.
    DelayedPerform::cancelPerforms(static_cast<const UIView*>(this));
    handleDoubleTap(touch.locationInView(this));
}

void MISImagePickerPhotoView::touchesEnded(const std::vector<UITouch>& touches) {
    if (touches.empty() || touches.front().view.lock().get() != this) return UIScrollView::touchesEnded(touches);
    // The end of a second tap has count 2 and is ignored here, having been handled when it began.
    // A second tap that begins after the delay comes too late to cancel: tapBlock has then run
    // already.
    if (touches.front().tapCount != 1) return;
    std::weak_ptr<MISImagePickerPhotoView> weak = std::static_pointer_cast<MISImagePickerPhotoView>(shared_from_this());
    DelayedPerform::performAfter(std::weak_ptr<UIView>(weak.lock()), kPhotoViewSingleTapDelay, [weak] {
        auto self = weak.lock();
        if (self && self->tapBlock) self->tapBlock();
    });
}

void MISImagePickerPhotoView::handleDoubleTap(CGPoint point) { MISZoomPage::toggleZoomAt(*this, point); }
