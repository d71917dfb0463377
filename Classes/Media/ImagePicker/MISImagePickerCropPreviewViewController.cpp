/*
 * Shows a photo under an adjustable rectangle and, on confirm, cuts that part out of the stored
 * bitmap. loadImage fits the photo, derives imageScale and then places the rectangle, the veil's
 * hole, the dots and the hit areas; a rotation runs it again. During a drag, draggingTag_ and
 * startPoint hold the gesture's state, and the geometry functions return limited positions that
 * are written back to the views. finishCrop reads the selection from cropView's frame, then crops,
 * turns and scales in that order. The views are made on first use, sized from the page's bounds at
 * that moment.
 */
#include "Media/ImagePicker/MISImagePickerCropPreviewViewController.h"

#include "Media/ImagePicker/MISImagePickerCropGeometry.h"
#include "Platform/ui/CAShapeLayer.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBezierPath.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIGestureRecognizer.h"
#include "Platform/ui/UIGraphicsImageContext.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIPanGestureRecognizer.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <cmath>
#include <numbers>
#include <string>

using namespace platform::ui;
namespace geometry = MISImagePickerCropGeometry;

namespace {
// The hit areas in the order they lie, bottom to top: the corners above the edges.
constexpr int64_t kCropAreaOrder[8] = {geometry::Left,    geometry::Right,    geometry::Bottom,     geometry::Top,
                                       geometry::TopLeft, geometry::TopRight, geometry::BottomLeft, geometry::BottomRight};
// Equal to the shortest side the geometry allows between dot centres, so two dots at that distance
// touch without overlapping.
constexpr double kCropDotSize = 15;
// contentView subtracts a literal 130 from the page height: 25 above, 25 below and these 80. A
// change here must be carried over there and to the button and label frames in footerView.
constexpr double kCropBarHeight = 80;

// Edges a hair from a whole pixel are on it: the rectangle went through two scalings.
double cropSnapToPixel(double v) {
    // Removes only rounding noise: 749.9999999 becomes 750, while 749.6 is a real position and
    // stays.
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-6 ? r : v;
}

// Needs two pictures in the bundle, the named one and the same name ending in HL for the pressed
// state.
std::shared_ptr<UIButton> cropBarButton(const CGRect& frame, const std::string& picture) {
    auto button = UIButton::initWithFrame(frame);
    button->setImage(UIImage::imageNamed("MISImagePicker.bundle/" + picture), UIControlStateNormal);
    button->setImage(UIImage::imageNamed("MISImagePicker.bundle/" + picture + "HL"), UIControlStateHighlighted);
    return button;
}

std::shared_ptr<UILabel> cropBarLabel(const CGRect& frame, const std::string& text) {
    auto label = UILabel::initWithFrame(frame);
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setTextColor(UIColor::whiteColor());
    label->setText(text);
    return label;
}
} // namespace

// The page has to be owned by a shared_ptr, because its views and finishCrop call
// shared_from_this().
std::shared_ptr<MISImagePickerCropPreviewViewController> MISImagePickerCropPreviewViewController::create() {
    return platform::ui::create<MISImagePickerCropPreviewViewController>();
}

// ---- Views, made on first use ---------------------------------------------------------

const std::shared_ptr<UIView>& MISImagePickerCropPreviewViewController::contentView() {
    if (!contentView_) {
        const double w = view()->bounds().width(), h = view()->bounds().height();
        // On a 375 by 667 page this is 325 by 537 and ends at 562, 25 points above the bar, which
        // starts at 587.
        contentView_ = UIView::initWithFrame(CGRect{{25, 25}, {w - 50, h - 130}});
    }
    return contentView_;
}

const std::shared_ptr<UIImageView>& MISImagePickerCropPreviewViewController::imageView() {
    if (!imageView_) imageView_ = UIImageView::initWithFrame(contentView()->bounds());
    return imageView_;
}

const std::shared_ptr<UIView>& MISImagePickerCropPreviewViewController::cropView() {
    if (!cropView_) {
        cropView_ = UIView::create();
        cropView_->setTag(geometry::CropRect);
        cropView_->setBackgroundColor(UIColor::clearColor());
        cropView_->layer().borderColor = UIColor::whiteColor();
        cropView_->layer().borderWidth = 0.5;
        // The page owns the view and the view its recognizer, so the target goes through
        // weakAction; a strong one would close a cycle and keep the page alive.
        auto self = std::static_pointer_cast<MISImagePickerCropPreviewViewController>(shared_from_this());
        cropView_->addGestureRecognizer(
            UIPanGestureRecognizer::initWithTarget(weakAction(self, &MISImagePickerCropPreviewViewController::moveWithRecognizer)));
    }
    return cropView_;
}

const std::shared_ptr<UIView>& MISImagePickerCropPreviewViewController::cropMaskView() {
    if (!cropMaskView_) {
        // Fills the content view exactly, so the two share coordinates and resetCropMask can use
        // cropView's frame without converting it.
        cropMaskView_ = UIView::initWithFrame(contentView()->bounds());
        cropMaskView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.65));
        // The veil lies above cropView and would otherwise take the touches meant for moving the
        // rectangle.
        cropMaskView_->setUserInteractionEnabled(false);
    }
    return cropMaskView_;
}

const std::shared_ptr<UIView>& MISImagePickerCropPreviewViewController::point1() { return touchPointInternal(0); }
const std::shared_ptr<UIView>& MISImagePickerCropPreviewViewController::point2() { return touchPointInternal(1); }
const std::shared_ptr<UIView>& MISImagePickerCropPreviewViewController::point3() { return touchPointInternal(2); }
const std::shared_ptr<UIView>& MISImagePickerCropPreviewViewController::point4() { return touchPointInternal(3); }

// The index must be 0 to 3 and is not checked. The dots have no recognizer of their own; the hit
// areas above them take the touches.
const std::shared_ptr<UIView>& MISImagePickerCropPreviewViewController::touchPointInternal(size_t index) {
    auto& dot = points_[index];
    if (!dot) {
        dot = UIView::initWithFrame(CGRect{{0, 0}, {kCropDotSize, kCropDotSize}});
        dot->setBackgroundColor(UIColor::whiteColor());
        dot->layer().cornerRadius = kCropDotSize / 2;
        dot->layer().borderColor = UIColor::blackColor();
        dot->layer().borderWidth = 0.5;
        dot->setClipsToBounds(true);
    }
    return dot;
}

std::shared_ptr<UIView> MISImagePickerCropPreviewViewController::touchArea(int64_t tag) {
    // Tags 1001 to 1008 map to slots 0 to 7 of touchAreas_. The check also keeps cropView's tag
    // 1000 from giving an index below zero.
    if (tag < geometry::Left || tag > geometry::BottomRight) return nullptr;
    auto& area = touchAreas_[size_t(tag - geometry::Left)];
    if (!area) {
        area = UIView::create();
        area->setTag(tag);
        auto self = std::static_pointer_cast<MISImagePickerCropPreviewViewController>(shared_from_this());
        area->addGestureRecognizer(
            UIPanGestureRecognizer::initWithTarget(weakAction(self, &MISImagePickerCropPreviewViewController::moveWithRecognizer)));
    }
    return area;
}

const std::shared_ptr<UIView>& MISImagePickerCropPreviewViewController::footerView() {
    if (!footerView_) {
        const double w = view()->bounds().width(), h = view()->bounds().height();
        // Laid out 80 wide and W high, then turned a quarter turn clockwise: on screen a
        // bar across the bottom.
        footerView_ = UIView::initWithFrame(CGRect{{0, 0}, {kCropBarHeight, w}});
        footerView_->setBackgroundColor(UIColor::blackColor());
        // The centre is the point the turn leaves in place, so it is set for the bar as seen: 80
        // high, ending at the page's bottom.
        footerView_->setCenter(CGPoint{w / 2, h - kCropBarHeight / 2});
        footerView_->setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
        auto self = std::static_pointer_cast<MISImagePickerCropPreviewViewController>(shared_from_this());

        // Through the turn, a point (x, y) in the bar shows at w - y across and x below the bar's
        // top. On a page 375 wide this button, with y from 40 to 80, shows from 295 to 335 near
        // the right edge; retake, with y from 275 to 315, shows from 60 to 100.
        auto rotate = cropBarButton(CGRect{{20, 40}, {40, 40}}, "MISImagePickerRotate");
        rotate->addTarget(weakAction(self, &MISImagePickerCropPreviewViewController::rotateImage), UIControlEventTouchUpInside);
        auto retake = cropBarButton(CGRect{{20, w - 100}, {40, 40}}, "MISImagePickerRetack");
        retake->addTarget(weakAction(self, &MISImagePickerCropPreviewViewController::retake), UIControlEventTouchUpInside);
        auto confirm = cropBarButton(CGRect{{0, (w - 80) / 2}, {80, 80}}, "MISImagePickerCropFinish");
        confirm->addTarget(weakAction(self, &MISImagePickerCropPreviewViewController::finishCrop), UIControlEventTouchUpInside);

        footerView_->addSubview(rotate);
        footerView_->addSubview(cropBarLabel(CGRect{{0, 80}, {80, 20}}, "旋转"));
        footerView_->addSubview(retake);
        footerView_->addSubview(cropBarLabel(CGRect{{0, w - 60}, {80, 20}}, "重拍"));
        footerView_->addSubview(confirm);
    }
    return footerView_;
}

// ---- Page -------------------------------------------------------------------------------

void MISImagePickerCropPreviewViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::blackColor());
    const auto& content = contentView();
    // The order of adding is the stacking order: photo, rectangle, veil, dots, hit areas. The hit
    // areas come last so that a touch on a dot or near an edge reaches a handle before the
    // rectangle.
    content->addSubview(imageView());
    content->addSubview(cropView());
    content->addSubview(cropMaskView());
    for (size_t i = 0; i < 4; ++i) content->addSubview(touchPointInternal(i));
    for (int64_t tag : kCropAreaOrder) content->addSubview(touchArea(tag));
    view()->addSubview(content);
    view()->addSubview(footerView());
    loadImage();
}

void MISImagePickerCropPreviewViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The status bar belongs to the whole application, so viewWillDisappear has to show it again.
    UIApplication::sharedApplication()->setStatusBarHidden(true);
}

void MISImagePickerCropPreviewViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UIApplication::sharedApplication()->setStatusBarHidden(false);
}

// ---- Showing the photo ------------------------------------------------------------------

void MISImagePickerCropPreviewViewController::loadImage() {
    imageView()->setImage(image);
    const auto frame = image ? geometry::imageViewFrame(contentView()->bounds().size, image->size()) : std::nullopt;
    // The camera page opens no page for a picture without pixels; nothing to fit here.
    if (!frame) return;
    imageView()->setFrame(*frame);
    // A photo 3000 points wide shown 300 wide gives 10. cropAreaInImage relies on this value, so
    // it must be renewed whenever the photo's frame changes.
    imageScale = image->size().width / frame->width();
    // The rectangle goes first, since the mask, the dots and the hit areas are all computed from
    // its frame.
    resizeCropView();
    resetCropMask();
    resetPointViews();
    resetTouchArea();
}

void MISImagePickerCropPreviewViewController::resizeCropView() {
    if (image) cropView()->setFrame(geometry::startCropRect(imageView()->frame(), image->size()));
}

void MISImagePickerCropPreviewViewController::resetCropMask() {
    if (!maskLayer_) {
        maskLayer_ = CAShapeLayer::layer();
        // A point inside the rectangle lies within both outlines, an even number, and is left
        // unfilled. A mask layer shows its view only where it is filled, so the veil disappears
        // there.
        maskLayer_->fillRule = kCAFillRuleEvenOdd;
        cropMaskView()->layer().mask = maskLayer_;
    }
    // The veil's bounds and the rectangle traced the other way round: the rectangle stays clear.
    auto path = UIBezierPath::bezierPathWithRect(cropMaskView()->bounds());
    path->appendPath(*UIBezierPath::bezierPathWithRect(cropView()->frame())->bezierPathByReversingPath());
    maskLayer_->path = path;
}

void MISImagePickerCropPreviewViewController::resetPointViews() {
    const auto corners = geometry::pointsOfRect(cropView()->frame());
    point1()->setCenter(corners.p1);
    point2()->setCenter(corners.p2);
    point3()->setCenter(corners.p3);
    point4()->setCenter(corners.p4);
}

void MISImagePickerCropPreviewViewController::resetTouchArea() {
    const CGRect rect = cropView()->frame();
    for (int64_t tag = geometry::Left; tag <= geometry::BottomRight; ++tag)
        if (auto frame = geometry::touchAreaFrame(static_cast<geometry::Handle>(tag), rect)) touchArea(tag)->setFrame(*frame);
}

// ---- Dragging ---------------------------------------------------------------------------

void MISImagePickerCropPreviewViewController::moveWithRecognizer(UIGestureRecognizer& recognizer) {
    auto dragged = recognizer.view();
    if (!dragged) return;
    const int64_t tag = dragged->tag();
    switch (recognizer.state()) {
    case UIGestureRecognizerState::Began:
        // A second finger on another handle waits for the first drag to end.
        if (draggingTag_ != 0) return;
        // From here until the end only events with this tag count. Another handle's Changed and
        // Ended events fail the comparison below and cannot move or finish this drag.
        draggingTag_ = tag;
        startPoint = recognizer.locationInView(contentView().get());
        resetTouchArea();
        disableOtherTouchViewFromView(dragged.get());
        break;
    case UIGestureRecognizerState::Changed:
        if (tag == draggingTag_) recognizerStateChanged(recognizer);
        break;
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled:
        if (tag != draggingTag_) return;
        draggingTag_ = 0;
        resetTouchArea();
        enableAllTouchViews();
        break;
    case UIGestureRecognizerState::Failed:
        // A recognizer may fail without having begun, so this is also let through when no drag is
        // running, but never during another view's drag.
        if (tag != draggingTag_ && draggingTag_ != 0) return;
        draggingTag_ = 0;
        enableAllTouchViews();
        break;
    default: break;
    }
}

void MISImagePickerCropPreviewViewController::recognizerStateChanged(UIGestureRecognizer& recognizer) {
    auto dragged = recognizer.view();
    if (!dragged) return;
    // Measured in the content view, which stays still; the dragged view itself moves with every
    // step.
    const CGPoint t = recognizer.locationInView(contentView().get());
    const CGPoint delta{t.x - startPoint.x, t.y - startPoint.y};
    const CGRect imageFrame = imageView()->frame();
    const int64_t tag = dragged->tag();
    if (tag == geometry::CropRect) {
        cropView()->setFrame(geometry::moveCropRect(cropView()->frame(), delta, imageFrame));
        // Each step counts from the previous touch, not from the start of the drag. If the finger
        // overshoots the photo's edge by 30 points and comes back 10, the rectangle moves back 10
        // at once.
        startPoint = t;
        // The hit areas are not moved here; they are disabled during the drag and
        // moveWithRecognizer places them again when it ends.
        resetPointViews();
        resetCropMask();
        return;
    }
    if (tag < geometry::Left || tag > geometry::BottomRight) return;
    // The dots are the input for a handle drag and the rectangle follows them, the reverse of
    // resetPointViews. The order must match p1 to p4: top left, bottom left, top right, bottom
    // right.
    const geometry::CropPoints before{point1()->center(), point2()->center(), point3()->center(), point4()->center()};
    const auto after = geometry::dragHandle(static_cast<geometry::Handle>(tag), before, delta, imageFrame);
    point1()->setCenter(after.p1);
    point2()->setCenter(after.p2);
    point3()->setCenter(after.p3);
    point4()->setCenter(after.p4);
    startPoint = t;
    resizeCropViewFollowPoints();
    resetCropMask();
    resetTouchArea();
}

void MISImagePickerCropPreviewViewController::disableOtherTouchViewFromView(const UIView* view) {
    for (int64_t tag = geometry::CropRect; tag <= geometry::BottomRight; ++tag) {
        auto v = tag == geometry::CropRect ? cropView() : touchArea(tag);
        // Hit areas are 40 points thick and overlap on a small rectangle. The dragged view stays
        // enabled, and enableAllTouchViews has to undo this when the drag ends.
        if (v.get() != view) v->setUserInteractionEnabled(false);
    }
}

void MISImagePickerCropPreviewViewController::enableAllTouchViews() {
    cropView()->setUserInteractionEnabled(true);
    for (int64_t tag = geometry::Left; tag <= geometry::BottomRight; ++tag) touchArea(tag)->setUserInteractionEnabled(true);
}

void MISImagePickerCropPreviewViewController::resizeCropViewFollowPoints() {
    cropView()->setFrame(geometry::rectOfPoints({point1()->center(), point2()->center(), point3()->center(), point4()->center()}));
}

// ---- Buttons ----------------------------------------------------------------------------

void MISImagePickerCropPreviewViewController::rotateImage() {
    if (!image) return;
    // Only the orientation changes, not the bitmap. Up becomes Right, width and height swap as
    // shown, and loadImage fits the photo anew, which also puts the rectangle back to its start.
    image = UIImage::imageWithCGImage(image, image->scale(), geometry::rotatedClockwise(image->imageOrientation()));
    loadImage();
}

void MISImagePickerCropPreviewViewController::retake() {
    // Leaves without calling cropFinishBlock; outside a navigation controller it does nothing.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}

void MISImagePickerCropPreviewViewController::finishCrop() {
    // The page is held until the stack has gone: the result is made from it afterwards. A
    // second confirm meanwhile finds nothing presented and gets no completion.
    auto self = std::static_pointer_cast<MISImagePickerCropPreviewViewController>(shared_from_this());
    dismissViewControllerAnimated(true, [self] {
        if (!self->cropFinishBlock || !self->image) return;
        // The cut comes before the turn because the rectangle is computed for the photo's present
        // orientation. A null result passes through the later steps and the block is not called.
        auto cutOut = self->imageCropedWithImage(self->image, self->cropAreaInImage());
        auto result = self->imageScaledWithImage(self->imageAfterRotateImage(cutOut));
        if (result) self->cropFinishBlock(result);
    });
}

// ---- The result -------------------------------------------------------------------------

CGRect MISImagePickerCropPreviewViewController::cropAreaInImage() {
    if (!image) return CGRectZero;
    // Makes the rectangle relative to the photo: a left edge at 100 with the photo starting at 25
    // becomes 75.
    const CGRect inImageView = contentView()->convertRectToView(cropView()->frame(), imageView().get());
    // Displayed points → image points → the picture's pixels (images of scale 2 or 3 too).
    const double k = imageScale * image->scale();
    // With imageScale 10 and scale 1, a left edge at 75 becomes pixel 750. The same bitmap at
    // scale 2 has half the points, so imageScale is 5 and the product is again 10.
    const CGRect shown{{cropSnapToPixel(inImageView.minX() * k), cropSnapToPixel(inImageView.minY() * k)},
                       {cropSnapToPixel(inImageView.width() * k), cropSnapToPixel(inImageView.height() * k)}};
    const CGSize shownSize{cropSnapToPixel(imageView()->frame().width() * k),
                           cropSnapToPixel(imageView()->frame().height() * k)};
    // Up to here the numbers describe the upright picture; the stored bitmap may lie turned or
    // mirrored, and cropping works on the bitmap.
    return geometry::rectInBitmap(shown, shownSize, image->imageOrientation());
}

MISImagePickerCropPreviewViewController::Image MISImagePickerCropPreviewViewController::imageCropedWithImage(
    const Image& photo, const CGRect& rect) {
    return photo ? photo->imageByCroppingToPixelRect(rect) : nullptr;
}

MISImagePickerCropPreviewViewController::Image MISImagePickerCropPreviewViewController::imageAfterRotateImage(
    const Image& cutOut) {
    if (!cutOut) return nullptr;
    // Undoes one clockwise quarter turn, for example Right to Up, again by orientation alone; the
    // pixels are turned when imageScaledWithImage draws.
    return UIImage::imageWithCGImage(cutOut, cutOut->scale(), geometry::rotatedCounterClockwise(cutOut->imageOrientation()));
}

MISImagePickerCropPreviewViewController::Image MISImagePickerCropPreviewViewController::imageScaledWithImage(
    const Image& turned) {
    if (!turned) return nullptr;
    const auto screen = UIScreen::mainScreen();
    const CGSize screenPixels{screen->bounds().width() * screen->scale(), screen->bounds().height() * screen->scale()};
    const CGSize pixels{turned->size().width * turned->scale(), turned->size().height * turned->scale()};
    // Both sizes are in pixels. On a 750 by 1334 pixel screen a 1500 by 2000 cut-out is halved to
    // 750 by 1000, and one of 400 by 300 keeps its size.
    const CGSize fitted = geometry::fittedSize(pixels, screenPixels);
    // One draw at scale 1 puts the orientation into the pixels.
    UIGraphicsImageContext context(fitted, 1);
    context.drawImage(*turned, CGRect{{0, 0}, fitted});
    return context.image();
}
