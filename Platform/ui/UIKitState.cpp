/*
 * Turns layout requests into one posted main-loop turn, which lays out the app's windows by
 * repeated top-down passes. The file-wide g_inLayout flag marks a running layout, so nested calls
 * make a single pass instead of starting their own rounds.
 */
#include "Platform/ui/UIKitState.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIView.h"
#include "Platform/ui/UIWindow.h"

#include <algorithm>

namespace platform::ui {

namespace {
constexpr int kMaxLayoutRounds = 10;
bool g_inLayout = false;

bool anyDirty(const UIView& v) {
    if (v.needsLayout()) return true;
    for (auto& s : v.subviews())
        if (anyDirty(*s)) return true;
    return false;
}
} // namespace

UIKitState& UIKitState::shared() {
    return *Singletons::get<UIKitState>([] { return std::make_shared<UIKitState>(); });
}

void UIKitState::scheduleLayout() {
    auto& s = shared();
    // During a layout nothing is posted, as layoutTree's loop rechecks its root for dirty views
    // after each pass.
    if (s.layoutScheduled || g_inLayout) return;
    s.layoutScheduled = true;
    RunLoop::main().post([] {
        shared().layoutScheduled = false;
        layoutAllWindows();
    });
}

void UIKitState::layoutTree(UIView& root) {
    // Top down: a view lays out (solving the constraints it roots), then its subviews.
    std::function<void(UIView&)> pass = [&](UIView& v) {
        if (v.needsLayout()) v.runLayoutPassInternal();
        // Iterates over a copy because a view's layout may add or remove subviews.
        for (auto& s : std::vector<std::shared_ptr<UIView>>(v.subviews())) pass(*s);
    };
    if (g_inLayout) { // a layout call from inside a pass (layoutIfNeeded): this subtree once
        pass(root);
        return;
    }
    // The destructor clears the flag even if a pass throws; left set, it would block later
    // scheduling.
    struct Guard {
        Guard() { g_inLayout = true; }
        ~Guard() { g_inLayout = false; }
    } guard;
    // Keeps a shared root alive should layout code drop its last other reference.
    auto keep = root.weak_from_this().lock();
    int round = 0;
    // If a child dirties its parent in round 1, round 2 lays the parent out again.
    for (; round < kMaxLayoutRounds && anyDirty(root); ++round) pass(root);
    if (round == kMaxLayoutRounds && anyDirty(root))
        log::error("UIKit", "layout did not settle after 10 rounds: a view asks for layout in its own layout");
}

void UIKitState::layoutAllWindows() {
    for (auto& w : UIApplication::sharedApplication()->windows()) layoutTree(*w);
}

bool UIKitState::inDialog(const UIView* view) {
    if (!view) return false;
    // Climbs to the topmost view, since dialogs holds only roots.
    const UIView* root = view;
    while (auto s = root->superview()) root = s.get();
    auto& d = shared().dialogs;
    return std::any_of(d.begin(), d.end(), [&](const auto& v) { return v.get() == root; });
}

} // namespace platform::ui
