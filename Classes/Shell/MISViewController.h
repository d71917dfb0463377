#pragma once
// The base of every screen: no layout under the bars, the grey background, the left and
// right bar items read once when the view loads, and goBack, which closes the screen.
#include "Platform/ui/UIViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class UIBarButtonItem;
}

class MISViewController : public platform::ui::UIViewController {
public:
    static std::shared_ptr<MISViewController> create();

    // The platform's, then: no extended layout (on 7.0 and later), the bar items from
    // leftBarButtonItem and rightBarButtonItem, background RGB 247, 247, 247.
    void viewDidLoad() override;
    // A title is one line of the bar, and many come from outside (a web page's title, a
    // contact's or a group's name): the screen keeps and shows the start of a long one
    // (Utils::shownText at a line's bound), never lays out megabytes of it.
    void setTitle(const std::string& title) override;

    // The cancel item on the first screen of its navigation stack, else the back item;
    // both run goBack. Screens that need another item override it.
    virtual std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem();
    // None in the base.
    virtual std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem();
    // The first screen of its stack dismisses the presented stack (animated); any other
    // screen pops its navigation controller (animated), which outside a stack is nothing.
    virtual void goBack();
    // Takes the screen off its navigation stack whatever lies above it: a screen on top
    // goes back (goBack), one below leaves the stack without moving what is shown. For a
    // screen whose own request failed while another screen was opened over it.
    void leavePage();
    // Yes in the base; the navigation container decides by the touch and the stack alone.
    virtual bool canDragBack();

    // ---- Link shares to WeChat (MISViewController+WeChat.cpp) ----
    // A link with its title, description and the app icon as thumbnail, to a WeChat chat
    // (scene 0) or to the moments (scene 1); nothing without WeChat (canShareToWX).
    void shareToWXSessionTitle(const std::string& title, const std::string& urlString, const std::string& description);
    void shareToWXTimeLineTitle(const std::string& title, const std::string& urlString, const std::string& description);
    // WeChat is installed; otherwise the alert "您尚未安装微信，不可使用此功能" and false.
    bool canShareToWX();

protected:
    // The first element of the navigation controller's stack is this screen.
    bool isRootOfNavigationStack() const;
};
