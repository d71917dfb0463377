#include "Platform/ui/UISwitch.h"

#include "Platform/ui/UIAppearance.h"

namespace platform::ui {

std::shared_ptr<UISwitch> UISwitch::create() { return ui::create<UISwitch>(); }

void UISwitch::initialize() {
    setFrame(CGRect{{0, 0}, {51, 31}});
    // A switch keeps its own size: beside a label in a row it is the label that stretches.
    setContentHuggingPriority(750, UILayoutConstraintAxis::Horizontal);
    setContentHuggingPriority(750, UILayoutConstraintAxis::Vertical);
    onTintColor_ = UIAppearance::shared().switchControl.onTintColor;
}

void UISwitch::setOn(bool on, bool) { on_ = on; }

void UISwitch::didTapInside(const UITouch&) {
    on_ = !on_;
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISwitch::describe(Description& d) const {
    d.kind = "switch";
    d.leaf = true;
    if (!isEnabled()) d.flags.push_back("disabled");
    d.flags.push_back(on_ ? "on" : "off");
}

} // namespace platform::ui
