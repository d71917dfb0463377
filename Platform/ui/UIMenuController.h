#pragma once
// The shared edit menu: items of a title and an action name, pointed at a rectangle
// of a view. It shows only the items that a responder on the chain from the first
// responder (the first responder, its superviews and their controllers) accepts
// through UIMenuResponder::canPerformAction; an item picked is performed by the
// nearest responder that accepts it. Every hide (in code, after a pick, or by a touch
// elsewhere, which the driver gives before the touch) posts
// UIMenuControllerDidHideMenuNotification with no object.
#include "Platform/ui/Geometry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class UIView;

inline constexpr std::string_view UIMenuControllerDidHideMenuNotification = "UIMenuControllerDidHideMenuNotification";

struct UIMenuItem {
    std::string title;
    std::string action;
    bool operator==(const UIMenuItem&) const = default;
};

// A view or a controller that answers menu actions.
class UIMenuResponder {
public:
    virtual ~UIMenuResponder() = default;
    virtual bool canPerformAction(const std::string& action) = 0;
    virtual void performMenuAction(const std::string& action) = 0;
};

class UIMenuController {
public:
    static std::shared_ptr<UIMenuController> sharedMenuController();

    const std::vector<UIMenuItem>& menuItems() const { return items_; }
    void setMenuItems(std::vector<UIMenuItem> items) { items_ = std::move(items); }
    // The rectangle, in the view's coordinates, the menu points at.
    void setTargetRect(const CGRect& rect, const std::shared_ptr<UIView>& view);
    CGRect targetRect() const { return targetRect_; }
    std::shared_ptr<UIView> targetView() const { return targetView_.lock(); }

    bool isMenuVisible() const { return visible_; }
    // Showing asks the responders which items to show; with none accepted nothing
    // shows. Hiding a shown menu posts the did-hide notification.
    void setMenuVisible(bool visible, bool animated = false);
    // Asks the responders again (the items or the first responder changed).
    void update();
    // The items shown (empty while hidden).
    const std::vector<UIMenuItem>& visibleItems() const { return shown_; }

    // ---- Internal to the layer (the driver) ----
    // Hides the menu and performs the shown item of that title; false when none shows.
    bool pickInternal(const std::string& title);
    // A touch elsewhere: the menu hides.
    void touchElsewhereInternal();

private:
    std::vector<UIMenuItem> items_, shown_;
    CGRect targetRect_;
    std::weak_ptr<UIView> targetView_;
    bool visible_ = false;
};

// The general pasteboard: one text.
class UIPasteboard {
public:
    static std::shared_ptr<UIPasteboard> generalPasteboard();
    const std::string& string() const { return string_; }
    void setString(const std::string& s) { string_ = s; }

private:
    std::string string_;
};

} // namespace platform::ui
