/*
 * Tests a point against the layer's path.
 */
#include "Platform/ui/CAShapeLayer.h"

namespace platform::ui {

bool CAShapeLayer::coversPoint(CGPoint point) const {
    if (!path) return false;
    // Works on a copy, so the shared path keeps its own fill rule.
    UIBezierPath byRule = *path;
    byRule.setUsesEvenOddFillRule(fillRule == kCAFillRuleEvenOdd);
    return byRule.containsPoint({point.x - frame.minX(), point.y - frame.minY()});
}

} // namespace platform::ui
