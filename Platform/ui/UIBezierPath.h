#pragma once
// A path of straight closed outlines (rectangles and polygons), the only kind of path the
// system draws with: filled by a shape layer, under the nonzero winding or even-odd rule.
#include "Platform/ui/Geometry.h"

#include <memory>
#include <vector>

namespace platform::ui {

class UIBezierPath {
public:
    static std::shared_ptr<UIBezierPath> bezierPath();
    // The rectangle's outline, clockwise on screen (top left, top right, bottom right, bottom left).
    static std::shared_ptr<UIBezierPath> bezierPathWithRect(const CGRect& rect);

    // Starts a new outline at the point.
    void moveToPoint(CGPoint point);
    // Extends the current outline (starting one at the point when there is none).
    void addLineToPoint(CGPoint point);
    // Ends the current outline; the next line starts a new one.
    void closePath();
    // Adds the other path's outlines after this one's.
    void appendPath(const UIBezierPath& other);
    // The same outlines, each traced the other way round.
    std::shared_ptr<UIBezierPath> bezierPathByReversingPath() const;

    // Filled by the even-odd rule rather than the nonzero winding rule.
    bool usesEvenOddFillRule() const { return evenOdd_; }
    void setUsesEvenOddFillRule(bool evenOdd) { evenOdd_ = evenOdd; }

    // The outlines, each implicitly closed.
    const std::vector<std::vector<CGPoint>>& outlines() const { return outlines_; }
    // Whether the fill covers the point, by the path's rule.
    bool containsPoint(CGPoint point) const;

private:
    std::vector<std::vector<CGPoint>> outlines_;
    bool open_ = false; // the last outline still takes lines
    bool evenOdd_ = false;
};

} // namespace platform::ui
