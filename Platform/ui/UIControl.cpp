/*
 * Turns touches into control events and runs the actions registered for them. A touch that begins
 * on an enabled control sets tracking_, and the later touch methods do nothing without it.
 * touchInside_ remembers the last known side, so enter and exit events go out only on a crossing.
 * Events are sent through sendActionsForControlEvents, which tolerates actions that change the
 * target list.
 */
#include "Platform/ui/UIControl.h"

#include "Platform/ui/UITouch.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<UIControl> UIControl::create() { return ui::create<UIControl>(); }

size_t UIControl::addTarget(std::function<void()> action, unsigned events) {
    // An empty function adds no entry and returns 0, so each stored target has exactly one
    // callable action.
    if (!action) return 0;
    return addTargetEntry(Target{0, events, std::move(action), nullptr});
}

size_t UIControl::addTargetWithSender(std::function<void(UIControl&)> action, unsigned events) {
    if (!action) return 0;
    return addTargetEntry(Target{0, events, nullptr, std::move(action)});
}

size_t UIControl::addTargetEntry(Target target) {
    // Replaces the placeholder 0 that both callers put in the entry.
    target.token = nextToken_++;
    targets_.push_back(std::move(target));
    return targets_.back().token;
}

void UIControl::removeTarget(size_t token) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [&](const Target& t) { return t.token == token; }),
                   targets_.end());
}

void UIControl::removeAllTargets() { targets_.clear(); }

bool UIControl::hasActionsForControlEvents(unsigned events) const {
    return std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) { return (t.events & events) != 0; });
}

void UIControl::sendActionsForControlEvents(unsigned events) {
    // An action may drop the last outside reference to the control, which must survive the loop.
    auto keep = shared_from_this();
    auto targets = targets_; // an action may add or remove targets
    for (auto& t : targets)
        if (t.events & events) {
            // The loop runs over a copy, so the live list is checked by token each time: a target
            // removed by an earlier action is skipped, and one added meanwhile waits for the next
            // event.
            bool still = std::any_of(targets_.begin(), targets_.end(), [&](const Target& x) { return x.token == t.token; });
            if (!still) continue;
            if (t.action) t.action();
            else t.actionWithSender(*this);
        }
}

void UIControl::setEnabled(bool enabled) {
    // stateDidChange is called even when the value is the same, here and in the two setters below.
    enabled_ = enabled;
    stateDidChange();
}

void UIControl::setSelected(bool selected) {
    selected_ = selected;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    stateDidChange();
}

// The flags combine, so a selected control under a finger reports both selected and highlighted.
unsigned UIControl::state() const {
    unsigned s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

bool UIControl::isInsideForTracking(const UITouch& t) const {
    // The platform keeps a touch "inside" up to about 70 points beyond the bounds.
    CGPoint p = t.locationInView(this);
    // Negative insets enlarge the rectangle: bounds of 100 by 40 accept x from -70 to 170 and y
    // from -70 to 110.
    return bounds().insetBy(-70, -70).contains(p);
}

void UIControl::touchesBegan(const std::vector<UITouch>& touches) {
    if (!enabled_ || touches.empty()) return;
    auto keep = shared_from_this();
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(UIControlEventTouchDown);
}

void UIControl::touchesMoved(const std::vector<UITouch>& touches) {
    if (!tracking_ || touches.empty()) return;
    auto keep = shared_from_this();
    // Only the first touch decides whether the control counts as touched inside.
    bool inside = isInsideForTracking(touches.front());
    if (inside != touchInside_) {
        touchInside_ = inside;
        setHighlighted(inside);
        // A crossing sends two events, the enter or exit first and then the drag event below.
        sendActionsForControlEvents(inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit);
    }
    sendActionsForControlEvents(inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside);
}

void UIControl::touchesEnded(const std::vector<UITouch>& touches) {
    if (!tracking_ || touches.empty()) return;
    auto keep = shared_from_this();
    // Cleared before any action runs, so a cancel that arrives from within an action finds nothing
    // to do.
    tracking_ = false;
    bool inside = isInsideForTracking(touches.front());
    setHighlighted(false);
    if (inside) {
        sendActionsForControlEvents(UIControlEventTouchUpInside);
        // The hook runs after the actions, so it sees whatever they changed.
        didTapInside(touches.front());
    } else {
        sendActionsForControlEvents(UIControlEventTouchUpOutside);
    }
}

void UIControl::touchesCancelled(const std::vector<UITouch>&) {
    if (!tracking_) return;
    auto keep = shared_from_this();
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEventTouchCancel);
}

void UIControl::setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) {
    // An unchanged value returns early and requests no layout.
    if (horizontalAlignment_ == a) return;
    horizontalAlignment_ = a;
    setNeedsLayout();
}

void UIControl::setContentVerticalAlignment(UIControlContentVerticalAlignment a) {
    if (verticalAlignment_ == a) return;
    verticalAlignment_ = a;
    setNeedsLayout();
}

} // namespace platform::ui
