/*
 * Stores, lists and empties the animation log kept in the shared UIKit state.
 */
#include "Platform/ui/AnimationLog.h"

#include "Platform/ui/UIKitState.h"

namespace platform::ui {

std::vector<AnimationLogEntry> AnimationLog::entries() { return UIKitState::shared().animationLog; }
void AnimationLog::clear() { UIKitState::shared().animationLog.clear(); }
void AnimationLog::add(AnimationLogEntry entry) {
    // While animations are disabled an entry is logged as not animated, and one passed in as false
    // stays false.
    entry.animated = entry.animated && UIKitState::shared().animationsEnabled;
    UIKitState::shared().animationLog.push_back(std::move(entry));
}

} // namespace platform::ui
