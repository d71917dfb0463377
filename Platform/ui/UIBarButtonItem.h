#pragma once
// A navigation bar or toolbar item: a custom view, or a title or image shown as a button
// that runs the item's action on touch-up-inside; or, in a toolbar, a space (flexible,
// or fixed at the item's width) that shows nothing.
#include "Platform/ui/UIColor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class UIView;
class UIImage;

enum class UIBarButtonItemStyle { Plain, Bordered, Done };

enum class UIBarButtonSystemItem {
    Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize, Bookmarks,
    Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo,
};

class UIBarButtonItem : public std::enable_shared_from_this<UIBarButtonItem> {
public:
    // The target and action of the platform, as one function (bind with weakAction).
    using Action = std::function<void()>;

    static std::shared_ptr<UIBarButtonItem> initWithTitle(const std::string& title, UIBarButtonItemStyle style,
                                                          Action action);
    static std::shared_ptr<UIBarButtonItem> initWithImage(const std::shared_ptr<UIImage>& image,
                                                          UIBarButtonItemStyle style, Action action);
    static std::shared_ptr<UIBarButtonItem> initWithCustomView(const std::shared_ptr<UIView>& view);
    // Titles as the device's Chinese locale shows them ("完成", "取消", "编辑", …).
    static std::shared_ptr<UIBarButtonItem> initWithBarButtonSystemItem(UIBarButtonSystemItem item, Action action);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(const std::shared_ptr<UIImage>& image);
    const std::shared_ptr<UIView>& customView() const { return customView_; }
    void setCustomView(const std::shared_ptr<UIView>& view);
    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle s) { style_ = s; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    const std::optional<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> c) { tintColor_ = std::move(c); }
    double width() const { return width_; }
    void setWidth(double w) { width_ = w; }
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    // The item's spoken name (what a screen reader says, and the console's tap finds),
    // given to the view the bar shows for it: an icon says in words what it does.
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(const std::string& label);

    // The system item it was made as, if any.
    const std::optional<UIBarButtonSystemItem>& systemItem() const { return systemItem_; }
    // A flexible or fixed space: no view, only room in a toolbar.
    bool isSpace() const;

    // Internal to the layer: the view the bar shows for this item (none for a space).
    std::shared_ptr<UIView> barViewInternal();

private:
    void refreshButton();

    std::string title_;
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIView> customView_;
    std::shared_ptr<UIView> button_; // made for title and image items
    UIBarButtonItemStyle style_ = UIBarButtonItemStyle::Plain;
    bool enabled_ = true;
    int64_t tag_ = 0;
    std::optional<UIColor> tintColor_;
    double width_ = 0;
    Action action_;
    std::optional<UIBarButtonSystemItem> systemItem_;
    std::string accessibilityLabel_;
};

} // namespace platform::ui
