#pragma once
// The camera page's overlay, laid out for a phone held on its side (the page turns it a
// quarter turn): the guide grid, the capture, close, grid, torch and album buttons and a
// note. The grid button shows and hides the grid itself; the other four buttons only
// call their callbacks. Laid out once, from the frame it is made with.
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>

namespace platform::ui {
class UIButton;
class UILabel;
} // namespace platform::ui

class MISImagePickerCameraMaskView : public platform::ui::UIView {
public:
    static std::shared_ptr<MISImagePickerCameraMaskView> initWithFrame(const platform::ui::CGRect& frame);

    std::function<void()> tapCaptureBlock;
    std::function<void()> tapCancelBlock;
    std::function<void()> tapLightBlock;
    std::function<void()> tapAlbumBlock;

    // The torch button's images: torch on, or not.
    void setFlashlightOn(bool on);

    const std::shared_ptr<platform::ui::UIButton>& cameraBtn() const { return cameraBtn_; }
    const std::shared_ptr<platform::ui::UIButton>& cancelBtn() const { return cancelBtn_; }
    const std::shared_ptr<platform::ui::UIButton>& girdBtn() const { return girdBtn_; }
    const std::shared_ptr<platform::ui::UIButton>& lightBtn() const { return lightBtn_; }
    const std::shared_ptr<platform::ui::UIButton>& albumBtn() const { return albumBtn_; }
    const std::shared_ptr<platform::ui::UIView>& girdView() const { return girdView_; }
    const std::shared_ptr<platform::ui::UILabel>& noteLabel() const { return noteLabel_; }

private:
    // Lays everything out from the frame.
    void setupSubviews();
    // Shows or hides the grid and gives its button the matching images.
    void toggleGrid();

    std::shared_ptr<platform::ui::UIButton> cameraBtn_, cancelBtn_, girdBtn_, lightBtn_, albumBtn_;
    std::shared_ptr<platform::ui::UIView> girdView_;
    std::shared_ptr<platform::ui::UILabel> noteLabel_;
};
