/*
 * Shows one button per tab item and passes taps on to a handler set by the bar's owner. The bar
 * does not change its own selection on a tap: the owner decides and calls setItemsInternal again,
 * which rebuilds the buttons with the new mark. Layout then shares the width equally among them.
 */
#include "Platform/ui/UITabBar.h"

#include "Platform/ui/UIAppearance.h"
#include "Platform/ui/UIControl.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UITabBarItem.h"

namespace platform::ui {

namespace {
// One tab: a control that shows its item and reports taps to the bar.
class UITabBarButton : public UIControl {
public:
    std::shared_ptr<UITabBarItem> item;
    bool selectedTab = false;
    std::function<void()> onTap;

    void describe(Description& d) const override {
        d.kind = "tab";
        d.leaf = true;
        if (!item) return;
        if (!item->title().empty()) d.text = item->title();
        if (!item->isEnabled()) d.flags.push_back("disabled");
        if (selectedTab) d.flags.push_back("selected");
        // The picture is described only for a tab without a title, where nothing else would
        // identify it.
        if (item->title().empty()) {
            auto img = selectedTab && item->selectedImage() ? item->selectedImage() : item->image();
            if (img) d.extras.emplace_back("image", img->displayName());
        }
        if (item->badgeValue()) d.extras.emplace_back("badge", *item->badgeValue());
    }

protected:
    void didTapInside(const UITouch&) override {
        if (onTap) onTap();
    }
};
} // namespace

std::shared_ptr<UITabBar> UITabBar::create() { return ui::create<UITabBar>(); }

void UITabBar::initialize() {
    auto& a = UIAppearance::shared().tabBar;
    backgroundImage_ = a.backgroundImage;
    barTintColor_ = a.barTintColor;
    // An appearance without a tint leaves the view's own tint setting untouched.
    if (a.tintColor) setTintColor(a.tintColor);
}

std::shared_ptr<UITabBarItem> UITabBar::selectedItem() const {
    return selected_ < items_.size() ? items_[selected_] : nullptr;
}

std::shared_ptr<UIControl> UITabBar::buttonAtIndex(size_t index) const {
    return index < buttons_.size() ? buttons_[index] : nullptr;
}

void UITabBar::setItemsInternal(const std::vector<std::shared_ptr<UITabBarItem>>& items, size_t selected) {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    items_ = items;
    selected_ = selected;
    // The buttons belong to the bar, so a strong reference in their closures would form a cycle
    // and keep the bar alive for good.
    std::weak_ptr<UITabBar> weak = std::static_pointer_cast<UITabBar>(shared_from_this());
    for (size_t i = 0; i < items_.size(); ++i) {
        auto b = ui::create<UITabBarButton>();
        b->item = items_[i];
        b->selectedTab = i == selected;
        // Items must not be null here, although describe tolerates a button without one.
        b->setEnabled(items_[i]->isEnabled());
        b->onTap = [weak, i] {
            if (auto self = weak.lock(); self && self->onSelect_) {
                // The handler may come back into setItemsInternal, which drops the tapped button,
                // or may be replaced during the call; the local copy and self outlast both.
                auto f = self->onSelect_;
                f(i);
            }
        };
        buttons_.push_back(b);
        addSubview(b);
    }
    setNeedsLayout();
}

void UITabBar::layoutSubviews() {
    const CGRect b = bounds();
    if (buttons_.empty()) return;
    // A bar 320 wide with four tabs gives each 80, so the third starts at 160. The return above
    // avoids dividing by zero.
    const double w = b.width() / static_cast<double>(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame(CGRect{{w * static_cast<double>(i), 0}, {w, b.height()}});
}

void UITabBar::describe(Description& d) const { d.kind = "tabbar"; }

} // namespace platform::ui
