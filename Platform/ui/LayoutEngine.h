#pragma once
// The constraint solver of the layout pass (internal to the layer).
//
// Each pass, every frame-placed view (autoresizing translation on) with
// constraint-driven descendants roots one problem over their x, y, width and height
// (relative to their superview), plus the content size of a scroll view whose content
// is constrained; frame-placed views are constants. Required constraints are hard;
// then each priority level, highest first, minimises the sum of its violations, which
// is then held (a dense simplex with Bland's rule, so results are deterministic); last,
// every variable weakly stays at 0. Intrinsic sizes add size <= intrinsic at the
// hugging and size >= intrinsic at the compression-resistance priority. The horizontal
// axis is solved first; multi-line labels without a preferred width then measure their
// height at their solved width. Conflicting required constraints are logged and the
// newest drops to 999.
#include "Platform/ui/Geometry.h"

namespace platform::ui {
class UIView;
class NSLayoutConstraint;
} // namespace platform::ui

namespace platform::ui::layout {

// Solves the problem rooted at `root` (if any) and sets the frames of its constrained views.
void solveRootedAt(UIView& root);
// systemLayoutSizeFittingSize.
CGSize fittingSize(UIView& view, CGSize target, float horizontalPriority, float verticalPriority);
// Marks the hierarchy around `holder` for layout after its constraints changed.
void constraintsChanged(UIView& holder);
// True when the constraint names a view of the subtree rooted at `root`.
bool constraintTouchesSubtree(const NSLayoutConstraint& c, const UIView& root);

} // namespace platform::ui::layout
