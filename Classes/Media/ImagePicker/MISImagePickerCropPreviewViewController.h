#pragma once
// The crop page after the own camera: the photo fitted into the content area under a
// free-form rectangle with eight drag handles (and the rectangle itself to move), a dark
// veil around it, and a bar across the bottom (turned for a phone held on its side) to
// turn the photo a quarter turn, go back to the camera, or confirm. Confirming closes the
// whole presented camera stack, then hands the cut-out, turned a quarter turn back and
// fitted into the screen's pixels, to cropFinishBlock.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::ui {
class CAShapeLayer;
class UIGestureRecognizer;
class UIImage;
class UIImageView;
} // namespace platform::ui

class MISImagePickerCropPreviewViewController : public platform::ui::UIViewController {
public:
    using Image = std::shared_ptr<platform::ui::UIImage>;

    static std::shared_ptr<MISImagePickerCropPreviewViewController> create();

    // The photo; set before the page loads, replaced by each rotation.
    Image image;
    std::function<void(const Image& image)> cropFinishBlock;
    // Image points per displayed point.
    double imageScale = 0;
    // The last touch of the running drag, in the content view.
    platform::ui::CGPoint startPoint;

    const std::shared_ptr<platform::ui::UIView>& contentView();
    const std::shared_ptr<platform::ui::UIImageView>& imageView();
    // Tag 1000.
    const std::shared_ptr<platform::ui::UIView>& cropView();
    const std::shared_ptr<platform::ui::UIView>& cropMaskView();
    // The corner dots: top left, bottom left, top right, bottom right.
    const std::shared_ptr<platform::ui::UIView>& point1();
    const std::shared_ptr<platform::ui::UIView>& point2();
    const std::shared_ptr<platform::ui::UIView>& point3();
    const std::shared_ptr<platform::ui::UIView>& point4();
    // The hit areas by tag, 1001 (left) to 1008 (bottom right); nil for other tags.
    std::shared_ptr<platform::ui::UIView> touchArea(int64_t tag);
    const std::shared_ptr<platform::ui::UIView>& footerView();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadImage();
    void resizeCropView();
    void resetCropMask();
    void resetPointViews();
    void resetTouchArea();
    void moveWithRecognizer(platform::ui::UIGestureRecognizer& recognizer);
    void recognizerStateChanged(platform::ui::UIGestureRecognizer& recognizer);
    void disableOtherTouchViewFromView(const platform::ui::UIView* view);
    void enableAllTouchViews();
    void resizeCropViewFollowPoints();
    // The crop rectangle as pixels of the stored bitmap.
    platform::ui::CGRect cropAreaInImage();
    Image imageCropedWithImage(const Image& photo, const platform::ui::CGRect& rect);
    Image imageAfterRotateImage(const Image& cutOut);
    Image imageScaledWithImage(const Image& turned);
    void finishCrop();
    void rotateImage();
    void retake();

private:
    const std::shared_ptr<platform::ui::UIView>& touchPointInternal(size_t index);

    std::shared_ptr<platform::ui::UIView> contentView_, cropView_, cropMaskView_, footerView_;
    std::shared_ptr<platform::ui::UIImageView> imageView_;
    std::shared_ptr<platform::ui::UIView> points_[4];
    std::shared_ptr<platform::ui::UIView> touchAreas_[8];
    std::shared_ptr<platform::ui::CAShapeLayer> maskLayer_;
    // The tag of the view being dragged (0: no drag); other views' drags wait for its end.
    int64_t draggingTag_ = 0;
};
