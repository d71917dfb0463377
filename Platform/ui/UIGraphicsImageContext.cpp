/*
 * Software drawing on a byte canvas of straight-alpha RGBA. Each drawing call works out a range of
 * candidate pixels, tests each pixel's centre against the exact shape, and passes the hits to
 * blend, which applies the clip and composites. The clip is a mask shared by later calls, so the
 * order of clipping and drawing matters. An empty context is turned away at the start of each
 * public drawing call, which lets the inner code index the buffers without checks.
 */
#include "Platform/ui/UIGraphicsImageContext.h"

#include "Platform/ui/UIImage.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
constexpr double kPixelEps = 1e-9;

// Pixels [first, last) whose centres may fall between two coordinates in points.
void pixelSpan(double from, double to, double scale, int limit, int& first, int& last) {
    if (!std::isfinite(from) || !std::isfinite(to)) { // a shape that is not a number covers nothing
        first = last = 0;
        return;
    }
    // Deliberately up to a pixel too wide on each side, as callers test each centre themselves.
    // From 1 to 3 points at scale 2 gives floor(1.5) = 1 and ceil(6.5) = 7, so pixels 1 to 6,
    // while only the centres of 2 to 5 lie inside.
    double lo = std::floor(std::min(from, to) * scale - 0.5);
    double hi = std::ceil(std::max(from, to) * scale + 0.5);
    // Clamped while still a double: converting a value beyond int's range would be undefined.
    first = static_cast<int>(std::clamp(lo, 0.0, double(limit)));
    last = static_cast<int>(std::clamp(hi, 0.0, double(limit)));
}

// Rounding noise must not blend in a neighbour at an exact texel centre.
void snapToTexel(double& index, double& fraction) {
    if (fraction < 1e-6) {
        fraction = 0;
    } else if (fraction > 1 - 1e-6) {
        // A fraction this near 1 is the next texel, so the index moves on and the fraction becomes
        // 0.
        fraction = 0;
        index += 1;
    }
}

// A point of the upright picture (0…1 each way) to the same point of the stored pixels.
void storedPoint(UIImageOrientation orientation, double u, double v, double& su, double& sv) {
    // For Right, the upright top left (0, 0) maps to (0, 1), the bottom left of the stored pixels.
    switch (orientation) {
    case UIImageOrientation::Up: su = u, sv = v; break;
    case UIImageOrientation::UpMirrored: su = 1 - u, sv = v; break;
    case UIImageOrientation::Down: su = 1 - u, sv = 1 - v; break;
    case UIImageOrientation::DownMirrored: su = u, sv = 1 - v; break;
    case UIImageOrientation::LeftMirrored: su = v, sv = u; break;
    case UIImageOrientation::Right: su = v, sv = 1 - u; break;
    case UIImageOrientation::RightMirrored: su = 1 - v, sv = 1 - u; break;
    case UIImageOrientation::Left: su = 1 - v, sv = u; break;
    default: su = u, sv = v; break;
    }
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
} // namespace

UIGraphicsImageContext::UIGraphicsImageContext(CGSize size, double scale) {
    scale_ = scale > 0 && std::isfinite(scale) ? scale : 1;
    // The negated test below also refuses NaN, for which every comparison is false. Returning
    // there leaves width and height at 0, which is what isEmpty looks for.
    const double w = std::round(size.width * scale_), h = std::round(size.height * scale_);
    // Same cap as decoded pictures: a canvas never grows into gigabytes.
    if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) return;
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
}

CGPoint UIGraphicsImageContext::pointOfPixel(int x, int y) const {
    // At scale 2, pixel 0 has its centre at 0.25 points.
    return {(x + 0.5) / scale_, (y + 0.5) / scale_};
}

void UIGraphicsImageContext::blend(int x, int y, const float src[4]) {
    // There is no range check here: x and y must lie on the canvas, which the clamped spans
    // ensure.
    const size_t i = size_t(y) * size_t(width_) + size_t(x);
    if (!clip_.empty() && !clip_[i]) return;
    const float sa = std::clamp(src[3], 0.0f, 1.0f);
    // Also guards the division below: with sa above 0, outA is above 0 too.
    if (sa <= 0) return;
    uint8_t* d = &pixels_[i * 4];
    const float da = d[3] / 255.0f;
    const float outA = sa + da * (1 - sa);
    for (int c = 0; c < 3; ++c) {
        const float dc = d[c] / 255.0f;
        // Colours are weighted by alpha, then divided by the result's alpha to be stored straight.
        // White at alpha 0.5 over opaque black gives outA 1 and 0.5, stored as 128; over a
        // transparent pixel the source colour is kept unchanged.
        d[c] = toByte((src[c] * sa + dc * da * (1 - sa)) / outA);
    }
    d[3] = toByte(outA);
}

void UIGraphicsImageContext::fillRect(const CGRect& rect, const UIColor& color) {
    if (isEmpty() || rect.isEmpty()) return;
    const float rgba[4] = {float(color.red()), float(color.green()), float(color.blue()), float(color.alpha())};
    int x0, x1, y0, y1;
    pixelSpan(rect.minX(), rect.maxX(), scale_, width_, x0, x1);
    pixelSpan(rect.minY(), rect.maxY(), scale_, height_, y0, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (rect.contains(pointOfPixel(x, y))) blend(x, y, rgba);
}

void UIGraphicsImageContext::fillPath(const std::vector<std::vector<CGPoint>>& outlines, const UIColor& color,
                                       CGPoint offset) {
    if (isEmpty()) return;
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const auto& outline : outlines) {
        for (const CGPoint& p : outline) {
            minX = std::min(minX, p.x + offset.x), maxX = std::max(maxX, p.x + offset.x);
            minY = std::min(minY, p.y + offset.y), maxY = std::max(maxY, p.y + offset.y);
        }
    }
    // With no points the minimum is still +infinity and the maximum -infinity, so an empty path
    // stops here.
    if (!(minX <= maxX) || !(minY <= maxY)) return;
    const float rgba[4] = {float(color.red()), float(color.green()), float(color.blue()), float(color.alpha())};
    int x0, x1, y0, y1;
    pixelSpan(minX, maxX, scale_, width_, x0, x1);
    pixelSpan(minY, maxY, scale_, height_, y0, y1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const CGPoint c = pointOfPixel(x, y);
            // Winding number of the outlines around the pixel's centre.
            int winding = 0;
            for (const auto& outline : outlines) {
                const size_t n = outline.size();
                // Outlines of fewer than three points enclose nothing and are skipped; the modulo
                // below joins the last point to the first.
                for (size_t i = 0; i < n && n >= 3; ++i) {
                    const CGPoint a{outline[i].x + offset.x, outline[i].y + offset.y};
                    const CGPoint b{outline[(i + 1) % n].x + offset.x, outline[(i + 1) % n].y + offset.y};
                    const double side = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
                    // Counts edges to the right of the centre, up one way and down the other. Each
                    // edge includes its smaller y and excludes its larger, so a corner level with
                    // the centre is not counted twice, and horizontal edges never count.
                    if (a.y <= c.y && b.y > c.y && side > 0) ++winding;
                    else if (a.y > c.y && b.y <= c.y && side < 0) --winding;
                }
            }
            // Two nested outlines running the same way give 2 inside and are filled; running
            // opposite ways they give 0, a hole.
            if (winding != 0) blend(x, y, rgba);
        }
    }
}

void UIGraphicsImageContext::drawImage(const UIImage& image, const CGRect& rect, const CGAffineTransform& t) {
    const int sw = image.pixelWidth(), sh = image.pixelHeight();
    if (isEmpty() || rect.isEmpty() || sw <= 0 || sh <= 0) return;
    const double det = t.a * t.d - t.b * t.c;
    // A transform that flattens the picture to a line or point has no inverse.
    if (std::fabs(det) < kPixelEps || !std::isfinite(det)) return;
    // Canvas points back to the rectangle's points.
    const CGAffineTransform inv{t.d / det,  -t.b / det, -t.c / det, t.a / det, (t.c * t.ty - t.d * t.tx) / det,
                                (t.b * t.tx - t.a * t.ty) / det};
    // Owns the bytes from rgba() when there is no bitmap; src points into it, so it must outlive
    // the loops.
    std::vector<uint8_t> grey;
    const uint8_t* src = image.bitmap() ? image.bitmap()->data() : (grey = image.rgba()).data();
    const UIImageOrientation orientation = image.imageOrientation();
    const CGRect box = t.apply(rect);
    int x0, x1, y0, y1;
    pixelSpan(box.minX(), box.maxX(), scale_, width_, x0, x1);
    pixelSpan(box.minY(), box.maxY(), scale_, height_, y0, y1);

    auto texel = [&](int x, int y, int c) { return src[(size_t(y) * size_t(sw) + size_t(x)) * 4 + size_t(c)] / 255.0f; };
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Works backwards from each canvas pixel to the picture, so an enlarged or turned
            // image leaves no gaps.
            const CGPoint q = inv.apply(pointOfPixel(x, y));
            const double u = (q.x - rect.minX()) / rect.width(), v = (q.y - rect.minY()) / rect.height();
            // Start included, end excluded, so pictures placed edge to edge do not both draw a
            // centre on their shared edge. Both limits are shifted by the same tiny amount to
            // absorb rounding.
            if (u < -kPixelEps || u >= 1 - kPixelEps || v < -kPixelEps || v >= 1 - kPixelEps) continue;
            double su, sv;
            storedPoint(orientation, u, v, su, sv);
            // Bilinear sampling between texel centres, on premultiplied colours so that
            // transparent neighbours leave no dark fringe.
            double sx = su * sw - 0.5, sy = sv * sh - 0.5;
            // With two texels across, su 0.25 gives sx 0, exactly texel 0, and su 0.5 gives 0.5,
            // an even mix of both.
            double fx0 = std::floor(sx), fy0 = std::floor(sy);
            double fx = sx - fx0, fy = sy - fy0;
            snapToTexel(fx0, fx);
            snapToTexel(fy0, fy);
            // Beyond the outermost texel centres both neighbours clamp to the border texel, which
            // is repeated.
            const int ax = std::clamp(int(fx0), 0, sw - 1), bx = std::clamp(int(fx0) + 1, 0, sw - 1);
            const int ay = std::clamp(int(fy0), 0, sh - 1), by = std::clamp(int(fy0) + 1, 0, sh - 1);
            const struct {
                int x, y;
                double w;
            } taps[4] = {{ax, ay, (1 - fx) * (1 - fy)}, {bx, ay, fx * (1 - fy)}, {ax, by, (1 - fx) * fy}, {bx, by, fx * fy}};
            float acc[4] = {0, 0, 0, 0};
            for (const auto& tap : taps) {
                if (tap.w == 0) continue;
                const float a = texel(tap.x, tap.y, 3) * float(tap.w);
                for (int c = 0; c < 3; ++c) acc[c] += texel(tap.x, tap.y, c) * a;
                acc[3] += a;
            }
            if (acc[3] <= 0) continue;
            // blend expects straight alpha, so the weighting is undone. Opaque red mixed evenly
            // with a transparent texel sums to 0.5 red and 0.5 alpha, giving full red at alpha
            // 0.5.
            const float color[4] = {acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], acc[3]};
            blend(x, y, color);
        }
    }
}

void UIGraphicsImageContext::clipToEllipse(const CGRect& rect) {
    if (isEmpty()) return;
    // The mask is made on the first clip with every pixel drawable; clips only ever clear entries,
    // which is how they intersect.
    if (clip_.empty()) clip_.assign(size_t(width_) * size_t(height_), 1);
    const double rx = rect.width() / 2, ry = rect.height() / 2;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            uint8_t& keep = clip_[size_t(y) * size_t(width_) + size_t(x)];
            if (!keep) continue;
            // An empty rectangle clips everything away, and leaving here avoids dividing by a zero
            // radius.
            if (rect.isEmpty()) {
                keep = 0;
                continue;
            }
            const CGPoint p = pointOfPixel(x, y);
            const double nx = (p.x - rect.midX()) / rx, ny = (p.y - rect.midY()) / ry;
            if (nx * nx + ny * ny > 1 + kPixelEps) keep = 0;
        }
    }
}

void UIGraphicsImageContext::strokeEllipse(const CGRect& rect, const UIColor& color, double lineWidth) {
    if (isEmpty() || rect.isEmpty() || !(lineWidth > 0)) return;
    const float rgba[4] = {float(color.red()), float(color.green()), float(color.blue()), float(color.alpha())};
    const double rx = rect.width() / 2, ry = rect.height() / 2, half = lineWidth / 2;
    int x0, x1, y0, y1;
    // Half the line lies outside the rectangle, so the span is widened by that much.
    pixelSpan(rect.minX() - half, rect.maxX() + half, scale_, width_, x0, x1);
    pixelSpan(rect.minY() - half, rect.maxY() + half, scale_, height_, y0, y1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const CGPoint p = pointOfPixel(x, y);
            const double nx = (p.x - rect.midX()) / rx, ny = (p.y - rect.midY()) / ry;
            const double f = std::sqrt(nx * nx + ny * ny);
            // This is f times the gradient's length, hence the extra f below. For a circle of
            // radius 10 and a point 12 from its centre, f is 1.2 and grad 0.12, so the distance is
            // 0.2 × 1.2 ÷ 0.12 = 2. At the very centre grad is 0, and the smaller radius is used
            // instead.
            const double grad = std::sqrt((nx / rx) * (nx / rx) + (ny / ry) * (ny / ry));
            // First-order distance to the outline: (f − 1) ÷ |∇f|, exact for circles.
            const double distance = grad > 0 ? std::fabs(f - 1) * f / grad : std::min(rx, ry);
            if (distance <= half + kPixelEps) blend(x, y, rgba);
        }
    }
}

std::shared_ptr<UIImage> UIGraphicsImageContext::image() const {
    if (isEmpty()) return nullptr;
    return UIImage::imageWithBitmap(width_, height_, pixels_, scale_);
}

} // namespace platform::ui
