/*
 * Stores an on/off state that a tap flips before the action is sent, so handlers read the new
 * state. Its size is fixed: the intrinsic size and sizeThatFits return the same numbers that
 * initialize puts in the frame, so the three must change together.
 */
#pragma once
// A switch (51 × 31): a user toggle flips it, then value-changed; setOn sends nothing.
#include "Platform/ui/UIControl.h"

namespace platform::ui {

class UISwitch : public UIControl {
public:
    static std::shared_ptr<UISwitch> create();
    void initialize() override;

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    const std::optional<UIColor>& onTintColor() const { return onTintColor_; }
    void setOnTintColor(std::optional<UIColor> c) { onTintColor_ = std::move(c); }
    const std::optional<UIColor>& thumbTintColor() const { return thumbTintColor_; }
    void setThumbTintColor(std::optional<UIColor> c) { thumbTintColor_ = std::move(c); }

    CGSize intrinsicContentSize() const override { return CGSize{51, 31}; }
    CGSize sizeThatFits(CGSize) const override { return CGSize{51, 31}; }
    void describe(Description& d) const override;

protected:
    void didTapInside(const UITouch& touch) override;

private:
    bool on_ = false;
    // Empty means no colour was chosen; initialize fills the first from the shared appearance.
    std::optional<UIColor> onTintColor_, thumbTintColor_;
};

} // namespace platform::ui
