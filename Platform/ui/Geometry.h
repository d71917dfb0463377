#pragma once
// Plain geometry values of the UI stand-in: points, sizes, rectangles, insets,
// affine transforms, text ranges (UTF-16 units) and table index paths.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform::ui {

using CGFloat = double;

struct CGPoint {
    double x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    double width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // Half-open on the far edges, as hit testing expects.
    bool contains(CGPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const CGRect& r) const;
    // The common part; an empty rectangle at the origin when there is none.
    CGRect intersection(const CGRect& r) const;
    CGRect offsetBy(double dx, double dy) const { return {{origin.x + dx, origin.y + dy}, size}; }
    CGRect insetBy(double dx, double dy) const {
        return {{origin.x + dx, origin.y + dy}, {size.width - 2 * dx, size.height - 2 * dy}};
    }
};

inline CGPoint CGPointMake(double x, double y) { return {x, y}; }
inline CGSize CGSizeMake(double w, double h) { return {w, h}; }
inline CGRect CGRectMake(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }
inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};

struct UIEdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};
inline UIEdgeInsets UIEdgeInsetsMake(double t, double l, double b, double r) { return {t, l, b, r}; }
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};
inline CGRect UIEdgeInsetsInsetRect(const CGRect& r, const UIEdgeInsets& i) {
    return {{r.origin.x + i.left, r.origin.y + i.top},
            {r.size.width - i.left - i.right, r.size.height - i.top - i.bottom}};
}

struct CGAffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
    bool isIdentity() const { return *this == CGAffineTransform{}; }
    CGPoint apply(CGPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The bounding box of the transformed rectangle.
    CGRect apply(const CGRect& r) const;
    // this, then t.
    CGAffineTransform concat(const CGAffineTransform& t) const;
};
inline constexpr CGAffineTransform CGAffineTransformIdentity{};

// The smallest rectangle that holds the four corners of `r` once `map` has moved them.
CGRect CGRectMapCorners(const CGRect& r, const std::function<CGPoint(CGPoint)>& map);
CGAffineTransform CGAffineTransformMakeScale(double sx, double sy);
CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty);
CGAffineTransform CGAffineTransformMakeRotation(double radians);
CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx, double sy);
CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, double tx, double ty);
CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double radians);

// A range of UTF-16 units.
struct NSRange {
    size_t location = 0, length = 0;
    bool operator==(const NSRange&) const = default;
    size_t end() const { return location + length; }
};
inline NSRange NSMakeRange(size_t loc, size_t len) { return {loc, len}; }
inline constexpr size_t NSNotFound = static_cast<size_t>(-1);

struct NSIndexPath {
    int64_t section = 0, row = 0;
    static NSIndexPath indexPathForRow(int64_t row, int64_t section) { return {section, row}; }
    // A collection view's item: the row by another name.
    static NSIndexPath indexPathForItem(int64_t item, int64_t section) { return {section, item}; }
    int64_t item() const { return row; }
    auto operator<=>(const NSIndexPath&) const = default;
};

} // namespace platform::ui
