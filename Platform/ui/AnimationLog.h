#pragma once
// The record of every animation the app asked for: its duration, delay, options
// and the view properties it changed. Animations apply their end state at once,
// so tests read here what a person would have seen move.
#include <any>
#include <string>
#include <vector>

namespace platform::ui {

struct AnimationLogEntry {
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    // "<Class>.<property>" for each property set inside, in first-change order
    // (for example "ProgressOverlay.alpha", "UITableView.updates").
    std::vector<std::string> changes;
    bool animated = true; // false while animations are disabled
    // A key-frame animation added to a layer: its key and the values it passes through.
    // A table's updates: no key, and the row animation (UITableViewRowAnimation) each
    // update call asked for, in order.
    std::string key;
    std::vector<std::any> values;
};

class AnimationLog {
public:
    static std::vector<AnimationLogEntry> entries();
    static void clear();
    // Adds an entry for an animation the layer runs itself (transitions, table updates).
    static void add(AnimationLogEntry entry);
};

} // namespace platform::ui
