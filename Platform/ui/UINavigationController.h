#pragma once
// A navigation stack. push: the stack gains the controller now; it loads; the
// delegate's willShow; the old top's viewWillDisappear, the new top's viewWillAppear;
// the views swap. Finish (next turn when animated): viewDidDisappear, viewDidAppear,
// didShow. pop likewise with the roles swapped (the popped controller is released after
// its last callback). popToRoot, popToViewController and setViewControllers change the
// stack now and call only the old and the new top. Off-screen stacks change silently.
#include "Platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class UINavigationBar;
class UINavigationController;

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void willShowViewController(UINavigationController&, const std::shared_ptr<UIViewController>&, bool) {}
    virtual void didShowViewController(UINavigationController&, const std::shared_ptr<UIViewController>&, bool) {}
};

class UINavigationController : public UIViewController {
public:
    static std::shared_ptr<UINavigationController> create();
    static std::shared_ptr<UINavigationController> initWithRootViewController(
        const std::shared_ptr<UIViewController>& root);

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
    virtual void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                    bool animated = false);
    virtual void pushViewController(const std::shared_ptr<UIViewController>& vc, bool animated);
    virtual std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    virtual std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    virtual std::vector<std::shared_ptr<UIViewController>> popToViewController(
        const std::shared_ptr<UIViewController>& vc, bool animated);
    std::shared_ptr<UIViewController> topViewController() const;
    // The top's presented controller when it presents one, else the top.
    std::shared_ptr<UIViewController> visibleViewController() const;

    std::shared_ptr<UINavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UINavigationControllerDelegate>& d) { delegate_ = d; }

    void loadView() override;
    std::shared_ptr<UITabBarItem> tabBarItem() override;

    // Internal to the layer.
    std::shared_ptr<UIViewController> shownChildInternal() const override { return topViewController(); }
    void layoutChildViewsInternal() override;
    const char* snapshotKindInternal() const override { return "nav"; }
    void refreshBarInternal();

private:
    void replaceStack(std::vector<std::shared_ptr<UIViewController>> stack, bool animated);
    void showTop(const std::shared_ptr<UIViewController>& oldTop);

    std::vector<std::shared_ptr<UIViewController>> stack_;
    std::shared_ptr<UINavigationBar> bar_;
    bool barHidden_ = false;
    std::weak_ptr<UINavigationControllerDelegate> delegate_;
};

} // namespace platform::ui
