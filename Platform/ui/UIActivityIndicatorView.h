/*
 * Declares a spinner view whose state is a style, an animating flag and an optional colour.
 * Animation here is only a flag that describe() reports; no timer or drawing is run by this class.
 */
#pragma once
// A spinner (20 × 20, 37 × 37 large); hidden while stopped unless told otherwise.
#include "Platform/ui/UIView.h"

namespace platform::ui {

enum class UIActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class UIActivityIndicatorView : public UIView {
public:
    static std::shared_ptr<UIActivityIndicatorView> create();
    static std::shared_ptr<UIActivityIndicatorView> initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle style);

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    // Also resets the frame's size to that of the style, so set a custom frame afterwards.
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle s);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);
    const std::optional<UIColor>& color() const { return color_; }
    void setColor(std::optional<UIColor> c) { color_ = std::move(c); }

    CGSize intrinsicContentSize() const override;
    // The offered size is ignored, as the style fixes the size.
    CGSize sizeThatFits(CGSize) const override { return intrinsicContentSize(); }
    void describe(Description& d) const override;

private:
    UIActivityIndicatorViewStyle style_ = UIActivityIndicatorViewStyle::White;
    bool animating_ = false, hidesWhenStopped_ = true;
    // Empty until a colour is set.
    std::optional<UIColor> color_;
};

} // namespace platform::ui
