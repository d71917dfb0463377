/*
 * Hands each layout pass to the view's controller, if it has one, and marks the view as omitted in
 * descriptions.
 */
#include "Platform/ui/UIContainerView.h"

#include "Platform/ui/UIViewController.h"

namespace platform::ui {

void UIContainerView::layoutSubviews() {
    if (auto vc = viewController()) vc->layoutChildViewsInternal();
}

void UIContainerView::describe(Description& d) const {
    d.kind = "view";
    d.omitted = true;
}

} // namespace platform::ui
