#pragma once
// Internal state of the UI stand-in shared by its classes (not for the system's
// code): the first responder, the dialogs on screen, the pending layout pass and
// the animation record. Reset with every other singleton.
#include "Platform/ui/AnimationLog.h"

#include <memory>
#include <vector>

namespace platform::ui {

class UIView;

struct UIKitState {
    static UIKitState& shared();

    std::weak_ptr<UIView> firstResponder;
    std::vector<std::shared_ptr<UIView>> dialogs; // alerts and sheets, bottom to top
    bool layoutScheduled = false;
    bool animationsEnabled = true;
    std::vector<AnimationLogEntry> recording; // animations being recorded, innermost last
    std::vector<AnimationLogEntry> animationLog;

    // Asks for a layout pass at the next turn of the main loop (coalesced).
    static void scheduleLayout();
    // Lays out every view marked dirty in the app's windows (rounds until quiet).
    static void layoutAllWindows();
    // Lays out the dirty views of one hierarchy, top down.
    static void layoutTree(UIView& root);
    // True when `view` belongs to a dialog on screen.
    static bool inDialog(const UIView* view);
};

} // namespace platform::ui
