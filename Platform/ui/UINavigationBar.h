#pragma once
// The navigation bar (0, 20, W, 44): the top item's title (or title view), its left
// items or, above the first screen, a back button, and its right items.
#include "Platform/ui/TextAttributes.h"
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class UIImage;
class UINavigationItem;
class UILabel;
class UIButton;

class UINavigationBar : public UIView {
public:
    static std::shared_ptr<UINavigationBar> create();
    void initialize() override;

    std::shared_ptr<UINavigationItem> topItem() const;
    std::shared_ptr<UINavigationItem> backItem() const;
    const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return items_; }

    const std::shared_ptr<UIImage>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const std::shared_ptr<UIImage>& image) { backgroundImage_ = image; }
    const TextAttributes& titleTextAttributes() const { return titleTextAttributes_; }
    void setTitleTextAttributes(const TextAttributes& a) { titleTextAttributes_ = a; }
    const std::optional<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<UIColor> c) { barTintColor_ = std::move(c); }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }

    // The button shown for going back (nullptr when none is shown).
    std::shared_ptr<UIButton> backButton() const { return backButton_; }
    // The title shown: the top item's title (the title view's text is not read).
    std::string displayedTitle() const;

    void describe(Description& d) const override;
    void layoutSubviews() override;

    // Internal to the layer: the navigation controller's stack of items and its back action.
    void setItemsInternal(const std::vector<std::shared_ptr<UINavigationItem>>& items);
    void setBackActionInternal(std::function<void()> back) { backAction_ = std::move(back); }
    void rebuildInternal();

private:
    std::vector<std::shared_ptr<UINavigationItem>> items_;
    std::shared_ptr<UIImage> backgroundImage_;
    TextAttributes titleTextAttributes_;
    std::optional<UIColor> barTintColor_;
    bool translucent_ = true;
    std::vector<std::shared_ptr<UIView>> leftViews_, rightViews_;
    std::shared_ptr<UIView> titleView_;
    std::shared_ptr<UIButton> backButton_;
    std::function<void()> backAction_;
};

} // namespace platform::ui
