#include "Platform/ui/LayoutEngine.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIView.h"

namespace platform::ui::layout {

void solveRootedAt(UIView&) {}
CGSize fittingSize(UIView& view, CGSize, float, float) { return view.bounds().size; }
void constraintsChanged(UIView& holder) { holder.setNeedsLayout(); }
bool constraintTouchesSubtree(const NSLayoutConstraint& c, const UIView& root) {
    auto a = c.firstItem(), b = c.secondItem();
    return (a && a->isDescendantOfView(&root)) || (b && b->isDescendantOfView(&root));
}

} // namespace platform::ui::layout
