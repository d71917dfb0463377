#pragma once
// One zoomable page of the picker's preview (and of the chosen-picture preview): a
// scroll view, its own delegate, that shows one picture in its image view. A picture
// larger than the page starts fitted into it, a smaller one at 0.8; the zoom goes up to
// 1.5. A single tap runs tapBlock 0.2 s later, unless a second tap follows: a double tap
// zooms to the maximum around the touch, or back to the minimum when already there.
//
// The page keeps no reference to what it shows: only the picture of the asset or image
// it was last given is shown; a picture that arrives for an earlier one is dropped.
#include "Platform/ui/UIScrollView.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::ui {
class UIImage;
class UIImageView;
} // namespace platform::ui

class MISImagePickerPhotoView : public platform::ui::UIScrollView, public platform::ui::UIScrollViewDelegate {
public:
    static std::shared_ptr<MISImagePickerPhotoView> create();
    static std::shared_ptr<MISImagePickerPhotoView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    const std::shared_ptr<platform::ui::UIImageView>& imageView();

    // Loads the asset's screen-sized picture (possibly twice: a quick one, then the better
    // one); each delivery replaces the picture and lays the page out again.
    void setAsset(const std::any& asset);
    void setImage(const std::shared_ptr<platform::ui::UIImage>& image);
    // Clears the picture.
    void prepareForReuse();

    std::function<void()> tapBlock;

    // UIScrollViewDelegate
    std::shared_ptr<platform::ui::UIView> viewForZoomingInScrollView(platform::ui::UIScrollView&) override;
    void scrollViewDidZoom(platform::ui::UIScrollView&) override;

    void touchesBegan(const std::vector<platform::ui::UITouch>& touches) override;
    void touchesEnded(const std::vector<platform::ui::UITouch>& touches) override;

private:
    // Zoom limits, zoom and the image view's frame for the picture shown.
    void showImage();
    void handleDoubleTap(platform::ui::CGPoint point);

    std::shared_ptr<platform::ui::UIImageView> imageView_;
    // Counts what the page was given; a delivery for an earlier count is late.
    uint64_t shown_ = 0;
};
