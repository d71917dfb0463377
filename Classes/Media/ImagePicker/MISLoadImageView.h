#pragma once
// An image view with a spinner that runs while its picture loads through the image
// download-and-cache loader; the picture fills the view (aspect fill) and the spinner
// sits in its middle, hidden whenever no load waits. The news cards show their
// pictures in it.
#include "Platform/ui/UIView.h"

#include <memory>
#include <string>

namespace platform::ui {
class UIActivityIndicatorView;
class UIImage;
class UIImageView;
} // namespace platform::ui

class MISLoadImageView : public platform::ui::UIView {
public:
    static std::shared_ptr<MISLoadImageView> create();
    static std::shared_ptr<MISLoadImageView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    const std::shared_ptr<platform::ui::UIActivityIndicatorView>& loadingView() const { return loadingView_; }
    const std::shared_ptr<platform::ui::UIImageView>& imageView() const { return imageView_; }

    // Shows the picture; none leaves the current one.
    void setImage(const std::shared_ptr<platform::ui::UIImage>& image);
    void setImageWithURL(const std::string& url);
    // The placeholder at once; the spinner runs until the loader reports, whether with
    // the picture or with an error.
    void setImageWithURL(const std::string& url, const std::shared_ptr<platform::ui::UIImage>& placeholder);

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::UIActivityIndicatorView> loadingView_;
    std::shared_ptr<platform::ui::UIImageView> imageView_;
};
