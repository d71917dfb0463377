/*
 * Keeps a stack of view controllers and shows the last one's view beneath a navigation bar. A push
 * edits the stack itself, while the pops and setViewControllers work out the wanted stack and hand
 * it to replaceStack. Both paths swap views through showTop, which also refreshes the bar, the tab
 * bar's visibility and the layout. On screen, the appearance callbacks begin before that swap and
 * end after it, in a posted task when animated. Off screen, the swap runs without them.
 */
#include "Platform/ui/UINavigationController.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/TypeName.h"
#include "Platform/ui/UIContainerView.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarController.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<UINavigationController> UINavigationController::create() {
    return ui::create<UINavigationController>();
}

std::shared_ptr<UINavigationController> UINavigationController::initWithRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    auto nav = create();
    if (root) nav->setViewControllers({root}, false);
    return nav;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    auto top = topViewController();
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar() {
    // Made on first use, which may come before the view loads. bar_ must be set before
    // refreshBarInternal, which returns early without it. The back action holds this controller
    // weakly because the controller owns the bar.
    if (!bar_) {
        bar_ = UINavigationBar::create();
        std::weak_ptr<UINavigationController> weak =
            std::static_pointer_cast<UINavigationController>(shared_from_this());
        bar_->setBackActionInternal([weak] {
            if (auto self = weak.lock()) self->popViewControllerAnimated(true);
        });
        refreshBarInternal();
    }
    return bar_;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    // A bar not made yet takes the flag from barHidden_ in loadView.
    if (bar_) bar_->setHidden(hidden);
    layoutChildViewsInternal();
}

std::shared_ptr<UITabBarItem> UINavigationController::tabBarItem() {
    // Without an item of its own the controller answers with the root's, not the top's, so pushing
    // does not change the tab.
    if (!hasOwnTabBarItemInternal() && !stack_.empty()) return stack_.front()->tabBarItem();
    return UIViewController::tabBarItem();
}

void UINavigationController::loadView() {
    auto v = ui::create<UIContainerView>();
    v->setFrame(UIScreen::mainScreen()->bounds());
    // Set before the top's view loads, so that a push made during that loading finds a container
    // to work with.
    setView(v);
    auto bar = navigationBar();
    bar->setHidden(barHidden_);
    v->addSubview(bar);
    if (auto top = topViewController()) {
        // Loading the top's view may push another controller over it (a page that opens
        // its first child at once): the top after that is the one shown.
        top->view();
        v->insertSubviewBelowSubview(topViewController()->view(), bar);
    }
    layoutChildViewsInternal();
}

void UINavigationController::refreshBarInternal() {
    if (!bar_) return;
    std::vector<std::shared_ptr<UINavigationItem>> items;
    // All the items are handed over, not just the top's, because the bar reads the one below for
    // its back button.
    for (auto& vc : stack_) items.push_back(vc->navigationItem());
    bar_->setItemsInternal(items);
}

void UINavigationController::layoutChildViewsInternal() {
    // Tested first because view() would otherwise load the view merely to lay it out.
    if (!isViewLoaded()) return;
    const CGRect b = view()->bounds();
    auto bar = navigationBar();
    bar->setFrame(CGRect{{0, 20}, {b.width(), 44}});
    auto tab = tabBarController();
    bool tabShown = tab && !tab->tabBar()->isHidden();
    // The top inset is 64 with the bar shown, its offset of 20 plus its height of 44, and 0 with
    // it hidden.
    if (auto top = topViewController(); top && top->isViewLoaded())
        top->view()->setFrame(top->frameForContentInternal(barHidden_ ? 0 : 64, tabShown, b));
}

void UINavigationController::showTop(const std::shared_ptr<UIViewController>& oldTop) {
    auto top = topViewController();
    if (!isViewLoaded()) return;
    auto container = view();
    // After a pop the old top is no longer in stack_, so the loop below would miss its view; it is
    // taken out here. The superview test leaves alone a view that has since moved elsewhere.
    if (oldTop && oldTop != top && oldTop->isViewLoaded() && oldTop->view()->superview() == container)
        oldTop->view()->removeFromSuperview();
    for (auto& vc : stack_) // only the top's view is in the container
        if (vc != top && vc->isViewLoaded() && vc->view()->superview() == container) vc->view()->removeFromSuperview();
    if (top) {
        auto tv = top->view();
        // Inserted below the bar so that the bar stays in front; a view already in the container
        // is not inserted again.
        if (tv->superview() != container) container->insertSubviewBelowSubview(tv, navigationBar());
    }
    refreshBarInternal();
    if (auto tab = tabBarController()) tab->updateTabBarVisibilityInternal();
    layoutChildViewsInternal();
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& vc, bool animated) {
    // A refused push leaves the stack as it was. A controller that has another parent is refused
    // too, whereas setViewControllers takes it away from that parent.
    if (!vc || vc.get() == this || std::find(stack_.begin(), stack_.end(), vc) != stack_.end() ||
        vc->parentViewController()) {
        log::error("UIKit", "push: " + (vc ? TypeName::of(TypeName::dynamicType(*vc)) : std::string("null")) +
                                " is already shown; a controller is pushed once");
        return;
    }
    auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    auto oldTop = topViewController();
    stack_.push_back(vc);
    addChildInternal(vc, childViewControllers().size());
    // Loads the view even when this controller is off screen, and before the delegate or the
    // appearance callbacks are told.
    vc->view();
    const bool onScreen = isOnScreenInternal() && isViewLoaded() && view()->window();
    if (!onScreen) {
        showTop(oldTop);
        return;
    }
    if (auto d = delegate()) d->willShowViewController(*this, vc, animated);
    if (oldTop) oldTop->beginAppearanceInternal(false, animated);
    vc->beginAppearanceInternal(true, animated);
    showTop(oldTop);
    // The captured pointers keep this controller and both children alive until the closing
    // callbacks have run, even if the stack changes before the posted task does.
    auto finish = [self, oldTop, vc, animated] {
        if (oldTop) oldTop->endAppearanceInternal(animated);
        vc->endAppearanceInternal(animated);
        if (auto d = self->delegate()) d->didShowViewController(*self, vc, animated);
    };
    if (animated)
        RunLoop::main().post(std::move(finish));
    else
        finish();
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() <= 1) return nullptr;
    // Kept here because stack_ no longer holds it after the pop. The argument below refers to an
    // element of stack_, so popToViewController has to finish with it before the stack is
    // replaced, as it does.
    auto top = stack_.back();
    auto popped = popToViewController(stack_[stack_.size() - 2], animated);
    return popped.empty() ? nullptr : top;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.size() <= 1) return {};
    return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& vc, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), vc);
    if (it == stack_.end()) {
        log::error("UIKit", "popToViewController: the controller is not in the stack");
        return {};
    }
    // For a stack A, B, C, D and target B, this gives C, D and the kept stack is A, B. When the
    // target is already the top it is empty, and nothing changes.
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
    if (popped.empty()) return {};
    std::vector<std::shared_ptr<UIViewController>> stack(stack_.begin(), it + 1);
    replaceStack(std::move(stack), animated);
    return popped;
}

void UINavigationController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                                bool animated) {
    std::vector<std::shared_ptr<UIViewController>> stack;
    // Nulls, this controller itself and repeats are dropped, and the first of each repeat keeps
    // its place: A, null, B, A becomes A, B.
    for (auto& c : controllers)
        if (c && c.get() != this && std::find(stack.begin(), stack.end(), c) == stack.end()) stack.push_back(c);
    replaceStack(std::move(stack), animated);
}

void UINavigationController::replaceStack(std::vector<std::shared_ptr<UIViewController>> stack, bool animated) {
    auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    auto oldTop = topViewController();
    std::vector<std::shared_ptr<UIViewController>> removed;
    // Worked out while stack_ still holds the old controllers; the move below discards that list.
    for (auto& old : stack_)
        if (std::find(stack.begin(), stack.end(), old) == stack.end()) removed.push_back(old);
    stack_ = std::move(stack);
    for (size_t i = 0; i < stack_.size(); ++i) {
        auto& c = stack_[i];
        // A controller under another parent is detached from it before joining this one. Kept
        // controllers go through addChildInternal as well, each with its stack index.
        if (auto p = c->parentViewController(); p && p.get() != this) p->removeChildInternal(c.get());
        addChildInternal(c, i);
    }
    for (auto& r : removed) removeChildInternal(r.get());
    auto newTop = topViewController();
    const bool onScreen = isOnScreenInternal() && isViewLoaded() && view()->window();
    // With the same top, as when A, B, C becomes A, C, no screen appears or disappears, so there
    // are no appearance or delegate calls and the removed controllers lose their parent at once.
    if (!onScreen || newTop == oldTop) {
        showTop(oldTop);
        for (auto& r : removed) r->setParentInternal(nullptr);
        return;
    }
    if (newTop) newTop->view();
    // The old top leaves the stack (rather than going under a new one): its
    // disappearance callbacks can tell.
    const bool oldTopLeaves = oldTop && std::find(removed.begin(), removed.end(), oldTop) != removed.end();
    if (oldTopLeaves) oldTop->setMovingFromParentInternal(true);
    if (auto d = delegate(); d && newTop) d->willShowViewController(*this, newTop, animated);
    if (oldTop) oldTop->beginAppearanceInternal(false, animated);
    if (newTop) newTop->beginAppearanceInternal(true, animated);
    showTop(oldTop);
    auto finish = [self, oldTop, newTop, removed, animated, oldTopLeaves] {
        if (oldTop) oldTop->endAppearanceInternal(animated);
        // Reset only after the disappearance has ended, so that the closing callback can still
        // read the flag.
        if (oldTopLeaves) oldTop->setMovingFromParentInternal(false);
        if (newTop) newTop->endAppearanceInternal(animated);
        // The parent link is cut after the disappearance callback, and only if it still points
        // here, since a removed controller may have gained another parent before an animated
        // finish runs.
        for (auto& r : removed)
            if (r->parentViewController() == self) r->setParentInternal(nullptr);
        if (auto d = self->delegate(); d && newTop) d->didShowViewController(*self, newTop, animated);
    };
    if (animated)
        RunLoop::main().post(std::move(finish));
    else
        finish();
}

} // namespace platform::ui
