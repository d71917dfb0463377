#pragma once
// What a screen shows in the navigation bar: title or title view, left and right items,
// the back item it offers to the screen above it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class UIView;
class UIBarButtonItem;

class UINavigationItem : public std::enable_shared_from_this<UINavigationItem> {
public:
    static std::shared_ptr<UINavigationItem> initWithTitle(const std::string& title);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::shared_ptr<UIView>& titleView() const { return titleView_; }
    void setTitleView(const std::shared_ptr<UIView>& view);
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated = false);
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated = false);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items);
    const std::shared_ptr<UIBarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);

    // Internal to the layer: told of every change (the navigation bar rebuilds).
    void setChangeHandlerInternal(std::function<void()> handler) { onChange_ = std::move(handler); }

private:
    void changed();

    std::string title_;
    std::shared_ptr<UIView> titleView_;
    std::vector<std::shared_ptr<UIBarButtonItem>> left_, right_;
    std::shared_ptr<UIBarButtonItem> back_;
    bool hidesBackButton_ = false;
    std::function<void()> onChange_;
};

} // namespace platform::ui
