/*
 * Shows one picture in a page that can be given another photo later, and plays the passage from
 * thumbnail to full size and back. setPhoto starts the load, adjustFrame fits what the image view
 * holds and grows a photo's first showing out of its thumbnail, and the end of that growth calls
 * loadFullImage. The photo object holds the loaded image and the first-show flag, so both outlast
 * the page's use of it. Delayed work and callbacks hold the page weakly, and a finished load
 * counts only if the page still has the photo it was started for.
 */
#include "Media/PhotoBrowser/MISPhotoView.h"

#include "Core/Utils.h"
#include "Media/PhotoBrowser/MISPhoto.h"
#include "Shell/UIActionSheet+Block.h"

#include "Platform/ui/Create.h"
#include "Media/MISZoomPage.h"
#include "Platform/ui/DelayedPerform.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/SavedPhotosAlbum.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILongPressGestureRecognizer.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITouch.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
constexpr double kPhotoPageMaximumZoom = 2.0;
// How long a single tap waits for a second one before it closes the browser.
constexpr double kPhotoPageSingleTapDelay = 0.2;
// Also the wait before handleSingleTap swaps in the thumbnail's look, so it has to stay below the
// shrink duration: 0.25 of 0.3 seconds leaves the last 0.05 for the swapped picture.
constexpr double kPhotoPageGrowDuration = 0.25;
constexpr double kPhotoPageShrinkDuration = 0.3;
constexpr unsigned kPhotoPageLoadOptions = ImageLoaderRetryFailed | ImageLoaderLowPriority;

// The thumbnail's rectangle in window coordinates; zero without a thumbnail.
CGRect photoPageThumbRect(const std::shared_ptr<MISPhoto>& photo) {
    if (!photo || !photo->fromImageView) return CGRect{};
    const auto& thumb = photo->fromImageView;
    return thumb->convertRectToView(thumb->bounds(), nullptr);
}

std::shared_ptr<UIImage> photoPagePlaceholder(const std::shared_ptr<MISPhoto>& photo) {
    return photo && photo->fromImageView ? photo->fromImageView->image() : nullptr;
}
} // namespace

std::shared_ptr<MISPhotoView> MISPhotoView::create() { return platform::ui::create<MISPhotoView>(); }

std::shared_ptr<MISPhotoView> MISPhotoView::initWithFrame(const CGRect& frame) {
    auto page = create();
    page->setFrame(frame);
    return page;
}

void MISPhotoView::initialize() {
    UIScrollView::initialize();
    setDelegate(sharedAs<UIScrollViewDelegate>(this));
    MISZoomPage::setUpPage(*this, imageView());
    addGestureRecognizer(UILongPressGestureRecognizer::initWithTarget(weakAction(this, &MISPhotoView::longPress)));
}

// Tests the field instead of calling imageView(), which would create a view during destruction.
MISPhotoView::~MISPhotoView() {
    if (imageView_) ImageLoader::cancelImageLoad(imageView_);
}

// Works only while a shared_ptr owns the page, so neither a constructor nor the destructor may
// call it.
std::shared_ptr<MISPhotoView> MISPhotoView::self() { return std::static_pointer_cast<MISPhotoView>(shared_from_this()); }

const std::shared_ptr<UIImageView>& MISPhotoView::imageView() {
    if (!imageView_) imageView_ = UIImageView::create();
    return imageView_;
}

// Creates the ring on demand, so code that only takes down a ring already made tests hud_ and does
// not call this.
const std::shared_ptr<ProgressOverlay>& MISPhotoView::hud() {
    if (!hud_) {
        hud_ = ProgressOverlay::initWithView(self());
        hud_->setMode(ProgressOverlayMode::AnnularDeterminate);
    }
    return hud_;
}

void MISPhotoView::cancelLoad() {
    ImageLoader::cancelImageLoad(imageView());
    // The ring belongs to that load: left up, it would cover whatever picture the page
    // shows next, for good. The next load puts it back.
    if (hud_) {
        // Hidden without animation because the ring leaves its superview straight after. The
        // progress returns to 0 so that the next load does not open with the old share.
        hud_->hide(false);
        hud_->setProgress(0);
        hud_->removeFromSuperview();
    }
}

// ---- Showing a picture --------------------------------------------------------------------------------

void MISPhotoView::setPhoto(const std::shared_ptr<MISPhoto>& photo) {
    // A null photo only drops the reference: the image view keeps its picture, and the result of a
    // load still running is ignored because its photo no longer matches.
    photo_ = photo;
    if (!photo_) return;
    // A page taken from the reserve forgets its old picture.
    imageView()->setImage(nullptr);
    // A first showing without a full image loads without the ring; loadFullImage, which has it,
    // follows when the growth has ended.
    if (photo_->isFirstShow && !photo_->image) {
        std::weak_ptr<MISPhotoView> weak = self();
        std::weak_ptr<MISPhoto> shown = photo_;
        ImageLoader::setImageWithURL(imageView(), photo_->imageURL, photoPagePlaceholder(photo_),
                                     [weak, shown](const std::shared_ptr<UIImage>& image, const std::string&) {
                                         auto page = weak.lock();
                                         auto picture = shown.lock();
                                         // The page may have received another photo while the load
                                         // ran. Without this test the old picture would be fitted
                                         // under the new photo.
                                         if (!page || !picture || page->photo_ != picture) return;
                                         // A null image leaves the photo without its full picture,
                                         // so a later loadFullImage loads again instead of taking
                                         // its short way.
                                         picture->image = image;
                                         page->adjustFrame();
                                     });
    } else {
        loadFullImage();
    }
    adjustFrame();
}

void MISPhotoView::loadFullImage() {
    if (!photo_) return;
    // The short way needs no load and no ring. It does not fit the picture: setPhoto calls
    // adjustFrame afterwards, and at the end of the growth the frame is already in place.
    if (photo_->image) {
        setScrollEnabled(true);
        imageView()->setImage(photo_->image);
        return;
    }
    setScrollEnabled(false);
    std::weak_ptr<MISPhotoView> weak = self();
    std::weak_ptr<MISPhoto> shown = photo_;
    ImageLoader::setImageWithURL(
        imageView(), photo_->imageURL, photoPagePlaceholder(photo_), kPhotoPageLoadOptions,
        [weak](int64_t received, int64_t expected) {
            auto page = weak.lock();
            if (!page) return;
            if (received == 0) {
                page->addSubview(page->hud());
                page->hud()->show(true);
            }
            // Skipped unless the expected total is positive, which keeps the division defined: 256
            // of 1024 bytes sets 0.25.
            if (expected > 0) page->hud()->setProgress(static_cast<double>(received) / static_cast<double>(expected));
        },
        [weak, shown](const std::shared_ptr<UIImage>& image, const std::string&) {
            auto page = weak.lock();
            auto picture = shown.lock();
            if (!page || !picture || page->photo_ != picture) return;
            if (image) {
                page->setScrollEnabled(true);
                picture->image = image;
                if (page->hud_) page->hud_->hide(true);
                // Fitted again because the full picture can have other proportions than the
                // thumbnail that stood in for it.
                page->adjustFrame();
            } else {
                // The placeholder stays, and so does the zoom that a failure leaves off.
                if (page->hud_) page->hud_->hide(false);
                page->showNote("HUD_error", "加载图片失败");
            }
        });
}

// Takes the size from the image now in the image view, placeholder or full, so it has to run again
// whenever that image changes. On a page of 320 by 480, a picture of 640 by 320 gets the scale
// 0.5, a fitted height of 320 * 320 / 640 = 160 and y = (480 - 160) / 2 = 160.
void MISPhotoView::adjustFrame() {
    const auto& image = imageView()->image();
    if (!image) return;
    const CGSize page = bounds().size;
    const CGSize picture = image->size();
    const double w = picture.width, h = picture.height;
    // Written as negated comparisons so that NaN is turned away as well as zero; both sizes are
    // divisors below.
    if (!(w > 0) || !(h > 0)) return;
    // The 1.0 keeps a picture smaller than the page from getting a scale above its own size. The
    // result is both the resting scale and the minimum.
    const double s = std::min({page.width / w, page.height / h, 1.0});
    setMaximumZoomScale(kPhotoPageMaximumZoom);
    setMinimumZoomScale(s);
    setZoomScale(s);
    const double fitted = page.width * h / w;
    setContentSize(CGSize{0, fitted});
    double y = std::floor(static_cast<float>((page.height - fitted) / 2));
    // Moves up a portrait or square picture that is lower than the page but wider than it. On 320
    // by 480, a picture of 400 by 440 has s = 0.8 and a fitted height of 352, so y goes from 64 to
    // 51.2. With s = 1 nothing changes.
    if (w <= h && h < page.height) y *= s;
    const CGRect target{{0, y}, {page.width, fitted}};
    if (!photo_ || !photo_->isFirstShow) {
        imageView()->setFrame(target);
        return;
    }
    // Cleared before the animation starts, so that a load finishing during the growth places the
    // picture directly and does not send it back to the thumbnail.
    photo_->isFirstShow = false;
    if (photo_->fromImageView) imageView()->setFrame(photoPageThumbRect(photo_));
    std::weak_ptr<MISPhotoView> weak = self();
    UIView::animateWithDuration(
        kPhotoPageGrowDuration, [weak, target] { if (auto p = weak.lock()) p->imageView()->setFrame(target); },
        [weak](bool) {
            if (auto p = weak.lock()) p->loadFullImage();
        });
}

// ---- Zoom ------------------------------------------------------------------------------------------------

std::shared_ptr<UIView> MISPhotoView::viewForZoomingInScrollView(UIScrollView&) { return imageView(); }

void MISPhotoView::scrollViewDidZoom(UIScrollView&) { MISZoomPage::centreZoomedView(*this, *imageView()); }

// ---- Taps --------------------------------------------------------------------------------------------------

void MISPhotoView::touchesBegan(const std::vector<UITouch>& touches) {
    // Touches that began on another view keep the scroll view's own handling; those on the page
    // itself are handled here and not passed on.
    if (touches.empty() || touches.front().view.lock().get() != this) return UIScrollView::touchesBegan(touches);
    const UITouch& touch = touches.front();
    if (touch.tapCount != 2) return;
    // The first tap of the pair has already scheduled the single tap's action; left pending, it
    // would close the browser during the zoom. The cast names the page by its UIView base, the
    // type it was scheduled under.
    DelayedPerform::cancelPerforms(static_cast<const UIView*>(this));
    handleDoubleTap(touch.locationInView(this));
}

void MISPhotoView::touchesEnded(const std::vector<UITouch>& touches) {
    if (touches.empty() || touches.front().view.lock().get() != this) return UIScrollView::touchesEnded(touches);
    // The second tap of a pair ends with a count of 2 and stops here, so a double tap schedules no
    // closing.
    if (touches.front().tapCount != 1) return;
    std::weak_ptr<MISPhotoView> weak = self();
    DelayedPerform::performAfter(std::weak_ptr<UIView>(weak.lock()), kPhotoPageSingleTapDelay, [weak] {
        if (auto page = weak.lock()) page->handleSingleTap();
    });
}

void MISPhotoView::handleDoubleTap(CGPoint point) { MISZoomPage::toggleZoomAt(*this, point); }

void MISPhotoView::handleSingleTap() {
    // The target below is in window coordinates but is used as a frame inside this scroll view, so
    // a remaining scroll offset would make the picture miss its thumbnail.
    setContentOffset(CGPoint{0, 0});
    if (auto d = photoViewDelegate()) d->photoViewWillEndZoom(*this);
    std::weak_ptr<MISPhotoView> weak = self();
    const auto thumb = photo_ ? photo_->fromImageView : nullptr;
    if (thumb && thumb->clipsToBounds()) {
        // The picture lands as the cropped thumbnail looks.
        std::weak_ptr<UIImageView> weakThumb = thumb;
        // Runs beside the shrink animation started below. The snapshot already has the thumbnail's
        // cropped shape, so stretching it to the frame does not distort it.
        DelayedPerform::performAfter(std::weak_ptr<UIView>(self()), kPhotoPageGrowDuration, [weak, weakThumb] {
            auto page = weak.lock();
            auto from = weakThumb.lock();
            if (!page || !from) return;
            if (auto shot = Renderer::view(*from, UIScreen::mainScreen()->scale())) {
                page->imageView()->setImage(shot);
                page->imageView()->setContentMode(UIViewContentMode::ScaleToFill);
            }
        });
    }
    // Without a thumbnail this is the zero rectangle, and the picture shrinks to nothing in the
    // top left corner.
    const CGRect target = photoPageThumbRect(photo_);
    UIView::animateWithDuration(
        kPhotoPageShrinkDuration, [weak, target] { if (auto p = weak.lock()) p->imageView()->setFrame(target); },
        [weak](bool) {
            auto page = weak.lock();
            if (!page) return;
            if (auto d = page->photoViewDelegate()) d->photoViewDidEndZoom(*page);
        });
}

// ---- Saving ---------------------------------------------------------------------------------------------------

void MISPhotoView::longPress(UIGestureRecognizer& recognizer) {
    // A long press reports several states as it goes on; reacting to the first alone gives one
    // sheet for each press.
    if (recognizer.state() != UIGestureRecognizerState::Began) return;
    // Only the full picture is worth saving: the thumbnail shown while it loads is not.
    if (!photo_ || !photo_->image) return;
    auto sheet = Utils::sheetWithTitle("", nullptr, "取消", std::nullopt, {"保存图片"});
    std::weak_ptr<MISPhotoView> weak = self();
    Block::showInView(sheet, self(), [weak](int64_t index) {
        if (index != 0) return;
        if (auto page = weak.lock()) page->saveImage();
    });
}

void MISPhotoView::saveImage() {
    // Tested again because the sheet is answered later, when the page may hold another photo or
    // none.
    if (!photo_ || !photo_->image) return;
    std::weak_ptr<MISPhotoView> weak = self();
    UIImageWriteToSavedPhotosAlbum(photo_->image, [weak](const std::optional<std::string>& error) {
        auto page = weak.lock();
        if (!page) return;
        if (error) page->showNote("HUD_error", "保存失败");
        else page->showNote("HUD_success", "已保存到系统相册");
    });
}

void MISPhotoView::showNote(const std::string& imageName, const std::string& text) {
    auto note = Utils::overlayInView(self(), text, false);
    note->setCustomView(UIImageView::initWithImage(UIImage::imageNamed(imageName)));
    note->setMode(ProgressOverlayMode::CustomView);
    // Hiding is asked for right after showing; the minimum time is what keeps the note readable
    // for a second.
    note->setMinShowTime(1);
    addSubview(note);
    note->show(true);
    note->hide(true);
}
