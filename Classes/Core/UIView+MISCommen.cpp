/*
 * Moves and resizes views by single frame numbers and keeps one loading spinner per view. The
 * spinner is held as a shared pointer among the view's associated values under one key:
 * showLoading stores it, mis_loadingView reads it back and hideLoading replaces it with an empty
 * pointer. The curve conversion touches no view.
 */
#include "Core/UIView+MISCommen.h"

#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIView.h"

#include <any>

using namespace platform::ui;

namespace MISCommen {

namespace {
constexpr const char* kLoadingViewKey = "mis_loadingView";

// The frame with one number of its origin or size replaced.
template <class Part>
void setFrameNumber(UIView& view, Part CGRect::*part, double Part::*number, double value) {
    // The two member pointers are followed in turn: &CGRect::origin and &CGPoint::x reach
    // frame.origin.x.
    CGRect frame = view.frame();
    (frame.*part).*number = value;
    view.setFrame(frame);
}
} // namespace

double mis_x(const UIView& view) { return view.frame().origin.x; }
void setMis_x(UIView& view, double x) { setFrameNumber(view, &CGRect::origin, &CGPoint::x, x); }
double mis_y(const UIView& view) { return view.frame().origin.y; }
void setMis_y(UIView& view, double y) { setFrameNumber(view, &CGRect::origin, &CGPoint::y, y); }
double mis_w(const UIView& view) { return view.frame().size.width; }
void setMis_w(UIView& view, double width) { setFrameNumber(view, &CGRect::size, &CGSize::width, width); }
double mis_h(const UIView& view) { return view.frame().size.height; }
void setMis_h(UIView& view, double height) { setFrameNumber(view, &CGRect::size, &CGSize::height, height); }
CGSize mis_size(const UIView& view) { return view.frame().size; }
void setMis_size(UIView& view, CGSize size) { view.setFrame(CGRect{view.frame().origin, size}); }
CGPoint mis_origin(const UIView& view) { return view.frame().origin; }
void setMis_origin(UIView& view, CGPoint origin) { view.setFrame(CGRect{origin, view.frame().size}); }

std::shared_ptr<UIActivityIndicatorView> mis_loadingView(const UIView& view) {
    const std::any* kept = view.associatedValue(kLoadingViewKey);
    if (!kept) return nullptr;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the
    // stored type must be exactly this shared pointer.
    auto spinner = std::any_cast<std::shared_ptr<UIActivityIndicatorView>>(kept);
    return spinner ? *spinner : nullptr;
}

void showLoading(UIView& view) {
    // Without this, a second call would leave the earlier spinner on screen with the key no longer
    // leading to it.
    if (auto old = mis_loadingView(view)) old->removeFromSuperview();
    auto spinner = UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle::Gray);
    view.setAssociatedValue(kLoadingViewKey, spinner);
    spinner->setCenter(view.center());
    view.insertSubview(spinner, 0);
    spinner->startAnimating();
}

void hideLoading(UIView& view) {
    auto spinner = mis_loadingView(view);
    if (!spinner) return;
    spinner->stopAnimating();
    spinner->removeFromSuperview();
    // The empty pointer drops the view's hold on the spinner and makes a repeated hideLoading
    // return early.
    view.setAssociatedValue(kLoadingViewKey, std::shared_ptr<UIActivityIndicatorView>());
}

unsigned animationOptionsForCurve(int64_t curve) {
    // The range is checked before the cast, so negative codes never become large shifts. Curve 2
    // gives 131072; curve 0 and unknown codes both give 0.
    return curve >= 0 && curve <= 3 ? static_cast<unsigned>(curve) << 16 : 0u;
}

} // namespace MISCommen
