/*
 * Declares a bar that mirrors its owner's tabs rather than managing them. Items and the selected
 * index arrive together through setItemsInternal, and taps leave through the select handler, so
 * the two sides stay in step only if the owner answers a tap with a fresh setItemsInternal call.
 */
#pragma once
// The tab bar (0, H − 49, W, 49): one button per item, the selected one marked.
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class UIImage;
class UITabBarItem;
class UIControl;

class UITabBar : public UIView {
public:
    static std::shared_ptr<UITabBar> create();
    void initialize() override;

    const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return items_; }
    std::shared_ptr<UITabBarItem> selectedItem() const;
    const std::shared_ptr<UIImage>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const std::shared_ptr<UIImage>& image) { backgroundImage_ = image; }
    const std::optional<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<UIColor> c) { barTintColor_ = std::move(c); }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }
    // The button of a tab (nullptr out of range).
    std::shared_ptr<UIControl> buttonAtIndex(size_t index) const;

    void layoutSubviews() override;
    void describe(Description& d) const override;

    // Internal to the layer.
    void setItemsInternal(const std::vector<std::shared_ptr<UITabBarItem>>& items, size_t selected);
    // The handler gets the index of the tapped tab, including a tab that is already selected.
    void setSelectHandlerInternal(std::function<void(size_t)> handler) { onSelect_ = std::move(handler); }

private:
    std::vector<std::shared_ptr<UITabBarItem>> items_;
    std::vector<std::shared_ptr<UIControl>> buttons_;
    // Starts as the largest size_t, past the end of any list, so selectedItem returns null until
    // items are set.
    size_t selected_ = static_cast<size_t>(-1);
    std::shared_ptr<UIImage> backgroundImage_;
    std::optional<UIColor> barTintColor_;
    bool translucent_ = true;
    std::function<void(size_t)> onSelect_;
};

} // namespace platform::ui
