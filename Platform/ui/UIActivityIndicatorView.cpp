/*
 * Keeps a spinner's animating flag, visibility and size in step. Starting and stopping touch the
 * visibility only while hidesWhenStopped_ is on, and the style alone decides the size.
 */
#include "Platform/ui/UIActivityIndicatorView.h"

namespace platform::ui {

std::shared_ptr<UIActivityIndicatorView> UIActivityIndicatorView::create() {
    return initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle::White);
}

std::shared_ptr<UIActivityIndicatorView> UIActivityIndicatorView::initWithActivityIndicatorStyle(
    UIActivityIndicatorViewStyle style) {
    auto s = ui::create<UIActivityIndicatorView>();
    s->setActivityIndicatorViewStyle(style);
    // A new spinner is not animating, so it starts out hidden.
    s->setHidden(true);
    return s;
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle s) {
    style_ = s;
    // Uses the style just stored: White to WhiteLarge grows the frame from 20 × 20 to 37 × 37,
    // with the origin kept.
    setFrame(CGRect{frame().origin, intrinsicContentSize()});
}

void UIActivityIndicatorView::startAnimating() {
    animating_ = true;
    if (hidesWhenStopped_) setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    // A stopped spinner vanishes at once; a running one stays until stopAnimating().
    if (on && !animating_) setHidden(true);
}

CGSize UIActivityIndicatorView::intrinsicContentSize() const {
    return style_ == UIActivityIndicatorViewStyle::WhiteLarge ? CGSize{37, 37} : CGSize{20, 20};
}

void UIActivityIndicatorView::describe(Description& d) const {
    d.kind = "spinner";
    d.leaf = true;
    if (animating_) d.flags.push_back("animating");
}

} // namespace platform::ui
