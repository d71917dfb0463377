/*
 * Stacks a spinner over an aspect-fill picture view and ties the spinner to the loader's
 * completion callback. Both subviews are built in initialize, so layout and loading use them
 * without null checks. A load shows the spinner and hands the picture view to the loader, whose
 * callback stops and hides the spinner again.
 */
#include "Media/ImagePicker/MISLoadImageView.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIImageView.h"

using namespace platform::ui;

std::shared_ptr<MISLoadImageView> MISLoadImageView::create() { return initWithFrame(CGRect{}); }

std::shared_ptr<MISLoadImageView> MISLoadImageView::initWithFrame(const CGRect& frame) {
    auto v = platform::ui::create<MISLoadImageView>();
    v->setFrame(frame);
    // Places both subviews at once, without waiting for a layout pass.
    v->layoutSubviews();
    return v;
}

void MISLoadImageView::initialize() {
    UIView::initialize();
    imageView_ = UIImageView::create();
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    addSubview(imageView_);
    loadingView_ = UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle::Gray);
    addSubview(loadingView_);
    // Running from the start, but shown only while a load waits.
    loadingView_->startAnimating();
    loadingView_->setHidden(true);
}

void MISLoadImageView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect b = bounds();
    imageView_->setFrame(b);
    loadingView_->setCenter(CGPoint{b.midX(), b.midY()});
}

void MISLoadImageView::setImage(const std::shared_ptr<UIImage>& image) {
    if (image) imageView_->setImage(image);
}

void MISLoadImageView::setImageWithURL(const std::string& url) { setImageWithURL(url, nullptr); }

void MISLoadImageView::setImageWithURL(const std::string& url, const std::shared_ptr<UIImage>& placeholder) {
    loadingView_->setHidden(false);
    // Needed again for each load, because the previous callback stopped the animation.
    loadingView_->startAnimating();
    // Weak, so a callback that comes after the spinner has gone does nothing.
    std::weak_ptr<UIActivityIndicatorView> spinner = loadingView_;
    ImageLoader::setImageWithURL(imageView_, url, placeholder, [spinner](const std::shared_ptr<UIImage>&, const std::string&) {
        auto s = spinner.lock();
        if (!s) return;
        s->stopAnimating();
        s->setHidden(true);
    });
}
