#pragma once
// UIViewController: a screen. Its view loads on first access (loadView, then
// viewDidLoad). Appearance callbacks reach the controllers that come on or leave
// the screen, container first, then its shown child (a navigation controller's top,
// a tab bar controller's selection). present/dismiss cover and uncover the window.
// With animation the end state applies inside the call and the did-callbacks and
// completions run on the next turn of the main loop; without, all inside the call.
#include "Platform/ui/Create.h"
#include "Platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class UIView;
class UINavigationItem;
class UITabBarItem;
class UINavigationController;
class UITabBarController;
struct UITouch;

enum UIRectEdge : unsigned {
    UIRectEdgeNone = 0,
    UIRectEdgeTop = 1 << 0,
    UIRectEdgeLeft = 1 << 1,
    UIRectEdgeBottom = 1 << 2,
    UIRectEdgeRight = 1 << 3,
    UIRectEdgeAll = 15,
};

enum class UIModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, Custom, OverFullScreen, OverCurrentContext };

class UIViewController : public std::enable_shared_from_this<UIViewController> {
public:
    UIViewController();
    virtual ~UIViewController();
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    static std::shared_ptr<UIViewController> create();
    // The init step run by every factory after construction.
    virtual void initialize() {}

    // ---- View ----
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(const std::shared_ptr<UIView>& view);
    // Default: a plain view of the main screen's bounds.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    // ---- Title and items ----
    const std::string& title() const { return title_; }
    // Also titles the navigation item and the tab bar item, as the platform does.
    virtual void setTitle(const std::string& title);
    // A controller that can be the first responder is it through its root view.
    virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    std::shared_ptr<UINavigationItem> navigationItem();
    // A navigation controller without an item of its own shows its root's.
    virtual std::shared_ptr<UITabBarItem> tabBarItem();
    virtual void setTabBarItem(const std::shared_ptr<UITabBarItem>& item);
    bool hasOwnTabBarItemInternal() const { return tabBarItem_ != nullptr; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges);
    bool extendedLayoutIncludesOpaqueBars() const { return extendedLayoutIncludesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool on) { extendedLayoutIncludesOpaqueBars_ = on; }
    bool automaticallyAdjustsScrollViewInsets() const { return automaticallyAdjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { automaticallyAdjustsScrollViewInsets_ = on; }
    UIModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle s) { modalPresentationStyle_ = s; }

    // ---- Related controllers ----
    std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<UIViewController>&) {}
    virtual void didMoveToParentViewController(const std::shared_ptr<UIViewController>&) {}
    // The nearest navigation / tab bar controller above (or presenting) this one.
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;
    // True in the disappearance callbacks of a controller that leaves its navigation stack
    // (a pop, a pop to the root or to a controller, setViewControllers without it); false
    // when it only goes under a pushed or presented one, and outside those callbacks.
    bool isMovingFromParentViewController() const { return movingFromParent_; }

    // ---- Presentation ----
    std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<UIViewController> presentingViewController() const;
    // Presented by the root of this controller's container chain; refused (error log)
    // while that root presents one or is not on screen.
    void presentViewController(const std::shared_ptr<UIViewController>& vc, bool animated,
                               std::function<void()> completion = nullptr);
    // A presenter dismisses what it presents (and all above it); a presented controller,
    // or a child of one, asks its presenter.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);

    // ---- Touches (default: to the view's superview) ----
    virtual void touchesBegan(const std::vector<UITouch>& touches);
    virtual void touchesMoved(const std::vector<UITouch>& touches);
    virtual void touchesEnded(const std::vector<UITouch>& touches);
    virtual void touchesCancelled(const std::vector<UITouch>& touches);

    // ---- Internal to the layer ----
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearanceInternal() const { return appearance_; }
    bool isOnScreenInternal() const { return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing; }
    // The child whose view a container shows (nullptr for a plain controller).
    virtual std::shared_ptr<UIViewController> shownChildInternal() const { return nullptr; }
    // Will-callbacks along the shown chain (container first), then the did-callbacks.
    void beginAppearanceInternal(bool appearing, bool animated);
    void endAppearanceInternal(bool animated);
    // The frame of this controller's view inside its container, from the bars around it.
    virtual void layoutChildViewsInternal() {}
    CGRect frameForContentInternal(double topBarBottom, bool tabBarShown, CGRect containerBounds) const;
    void setParentInternal(const std::shared_ptr<UIViewController>& parent) { parent_ = parent; }
    void addChildInternal(const std::shared_ptr<UIViewController>& child, size_t index);
    void removeChildInternal(const UIViewController* child);
    void setPresentedInternal(const std::shared_ptr<UIViewController>& vc) { presented_ = vc; }
    void setPresentingInternal(const std::shared_ptr<UIViewController>& vc) { presenting_ = vc; }
    // The snapshot's kind of this controller's view ("screen", "nav").
    virtual const char* snapshotKindInternal() const { return "screen"; }
    // The title the snapshot shows: title, else the navigation item's.
    std::string displayTitleInternal() const;
    // The root of the container chain.
    std::shared_ptr<UIViewController> containerRootInternal();
    // Called when the navigation item changed (a navigation controller refreshes its bar).
    void navigationItemChangedInternal();
    void setMovingFromParentInternal(bool moving) { movingFromParent_ = moving; }

private:
    std::shared_ptr<UIView> view_;
    std::string title_;
    std::shared_ptr<UINavigationItem> navigationItem_;
    std::shared_ptr<UITabBarItem> tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    unsigned edgesForExtendedLayout_ = UIRectEdgeAll;
    bool extendedLayoutIncludesOpaqueBars_ = false;
    bool automaticallyAdjustsScrollViewInsets_ = true;
    UIModalPresentationStyle modalPresentationStyle_ = UIModalPresentationStyle::FullScreen;
    std::weak_ptr<UIViewController> parent_;
    std::vector<std::shared_ptr<UIViewController>> children_;
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    Appearance appearance_ = Appearance::Disappeared;
    bool loadingView_ = false;
    bool movingFromParent_ = false;
};

} // namespace platform::ui
