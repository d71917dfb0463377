/*
 * Places the refresh control above its superview's content and reports a pull as a value change.
 */
#include "Platform/ui/UIRefreshControl.h"

namespace platform::ui {

std::shared_ptr<UIRefreshControl> UIRefreshControl::create() { return ui::create<UIRefreshControl>(); }

void UIRefreshControl::didMoveToSuperview() {
    // Sits in the 60 points just above the superview's origin; without a superview the last frame
    // stays.
    if (auto s = superview()) setFrame(CGRect{{0, -60}, {s->bounds().width(), 60}});
}

void UIRefreshControl::userPulledInternal() {
    // Set before the actions go out, so a handler that calls endRefreshing at once has the last
    // word.
    refreshing_ = true;
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UIRefreshControl::describe(Description& d) const {
    d.kind = "refresh";
    d.leaf = true;
    if (!title_.empty()) d.text = title_;
    if (refreshing_) d.flags.push_back("refreshing");
}

} // namespace platform::ui
