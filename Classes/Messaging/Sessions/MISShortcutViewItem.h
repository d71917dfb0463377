#pragma once
// One item of the quick-send bar: a round 50-point icon button, a caption under it and
// a numeric badge on the button's upper right corner, laid out by constraints.
// Other shortcut grids reuse the parts (button, 12-point caption, badge) and place them
// their own way (layoutParts).
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
class UIControl;
class UILabel;
} // namespace platform::ui

class MISBadgeView;

class MISShortcutViewItem : public platform::ui::UIView {
public:
    static std::shared_ptr<MISShortcutViewItem> autoLayoutShortcutViewItem();
    static std::shared_ptr<MISShortcutViewItem> create();
    void initialize() override;

    void setTitle(const std::string& title);
    // The normal image of that name, the highlighted one of the name followed by "HL".
    void setImageName(const std::string& imageName);
    void setBadgeValue(int64_t value);
    // Copies the item's tag to the button, then sends `action` on touch up inside.
    void addTarget(std::function<void(platform::ui::UIControl&)> action);

    const std::shared_ptr<platform::ui::UIButton>& button() const { return button_; }
    const std::shared_ptr<platform::ui::UILabel>& label() const { return label_; }
    const std::shared_ptr<MISBadgeView>& badgeView() const { return badgeView_; }

protected:
    // Places the button, caption and badge once they are in the item.
    virtual void layoutParts();

private:
    std::shared_ptr<platform::ui::UIButton> button_;
    std::shared_ptr<platform::ui::UILabel> label_;
    std::shared_ptr<MISBadgeView> badgeView_;
};
