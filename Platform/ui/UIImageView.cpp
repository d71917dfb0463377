/*
 * Ties an image view's measurements and description to its pictures. Sizes come from the normal
 * image, while the description uses whichever picture displayedImage picks. Animation settings
 * live in a separate block that animation() allocates on first need.
 */
#include "Platform/ui/UIImageView.h"

#include "Platform/ui/UIImage.h"

namespace platform::ui {

std::shared_ptr<UIImageView> UIImageView::create() { return ui::create<UIImageView>(); }

std::shared_ptr<UIImageView> UIImageView::initWithFrame(const CGRect& frame) {
    auto v = create();
    v->setFrame(frame);
    return v;
}

std::shared_ptr<UIImageView> UIImageView::initWithImage(const std::shared_ptr<UIImage>& image) {
    auto v = create();
    v->setImage(image);
    // Without an image the frame stays as create() left it.
    if (image) v->setFrame(CGRect{CGPointZero, image->size()});
    return v;
}

void UIImageView::initialize() { setDefaultUserInteraction(false); }

void UIImageView::setImage(const std::shared_ptr<UIImage>& image) {
    // Compares pointers, not pixels: setting the same object again records no animated change and
    // leaves the intrinsic size valid.
    if (image == image_) return;
    recordAnimatedChange(this, "image");
    image_ = image;
    invalidateIntrinsicContentSize();
}

std::shared_ptr<UIImage> UIImageView::displayedImage() const {
    // Highlighted without a highlighted image falls back to the normal one.
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

CGSize UIImageView::intrinsicContentSize() const {
    // Follows image_ even while highlighted, so highlighting doesn't change the intrinsic size.
    if (!image_) return CGSize{UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    return image_->size();
}

CGSize UIImageView::sizeThatFits(CGSize) const { return image_ ? image_->size() : CGSize{}; }

void UIImageView::describe(Description& d) const {
    d.kind = "image";
    if (auto img = displayedImage()) d.text = img->displayName();
    if (animating_) d.flags.push_back("animating");
}

UIImageView::Animation& UIImageView::animation() {
    if (!animation_) animation_ = std::make_unique<Animation>();
    return *animation_;
}

const std::vector<std::shared_ptr<UIImage>>& UIImageView::animationImages() const {
    // The getter returns a reference, so the empty result needs static storage.
    static const std::vector<std::shared_ptr<UIImage>> none;
    return animation_ ? animation_->images : none;
}

void UIImageView::setAnimationImages(std::vector<std::shared_ptr<UIImage>> images) {
    // An empty list allocates nothing, but still clears frames in an existing block.
    if (animation_ || !images.empty()) animation().images = std::move(images);
}

void UIImageView::setAnimationDuration(double d) {
    // Zero is already what the getter reports without a block.
    if (animation_ || d != 0) animation().duration = d;
}

void UIImageView::setAnimationRepeatCount(int n) {
    if (animation_ || n != 0) animation().repeatCount = n;
}

} // namespace platform::ui
