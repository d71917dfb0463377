#pragma once
// A window: its root controller's view fills it; presented controllers cover it.
// Windows start hidden; makeKeyAndVisible shows the window and makes it the key window.
// Changing the root: the old root's shown chain will/did disappear, the new root loads
// and will/did appear, all inside the call (when the window is visible).
#include "Platform/ui/UIView.h"

namespace platform::ui {

class UIImage;

class UIWindow : public UIView {
public:
    static std::shared_ptr<UIWindow> create(); // the main screen's bounds
    static std::shared_ptr<UIWindow> initWithFrame(const CGRect& frame);
    void initialize() override;

    std::shared_ptr<UIViewController> rootViewController() const { return root_; }
    void setRootViewController(const std::shared_ptr<UIViewController>& vc);
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    double windowLevel() const { return windowLevel_; }
    void setWindowLevel(double level) { windowLevel_ = level; }
    void setHidden(bool hidden) override;

    // The controller a person sees: the top of the presented chain, down through the
    // shown children of containers.
    std::shared_ptr<UIViewController> visibleLeafController() const;
    // A picture of the window's contents, named "capture:<class of the visible screen>".
    std::shared_ptr<UIImage> capture() const;

    void layoutSubviews() override;
    void describe(Description& d) const override;

private:
    std::shared_ptr<UIViewController> root_;
    double windowLevel_ = 0;
};

} // namespace platform::ui
