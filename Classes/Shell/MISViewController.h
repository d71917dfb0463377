#pragma once
// The base of every screen: no layout under the bars, the grey background, the left and
// right bar items read once when the view loads, and goBack, which closes the screen.
#include "Platform/ui/UIViewController.h"

#include <memory>

namespace platform::ui {
class UIBarButtonItem;
}

class MISViewController : public platform::ui::UIViewController {
public:
    static std::shared_ptr<MISViewController> create();

    // The platform's, then: no extended layout (on 7.0 and later), the bar items from
    // leftBarButtonItem and rightBarButtonItem, background RGB 247, 247, 247.
    void viewDidLoad() override;

    // The cancel item on the first screen of its navigation stack, else the back item;
    // both run goBack. Screens that need another item override it.
    virtual std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem();
    // None in the base.
    virtual std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem();
    // The first screen of its stack dismisses the presented stack (animated); any other
    // screen pops its navigation controller (animated), which outside a stack is nothing.
    virtual void goBack();
    // Yes in the base; the navigation container decides by the touch and the stack alone.
    virtual bool canDragBack();

protected:
    // The first element of the navigation controller's stack is this screen.
    bool isRootOfNavigationStack() const;
};
