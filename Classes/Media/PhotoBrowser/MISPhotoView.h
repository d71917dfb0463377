#pragma once
// One page of the photo browser: a scroll view, its own delegate, that shows one picture
// fitted to its width in a zoomable image view. It loads the full picture with a ring
// showing the progress, zooms on a double tap, closes the browser on a single tap by
// shrinking the picture back into its thumbnail, and offers to save the full picture
// to the photo album on a long press.
#include "Platform/ui/UIScrollView.h"

#include <memory>

namespace platform::ui {
class ProgressOverlay;
class UIGestureRecognizer;
class UIImageView;
} // namespace platform::ui
class MISPhoto;
class MISPhotoView;

// Both calls are optional.
class MISPhotoViewDelegate {
public:
    virtual ~MISPhotoViewDelegate() = default;
    // The page starts shrinking back into its thumbnail.
    virtual void photoViewWillEndZoom(MISPhotoView& view) { (void)view; }
    // It has.
    virtual void photoViewDidEndZoom(MISPhotoView& view) { (void)view; }
};

class MISPhotoView : public platform::ui::UIScrollView, public platform::ui::UIScrollViewDelegate {
public:
    static std::shared_ptr<MISPhotoView> create();
    static std::shared_ptr<MISPhotoView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;
    ~MISPhotoView() override;

    const std::shared_ptr<MISPhoto>& photo() const { return photo_; }
    // Shows the picture: a first shown one grows out of its thumbnail, then loads.
    void setPhoto(const std::shared_ptr<MISPhoto>& photo);
    std::shared_ptr<MISPhotoViewDelegate> photoViewDelegate() const { return photoViewDelegate_.lock(); }
    void setPhotoViewDelegate(const std::shared_ptr<MISPhotoViewDelegate>& d) { photoViewDelegate_ = d; }

    const std::shared_ptr<platform::ui::UIImageView>& imageView();
    // The ring shown while the full picture loads; made on first use, not yet shown.
    const std::shared_ptr<platform::ui::ProgressOverlay>& hud();

    // Fits the picture shown to the page's width (nothing without a picture); a first
    // shown picture grows out of its thumbnail and then loads its full form.
    void adjustFrame();
    // The full picture: shown when the photo has it, else loaded with the ring.
    void loadFullImage();
    // Stops the image view's load and drops its ring (a page leaving the screen).
    void cancelLoad();

    // UIScrollViewDelegate
    std::shared_ptr<platform::ui::UIView> viewForZoomingInScrollView(platform::ui::UIScrollView&) override;
    void scrollViewDidZoom(platform::ui::UIScrollView&) override;

    void touchesBegan(const std::vector<platform::ui::UITouch>& touches) override;
    void touchesEnded(const std::vector<platform::ui::UITouch>& touches) override;

private:
    void handleDoubleTap(platform::ui::CGPoint point);
    // The single tap's action: shrink back into the thumbnail and close.
    void handleSingleTap();
    void longPress(platform::ui::UIGestureRecognizer& recognizer);
    void saveImage();
    // "已保存到系统相册" with the success image, "加载图片失败" or "保存失败" with the error one.
    void showNote(const std::string& imageName, const std::string& text);
    std::shared_ptr<MISPhotoView> self();

    std::shared_ptr<MISPhoto> photo_;
    std::weak_ptr<MISPhotoViewDelegate> photoViewDelegate_;
    std::shared_ptr<platform::ui::UIImageView> imageView_;
    std::shared_ptr<platform::ui::ProgressOverlay> hud_;
};
