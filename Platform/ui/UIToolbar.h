#pragma once
// A toolbar: a light bar (44 points high where it is used) holding bar button items left
// to right. A plain item shows as a button with its title or image (a person taps it by
// its title), a fixed space takes its item's width, and flexible spaces share what room
// is left equally (none when the items overfill the bar). Items stand edge to edge: the
// callers' fixed spaces give the margins. Each item's view is centred on the bar's height.
#include "Platform/ui/UIView.h"

#include <memory>
#include <vector>

namespace platform::ui {

class UIBarButtonItem;

enum class UIBarStyle { Default, Black };

class UIToolbar : public UIView {
public:
    static std::shared_ptr<UIToolbar> create();
    static std::shared_ptr<UIToolbar> initWithFrame(const CGRect& frame);
    void initialize() override;

    UIBarStyle barStyle() const { return barStyle_; }
    // The default style is a light bar, the black one dark.
    void setBarStyle(UIBarStyle style);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
    // Shows the items in place of those shown before.
    void setItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items);

    void layoutSubviews() override;
    void describe(Description& d) const override;

private:
    UIBarStyle barStyle_ = UIBarStyle::Default;
    std::vector<std::shared_ptr<UIBarButtonItem>> items_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
};

} // namespace platform::ui
