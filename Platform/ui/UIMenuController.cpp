/*
 * Filters the shared menu's items through the responder chain and performs the picked one. Showing
 * and update both store the accepted items in shown_. Hiding, picking and a touch elsewhere all
 * end in setMenuVisible(false), the one place that posts the notification. The chain is walked
 * afresh for every question, so a new first responder counts at once for a pick but alters shown_
 * only through update or another show.
 */
#include "Platform/ui/UIMenuController.h"

#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIKitState.h"
#include "Platform/ui/UIView.h"
#include "Platform/ui/UIViewController.h"

namespace platform::ui {

namespace {

// The responders from the first responder outwards: each view, then its controller.
std::vector<UIMenuResponder*> menuResponderChain() {
    // The pointers do not own the responders, so the list is for immediate use and must not be
    // stored.
    std::vector<UIMenuResponder*> chain;
    for (auto v = UIKitState::shared().firstResponder.lock(); v; v = v->superview()) {
        if (auto* r = dynamic_cast<UIMenuResponder*>(v.get())) chain.push_back(r);
        if (auto vc = v->viewController())
            if (auto* r = dynamic_cast<UIMenuResponder*>(vc.get())) chain.push_back(r);
    }
    return chain;
}

UIMenuResponder* menuTargetFor(const std::string& action) {
    for (auto* r : menuResponderChain())
        if (r->canPerformAction(action)) return r;
    return nullptr;
}

} // namespace

std::shared_ptr<UIMenuController> UIMenuController::sharedMenuController() {
    return Singletons::get<UIMenuController>([] { return std::make_shared<UIMenuController>(); });
}

void UIMenuController::setTargetRect(const CGRect& rect, const std::shared_ptr<UIView>& view) {
    targetRect_ = rect;
    targetView_ = view;
}

namespace {
std::vector<UIMenuItem> menuAcceptedItems(const std::vector<UIMenuItem>& items) {
    std::vector<UIMenuItem> shown;
    for (const auto& item : items)
        if (menuTargetFor(item.action)) shown.push_back(item);
    return shown;
}
} // namespace

void UIMenuController::update() {
    if (!visible_) return;
    shown_ = menuAcceptedItems(items_);
    if (shown_.empty()) setMenuVisible(false); // it was shown: its hiding is told
}

void UIMenuController::setMenuVisible(bool visible, bool) {
    if (visible) {
        // A menu with nothing to offer does not show (and so never hides).
        shown_ = menuAcceptedItems(items_);
        visible_ = !shown_.empty();
        return;
    }
    if (!visible_) return;
    // The state is cleared before the post, so an observer finds the menu hidden, and a second
    // hide returns early.
    visible_ = false;
    shown_.clear();
    NotificationCenter::defaultCenter().postNotificationName(UIMenuControllerDidHideMenuNotification);
}

bool UIMenuController::pickInternal(const std::string& title) {
    if (!visible_) return false;
    for (const auto& item : shown_) {
        if (item.title != title) continue;
        // Copied because hiding clears shown_, which destroys the item referred to here. The
        // target is looked up after the hide; if no responder accepts the action by then, nothing
        // is performed and the result is still true.
        const std::string action = item.action;
        setMenuVisible(false);
        if (auto* target = menuTargetFor(action)) target->performMenuAction(action);
        return true;
    }
    return false;
}

void UIMenuController::touchElsewhereInternal() { setMenuVisible(false); }

std::shared_ptr<UIPasteboard> UIPasteboard::generalPasteboard() {
    return Singletons::get<UIPasteboard>([] { return std::make_shared<UIPasteboard>(); });
}

} // namespace platform::ui
