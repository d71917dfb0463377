/*
 * Does the rectangle and affine transform arithmetic behind the geometry values. Rectangles are
 * combined through their min and max edges, and a mapped one comes back as an upright box. The
 * Scale, Translate and Rotate forms each build a plain transform and put it in front of the given
 * one with concat.
 */
#include "Platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

bool CGRect::intersects(const CGRect& r) const {
    return !intersection(r).isEmpty();
}

CGRect CGRect::intersection(const CGRect& r) const {
    double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    // Touching edges share nothing: spans 0 to 10 and 10 to 20 give x0 = x1 = 10, hence the zero
    // rectangle.
    if (x1 <= x0 || y1 <= y0) return CGRectZero;
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

CGRect CGAffineTransform::apply(const CGRect& r) const {
    return CGRectMapCorners(r, [this](CGPoint p) { return apply(p); });
}

CGRect CGRectMapCorners(const CGRect& r, const std::function<CGPoint(CGPoint)>& map) {
    CGPoint p[4] = {map({r.minX(), r.minY()}), map({r.maxX(), r.minY()}), map({r.minX(), r.maxY()}),
                    map({r.maxX(), r.maxY()})};
    // Starts from a moved corner, since starting from 0 would stretch the box to the origin. A
    // quarter turn of {0, 0, 2, 1} gives {-1, 0, 1, 2}.
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

CGAffineTransform CGAffineTransform::concat(const CGAffineTransform& t) const {
    // This transform's translation also passes through t: a move by 5, then a scale by 2, moves by
    // 10.
    return {a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c, c * t.b + d * t.d,
            tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

CGAffineTransform CGAffineTransformMakeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeRotation(double r) {
    // Whole and quarter turns come out exact (cos 2π is 1, but sin 2π is -2.4e-16): the
    // view geometry tells the identity and quarter turns by exact values.
    auto exact = [](double v) { return std::abs(v) < 1e-12 ? 0.0 : v; };
    double c = exact(std::cos(r)), s = exact(std::sin(r));
    return {c, s, -s, c, 0, 0};
}
CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx, double sy) {
    // The scale acts before t: with t moving by 10 and sx = 2, x = 1 lands at 12, not 22.
    return CGAffineTransformMakeScale(sx, sy).concat(t);
}
CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, double tx, double ty) {
    return CGAffineTransformMakeTranslation(tx, ty).concat(t);
}
CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double r) {
    return CGAffineTransformMakeRotation(r).concat(t);
}

} // namespace platform::ui
