/*
 * Puts progress overlays on a screen's own view: a spinner that stays until it is hidden, or a
 * picture toast that starts its own hiding as soon as it is shown. No overlay is remembered here;
 * the functions that hide one search the view for it, so a caller needs only the screen.
 */
#include "Shell/MISHUD.h"

#include "Core/Utils.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

using namespace platform::ui;

namespace MISHUD {

namespace {
// The last overlay among the view's subviews, hiding or not (a toast within its second
// counts: hiding it again changes nothing until the second is over).
std::shared_ptr<ProgressOverlay> lastOverlay(const std::shared_ptr<UIView>& view) {
    const auto& subs = view->subviews();
    // Later subviews lie in front, so walking from the end meets the frontmost overlay first;
    // other kinds of view fail the cast and are passed over.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto o = std::dynamic_pointer_cast<ProgressOverlay>(*it)) return o;
    return nullptr;
}

void toast(UIViewController& screen, const char* image, const std::string& message, bool belowBar) {
    auto view = screen.view();
    auto o = Utils::overlayInView(view, message, belowBar);
    o->setMode(ProgressOverlayMode::CustomView);
    o->setCustomView(UIImageView::initWithImage(UIImage::imageNamed(image)));
    // Has to be set before the hide below, which follows show at once: this second is what keeps
    // the toast on screen.
    o->setMinShowTime(1.0);
    view->addSubview(o);
    o->show(true);
    o->hide(true);
}
} // namespace

void showWaitMessage(UIViewController& screen, const std::string& message) {
    auto view = screen.view();
    if (auto last = ProgressOverlay::overlayForView(view)) {
        last->setRemoveFromSuperViewOnHide(true);
        last->hide(false);
    }
    auto o = Utils::overlayInView(view, message, false);
    o->setMode(ProgressOverlayMode::Indeterminate);
    view->addSubview(o);
    o->show(true);
}

void showWait(UIViewController& screen) { showWaitMessage(screen, "加载中..."); }

void hideWait(UIViewController& screen) {
    auto view = screen.view();
    auto last = ProgressOverlay::overlayForView(view);
    if (!last) last = lastOverlay(view);
    if (!last) return;
    last->setRemoveFromSuperViewOnHide(true);
    last->hide(true);
}

void showSucessMessage(UIViewController& screen, const std::string& message) {
    // The order matters: the search takes the last overlay, so run after the toast it could pick
    // the toast instead of the spinner.
    hideWait(screen);
    toast(screen, "HUD_success", message, false);
}

void showErrorMessage(UIViewController& screen, const std::string& message) {
    hideWait(screen);
    toast(screen, "HUD_error", message, false);
}

void showInfoMessage(UIViewController& screen, const std::string& message) {
    toast(screen, "HUD_info", message, true);
}

} // namespace MISHUD
