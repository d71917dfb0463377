/*
 * Manages a set of child controllers, shows the selected one's view beneath a tab bar and keeps
 * the bar in step with the tabs. Taps come in through userSelectIndexInternal, where the delegate
 * has its say, while code goes through the setters; both reach select, which swaps the views,
 * sends the appearance calls and refreshes bar and layout. The bar and the view may each be
 * created late, so the methods check which of them exists.
 */
#include "Platform/ui/UITabBarController.h"

#include "Platform/ui/UIContainerView.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarItem.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<UITabBarController> UITabBarController::create() { return ui::create<UITabBarController>(); }

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
    return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

std::shared_ptr<UITabBar> UITabBarController::tabBar() {
    if (!tabBar_) {
        tabBar_ = UITabBar::create();
        std::weak_ptr<UITabBarController> weak = std::static_pointer_cast<UITabBarController>(shared_from_this());
        tabBar_->setSelectHandlerInternal([weak](size_t i) {
            if (auto self = weak.lock()) self->userSelectIndexInternal(i);
        });
        // Must follow the assignment to tabBar_, since the refresh returns at once while there is
        // no bar.
        refreshTabBarInternal();
    }
    return tabBar_;
}

void UITabBarController::loadView() {
    auto v = ui::create<UIContainerView>();
    v->setFrame(UIScreen::mainScreen()->bounds());
    setView(v);
    v->addSubview(tabBar());
    // The bar has to be a subview already, because the selected view is placed relative to it.
    if (auto sel = selectedViewController()) v->insertSubviewBelowSubview(sel->view(), tabBar());
    updateTabBarVisibilityInternal();
    layoutChildViewsInternal();
}

void UITabBarController::refreshTabBarInternal() {
    if (!tabBar_) return;
    std::vector<std::shared_ptr<UITabBarItem>> items;
    std::weak_ptr<UITabBarController> weak = std::static_pointer_cast<UITabBarController>(shared_from_this());
    for (auto& vc : tabs_) {
        auto item = vc->tabBarItem();
        // Any change to an item rebuilds the whole bar. The weak reference keeps an item, which
        // may outlive this controller, from holding it.
        item->setChangeHandlerInternal([weak] {
            if (auto self = weak.lock()) self->refreshTabBarInternal();
        });
        items.push_back(item);
    }
    tabBar_->setItemsInternal(items, selected_);
}

void UITabBarController::updateTabBarVisibilityInternal() {
    bool hide = false;
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(selectedViewController()))
        for (auto& vc : nav->viewControllers())
            if (vc->hidesBottomBarWhenPushed()) hide = true;
    if (tabBar_ && tabBar_->isHidden() != hide) {
        tabBar_->setHidden(hide);
        if (auto sel = selectedViewController()) sel->layoutChildViewsInternal();
    }
}

void UITabBarController::layoutChildViewsInternal() {
    if (!isViewLoaded()) return;
    const CGRect b = view()->bounds();
    auto bar = tabBar();
    // In a view 480 high the bar sits at y 431. The selected view below gets the full bounds and
    // so extends under the bar.
    bar->setFrame(CGRect{{0, b.height() - 49}, {b.width(), 49}});
    if (auto sel = selectedViewController(); sel && sel->isViewLoaded()) {
        sel->view()->setFrame(b);
        sel->layoutChildViewsInternal();
    }
}

void UITabBarController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool) {
    auto oldSelected = selectedViewController();
    for (auto& t : tabs_)
        if (std::find(controllers.begin(), controllers.end(), t) == controllers.end()) {
            if (t->isViewLoaded() && t->view()->superview() == (isViewLoaded() ? view() : nullptr))
                t->view()->removeFromSuperview();
            t->removeFromParentViewController();
        }
    tabs_.clear();
    // Nulls are skipped and a repeated controller keeps only its first place, so each tab is
    // distinct.
    for (auto& c : controllers)
        if (c && std::find(tabs_.begin(), tabs_.end(), c) == tabs_.end()) tabs_.push_back(c);
    for (size_t i = 0; i < tabs_.size(); ++i) {
        // A controller has one parent at a time, so it leaves any other parent before joining this
        // one.
        if (auto p = tabs_[i]->parentViewController(); p && p.get() != this) p->removeChildInternal(tabs_[i].get());
        addChildInternal(tabs_[i], i);
    }
    // The selection follows the controller, not the index: with C selected in A, B, C, a new list
    // C, A selects 0. If the old one is gone, the first tab is taken.
    size_t keep = NSNotFound;
    if (oldSelected) {
        auto it = std::find(tabs_.begin(), tabs_.end(), oldSelected);
        if (it != tabs_.end()) keep = size_t(it - tabs_.begin());
    }
    selected_ = NSNotFound;
    if (!tabs_.empty()) select(keep != NSNotFound ? keep : 0, false);
    // Needed for an empty list, where select is not called and the bar would keep its old buttons.
    refreshTabBarInternal();
}

void UITabBarController::setSelectedIndex(size_t index) {
    // Selecting in code goes straight to select, so the delegate is not asked or told.
    if (index >= tabs_.size() || index == selected_) return;
    select(index, false);
}

void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& vc) {
    auto it = std::find(tabs_.begin(), tabs_.end(), vc);
    if (it != tabs_.end()) setSelectedIndex(size_t(it - tabs_.begin()));
}

void UITabBarController::select(size_t index, bool animated) {
    auto keep = shared_from_this();
    auto old = selectedViewController();
    auto now = index < tabs_.size() ? tabs_[index] : nullptr;
    // Worked out once, so begin and end calls stay paired even if the view leaves the window in
    // between. Testing isViewLoaded first avoids loading the view just to ask.
    const bool onScreen = isOnScreenInternal() && isViewLoaded() && view()->window();
    if (onScreen && old && old != now) old->beginAppearanceInternal(false, animated);
    selected_ = index;
    if (onScreen && now && old != now) now->beginAppearanceInternal(true, animated);
    if (isViewLoaded()) {
        auto container = view();
        if (old && old != now && old->isViewLoaded() && old->view()->superview() == container)
            old->view()->removeFromSuperview();
        if (now && now->view()->superview() != container) container->insertSubviewBelowSubview(now->view(), tabBar());
    }
    // The buttons hold their own selected mark, so they are rebuilt after selected_ changes. Both
    // appearance ends wait until views, bar and layout are settled.
    refreshTabBarInternal();
    updateTabBarVisibilityInternal();
    layoutChildViewsInternal();
    if (onScreen && old && old != now) old->endAppearanceInternal(animated);
    if (onScreen && now && old != now) now->endAppearanceInternal(animated);
}

void UITabBarController::userSelectIndexInternal(size_t index) {
    if (index >= tabs_.size()) return;
    auto keep = shared_from_this();
    auto vc = tabs_[index];
    if (auto d = delegate())
        if (d->shouldSelectViewController(*this, vc) == false) return;
    if (index == selected_) {
        // Tapping the tab already selected returns its navigation stack to the root; the delegate
        // still hears of the selection afterwards.
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(vc)) nav->popToRootViewControllerAnimated(true);
    } else {
        select(index, false);
    }
    // Fetched again because the calls above may have replaced or released the delegate.
    if (auto d = delegate()) d->didSelectViewController(*this, vc);
}

} // namespace platform::ui
