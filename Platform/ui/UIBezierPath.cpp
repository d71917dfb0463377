/*
 * Stores a path as lists of corner points and answers whether its fill covers a point. The open_
 * flag decides whether a line extends the last outline or starts a new one.
 */
#include "Platform/ui/UIBezierPath.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPath() { return std::make_shared<UIBezierPath>(); }

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRect(const CGRect& rect) {
    auto path = bezierPath();
    path->moveToPoint({rect.minX(), rect.minY()});
    path->addLineToPoint({rect.maxX(), rect.minY()});
    path->addLineToPoint({rect.maxX(), rect.maxY()});
    path->addLineToPoint({rect.minX(), rect.maxY()});
    path->closePath();
    return path;
}

void UIBezierPath::moveToPoint(CGPoint point) {
    outlines_.push_back({point});
    open_ = true;
}

void UIBezierPath::addLineToPoint(CGPoint point) {
    if (!open_) return moveToPoint(point);
    outlines_.back().push_back(point);
}

void UIBezierPath::closePath() { open_ = false; }

void UIBezierPath::appendPath(const UIBezierPath& other) {
    outlines_.insert(outlines_.end(), other.outlines_.begin(), other.outlines_.end());
    // Without this the next line would extend the last outline copied from the other path.
    open_ = false;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathByReversingPath() const {
    auto path = std::make_shared<UIBezierPath>(*this);
    // Each outline keeps its starting point and runs through the others backwards.
    for (auto& outline : path->outlines_)
        if (outline.size() > 2) std::reverse(outline.begin() + 1, outline.end());
    path->open_ = false;
    return path;
}

bool UIBezierPath::containsPoint(CGPoint c) const {
    int winding = 0, crossings = 0;
    for (const auto& outline : outlines_) {
        const size_t n = outline.size();
        for (size_t i = 0; i < n && n >= 3; ++i) {
            const CGPoint a = outline[i], b = outline[(i + 1) % n];
            const double side = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
            // Counts edges crossing the point's height on its greater-x side. The half-open test
            // counts a shared corner once and skips level edges. For (5,5) in a clockwise 10 by 10
            // square only the right edge counts (side = 50), so winding is 1.
            if (a.y <= c.y && b.y > c.y && side > 0) ++winding, ++crossings;
            else if (a.y > c.y && b.y <= c.y && side < 0) --winding, ++crossings;
        }
    }
    return evenOdd_ ? crossings % 2 == 1 : winding != 0;
}

} // namespace platform::ui
