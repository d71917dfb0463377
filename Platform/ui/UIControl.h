#pragma once
// A control: enabled, selected and highlighted states and target-actions per control
// event. A reachable, enabled control that is tapped: highlighted on, touch-down
// actions, highlighted off, touch-up-inside actions. Changes made in code send nothing.
#include "Platform/ui/UIControlState.h"
#include "Platform/ui/UIView.h"

#include <functional>
#include <vector>

namespace platform::ui {

// Where a control places its content (a button's image and title) within its bounds.
enum class UIControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class UIControlContentVerticalAlignment { Center, Top, Bottom, Fill };

class UIControl : public UIView {
public:
    static std::shared_ptr<UIControl> create();

    // The platform's target and action as one function; run in the order added.
    // Returns a token for removeTarget.
    size_t addTarget(std::function<void()> action, unsigned events);
    size_t addTargetWithSender(std::function<void(UIControl&)> action, unsigned events);
    void removeTarget(size_t token);
    void removeAllTargets();
    bool hasActionsForControlEvents(unsigned events) const;
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    bool isTracking() const { return tracking_; }
    unsigned state() const;
    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a);
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment a);

    // Touch tracking: touch down, drag enter/exit, touch up inside/outside, cancel.
    void touchesBegan(const std::vector<UITouch>& touches) override;
    void touchesMoved(const std::vector<UITouch>& touches) override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    void touchesCancelled(const std::vector<UITouch>& touches) override;

protected:
    virtual void stateDidChange() {}
    // A completed tap inside (after the touch-up-inside actions): switches, segments, fields.
    virtual void didTapInside(const UITouch&) {}

private:
    bool isInsideForTracking(const UITouch& t) const;

    // One of the two actions is set (kept as given, not wrapped in another function).
    struct Target {
        size_t token;
        unsigned events;
        std::function<void()> action;
        std::function<void(UIControl&)> actionWithSender;
    };
    size_t addTargetEntry(Target target);
    std::vector<Target> targets_;
    size_t nextToken_ = 1;
    bool enabled_ = true, selected_ = false, highlighted_ = false;
    bool tracking_ = false, touchInside_ = false;
    UIControlContentHorizontalAlignment horizontalAlignment_ = UIControlContentHorizontalAlignment::Center;
    UIControlContentVerticalAlignment verticalAlignment_ = UIControlContentVerticalAlignment::Center;
};

} // namespace platform::ui
