/*
 * Keeps a root controller's view at the bottom of the window and tells controllers when they
 * appear or disappear. Showing, hiding and changing the root all send paired begin and end
 * appearance calls. A root set while the window is hidden gets its view inserted at once, but its
 * appearance calls wait until setHidden(false). Layout then stretches the root's view and the
 * covering views to the bounds.
 */
#include "Platform/ui/UIWindow.h"

#include "Platform/ui/TypeName.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIViewController.h"

namespace platform::ui {

std::shared_ptr<UIWindow> UIWindow::create() { return initWithFrame(UIScreen::mainScreen()->bounds()); }

std::shared_ptr<UIWindow> UIWindow::initWithFrame(const CGRect& frame) {
    auto w = ui::create<UIWindow>();
    w->setFrame(frame);
    return w;
}

// A new window starts hidden, so the first setHidden(false) counts as a change and registers it
// with the application.
void UIWindow::initialize() { UIView::setHidden(true); }

namespace {
// Presented controllers above a root go with it: their views leave the window.
void dropPresented(const std::shared_ptr<UIViewController>& root) {
    if (!root) return;
    // Collected before any link is cut, since the walk follows those links; the shared pointers
    // also keep the controllers alive meanwhile. If the root presents A and A presents B, the
    // chain is A, B: both views leave, but only B, the topmost, gets disappearance calls.
    std::vector<std::shared_ptr<UIViewController>> chain;
    for (auto p = root->presentedViewController(); p; p = p->presentedViewController()) chain.push_back(p);
    if (chain.empty()) return;
    chain.back()->beginAppearanceInternal(false, false);
    root->setPresentedInternal(nullptr);
    for (auto& c : chain) {
        c->setPresentingInternal(nullptr);
        c->setPresentedInternal(nullptr);
        if (c->isViewLoaded()) {
            c->view()->setCoversWindowInternal(false);
            c->view()->removeFromSuperview();
        }
    }
    chain.back()->endAppearanceInternal(false);
}
} // namespace

void UIWindow::setRootViewController(const std::shared_ptr<UIViewController>& vc) {
    if (vc == root_) return;
    auto self = std::static_pointer_cast<UIWindow>(shared_from_this());
    // Holds the outgoing controller past the reassignment of root_, as its end call comes last.
    auto old = root_;
    const bool visible = !isHidden();
    if (old) {
        dropPresented(old);
        if (visible) old->beginAppearanceInternal(false, false);
    }
    root_ = vc;
    if (vc) {
        auto v = vc->view();
        if (visible) vc->beginAppearanceInternal(true, false);
        // A view that has since moved to another parent is left there.
        if (old && old->isViewLoaded() && old->view()->superview() == self) old->view()->removeFromSuperview();
        v->setFrame(bounds());
        // Index 0 keeps the root's view beneath the covering views.
        insertSubview(v, 0);
    } else if (old && old->isViewLoaded() && old->view()->superview() == self) {
        old->view()->removeFromSuperview();
    }
    if (visible && old) old->endAppearanceInternal(false);
    if (visible && vc) vc->endAppearanceInternal(false);
}

void UIWindow::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
}

void UIWindow::makeKeyWindow() {
    UIApplication::sharedApplication()->setKeyWindowInternal(std::static_pointer_cast<UIWindow>(shared_from_this()));
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow().get() == this; }

void UIWindow::setHidden(bool hidden) {
    const bool was = isHidden();
    UIView::setHidden(hidden);
    // Repeating the current state sends no second round of appearance calls.
    if (was == hidden) return;
    auto self = std::static_pointer_cast<UIWindow>(shared_from_this());
    if (!hidden) UIApplication::sharedApplication()->addWindowInternal(self);
    if (!root_) return;
    if (!hidden) {
        if (root_->view()->superview() != self) {
            root_->view()->setFrame(bounds());
            insertSubview(root_->view(), 0);
        }
        root_->beginAppearanceInternal(true, false);
        root_->endAppearanceInternal(false);
    } else {
        root_->beginAppearanceInternal(false, false);
        root_->endAppearanceInternal(false);
    }
}

std::shared_ptr<UIViewController> UIWindow::visibleLeafController() const {
    auto vc = root_;
    if (!vc) return nullptr;
    for (;;) {
        // A presented controller wins over a shown child at every level.
        if (auto p = vc->presentedViewController()) {
            vc = p;
            continue;
        }
        if (auto c = vc->shownChildInternal()) {
            vc = c;
            continue;
        }
        return vc;
    }
}

std::shared_ptr<UIImage> UIWindow::capture() const {
    auto leaf = visibleLeafController();
    // The image is a placeholder named after the leaf controller's type, or "capture:empty"
    // without a root; no views are drawn.
    std::string name = "capture:" + (leaf ? TypeName::of(TypeName::dynamicType(*leaf)) : std::string("empty"));
    return UIImage::placeholder(name, bounds().size, UIScreen::mainScreen()->scale());
}

void UIWindow::layoutSubviews() {
    // Testing isViewLoaded first keeps layout from loading the view.
    if (root_ && root_->isViewLoaded() && root_->view()->superview().get() == this) root_->view()->setFrame(bounds());
    for (auto& v : subviews())
        if (v->coversWindowInternal()) v->setFrame(bounds());
}

void UIWindow::describe(Description& d) const { d.kind = "window"; }

} // namespace platform::ui
