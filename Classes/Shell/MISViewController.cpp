/*
 * Gives each screen its bars, background and way out. viewDidLoad asks the virtual
 * leftBarButtonItem and rightBarButtonItem once, so a subclass changes a bar by overriding them,
 * not by repeating the set-up. The screen's place in its navigation stack decides both the look of
 * the left item and what goBack does, and leavePage falls back on goBack unless another screen
 * lies on top.
 */
#include "Shell/MISViewController.h"

#include "Core/Utils.h"
#include "Platform/Bundle.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIView.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <cstdlib>

using namespace platform::ui;

std::shared_ptr<MISViewController> MISViewController::create() { return platform::ui::create<MISViewController>(); }

void MISViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // atof stops at the second dot, so "7.1.2" reads as 7.1 and passes, while "6.1.3" reads as 6.1
    // and skips both layout calls.
    if (std::atof(platform::Device::systemVersion().c_str()) >= 7.0) {
        setEdgesForExtendedLayout(UIRectEdgeNone);
        setExtendedLayoutIncludesOpaqueBars(false);
    }
    auto item = navigationItem();
    item->setLeftBarButtonItem(leftBarButtonItem());
    item->setRightBarButtonItem(rightBarButtonItem());
    view()->setBackgroundColor(UIColor::rgb(247, 247, 247));
}

void MISViewController::setTitle(const std::string& title) {
    UIViewController::setTitle(Utils::shownText(title, Utils::kShownLineLength));
}

bool MISViewController::isRootOfNavigationStack() const {
    auto nav = navigationController();
    return nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this;
}

std::shared_ptr<UIBarButtonItem> MISViewController::leftBarButtonItem() {
    auto action = weakAction(this, &MISViewController::goBack);
    // Chosen when the item is built; goBack tests the stack again at each tap.
    return isRootOfNavigationStack() ? Utils::cancelItemWith(action) : Utils::backItemWith(action);
}

std::shared_ptr<UIBarButtonItem> MISViewController::rightBarButtonItem() { return nullptr; }

void MISViewController::goBack() {
    if (isRootOfNavigationStack()) {
        dismissViewControllerAnimated(true);
        return;
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MISViewController::leavePage() {
    auto nav = navigationController();
    auto self = shared_from_this();
    if (!nav || nav->topViewController() == self) {
        goBack();
        return;
    }
    auto stack = nav->viewControllers();
    // Works on a copy of the stack: with A, this, B it hands back A, B, and B stays on screen
    // without animation.
    stack.erase(std::remove(stack.begin(), stack.end(), self), stack.end());
    nav->setViewControllers(stack, false);
}

bool MISViewController::canDragBack() { return true; }
