/*
 * Keeps the dialogs in one vector of the shared UIKitState, whose back is the top dialog. Dialogs
 * are compared by address, and the vector shares ownership of them until they are removed.
 */
#include "Platform/ui/UIDialogStack.h"

#include "Platform/ui/UIKitState.h"
#include "Platform/ui/UIView.h"

#include <algorithm>

namespace platform::ui {

// Returns a copy, so a caller's loop survives a push or remove.
std::vector<std::shared_ptr<UIView>> UIDialogStack::dialogs() { return UIKitState::shared().dialogs; }

std::shared_ptr<UIView> UIDialogStack::top() {
    auto& d = UIKitState::shared().dialogs;
    return d.empty() ? nullptr : d.back();
}

void UIDialogStack::push(const std::shared_ptr<UIView>& dialog) {
    auto& d = UIKitState::shared().dialogs;
    // A dialog already present keeps its place; it is not raised to the top.
    if (std::find(d.begin(), d.end(), dialog) == d.end()) d.push_back(dialog);
}

void UIDialogStack::remove(const UIView* dialog) {
    auto& d = UIKitState::shared().dialogs;
    auto it = std::find_if(d.begin(), d.end(), [&](const auto& v) { return v.get() == dialog; });
    if (it == d.end()) return;
    auto keep = *it; // released after the erase, outside the vector
    d.erase(it);
}

} // namespace platform::ui
