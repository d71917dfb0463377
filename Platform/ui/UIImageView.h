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
    const std::vector<std::shared_ptr<UIImage>>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<std::shared_ptr<UIImage>> images) { animationImages_ = std::move(images); }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double d) { animationDuration_ = d; }
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int n) { animationRepeatCount_ = n; }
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
    std::vector<std::shared_ptr<UIImage>> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false;
};

} // namespace platform::ui
