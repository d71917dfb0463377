#pragma once
// An image view: shows its image (or its highlighted image), sized by it intrinsically.
#include "Platform/ui/UIView.h"

#include <vector>

namespace platform::ui {

class UIImage;

class UIImageView : public UIView {
public:
    static std::shared_ptr<UIImageView> create();
    static std::shared_ptr<UIImageView> initWithFrame(const CGRect& frame);
    // Framed at the image's size.
    static std::shared_ptr<UIImageView> initWithImage(const std::shared_ptr<UIImage>& image);
    void initialize() override;

    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(const std::shared_ptr<UIImage>& image);
    const std::shared_ptr<UIImage>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const std::shared_ptr<UIImage>& image) { highlightedImage_ = image; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    const std::vector<std::shared_ptr<UIImage>>& animationImages() const;
    void setAnimationImages(std::vector<std::shared_ptr<UIImage>> images);
    double animationDuration() const { return animation_ ? animation_->duration : 0; }
    void setAnimationDuration(double d);
    int animationRepeatCount() const { return animation_ ? animation_->repeatCount : 0; }
    void setAnimationRepeatCount(int n);
    void startAnimating() { animating_ = true; }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    // The picture shown now (highlighted when highlighted and set).
    std::shared_ptr<UIImage> displayedImage() const;
    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;
    void describe(Description& d) const override;

private:
    std::shared_ptr<UIImage> image_, highlightedImage_;
    bool highlighted_ = false;
    bool animating_ = false;
    // The frames of an animation, which few image views are given: made on the first set.
    struct Animation {
        std::vector<std::shared_ptr<UIImage>> images;
        double duration = 0;
        int repeatCount = 0;
    };
    std::unique_ptr<Animation> animation_;
    Animation& animation();
};

} // namespace platform::ui
