#pragma once
// Tabs of controllers. Selection in code asks no delegate (will- then did-callbacks
// inside the call). A user tap: shouldSelectViewController (a refusal stops), the
// selection, didSelectViewController; tapping the selected tab pops its navigation
// stack to the root, animated, and still calls didSelect. The tab bar hides while a
// controller of the selected navigation stack hides the bottom bar when pushed.
#include "Platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class UITabBar;
class UITabBarController;

class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;
    virtual std::optional<bool> shouldSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) {
        return std::nullopt;
    }
    virtual void didSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) {}
};

class UITabBarController : public UIViewController {
public:
    static std::shared_ptr<UITabBarController> create();

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return tabs_; }
    virtual void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                    bool animated = false);
    // NSNotFound when there are no tabs.
    size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(size_t index);
    std::shared_ptr<UIViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<UIViewController>& vc);
    std::shared_ptr<UITabBar> tabBar();

    std::shared_ptr<UITabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITabBarControllerDelegate>& d) { delegate_ = d; }

    void loadView() override;

    // Internal to the layer.
    std::shared_ptr<UIViewController> shownChildInternal() const override { return selectedViewController(); }
    void layoutChildViewsInternal() override;
    void refreshTabBarInternal();
    void updateTabBarVisibilityInternal();
    // A person tapped tab `index`.
    void userSelectIndexInternal(size_t index);

private:
    void select(size_t index, bool animated);

    std::vector<std::shared_ptr<UIViewController>> tabs_;
    size_t selected_ = static_cast<size_t>(-1);
    std::shared_ptr<UITabBar> tabBar_;
    std::weak_ptr<UITabBarControllerDelegate> delegate_;
};

} // namespace platform::ui
