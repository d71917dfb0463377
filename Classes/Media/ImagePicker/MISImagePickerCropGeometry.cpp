/*
 * Does the arithmetic of cropping a picture, without views and without state of its own.
 * imageViewFrame places the picture, and that frame then bounds the crop rectangle as
 * startCropRect makes it and dragHandle and moveCropRect change it. While a handle is dragged the
 * rectangle is kept as four corners: p1 top left, p2 bottom left, p3 top right, p4 bottom right.
 * rectInBitmap finally turns a rectangle on the upright picture into one on the stored pixels.
 */
#include "Media/ImagePicker/MISImagePickerCropGeometry.h"

#include <algorithm>
#include <cmath>

namespace MISImagePickerCropGeometry {

namespace {
// Raised to the lower limit first, then lowered to the upper one, so the upper one wins.
double cropClamp(double value, double lower, double upper) { return std::min(std::max(value, lower), upper); }
} // namespace

std::optional<CGRect> imageViewFrame(CGSize contentSize, CGSize imageSize) {
    const double iw = imageSize.width, ih = imageSize.height;
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(iw > 0) || !(ih > 0) || !std::isfinite(iw) || !std::isfinite(ih)) return std::nullopt;
    // The 1.0 keeps small pictures from being enlarged. In a 300 × 400 area a 600 × 400 picture
    // gets 0.5 and lies at (0, 100) with 300 × 200; a 100 × 100 one keeps its size and lies at
    // (100, 150).
    const double s = std::min({contentSize.width / iw, contentSize.height / ih, 1.0});
    const CGSize shown{iw * s, ih * s};
    return CGRect{{(contentSize.width - shown.width) / 2, (contentSize.height - shown.height) / 2}, shown};
}

CGRect startCropRect(const CGRect& imageFrame, CGSize imageSize) {
    const double w = imageFrame.width() / 2;
    // Square and wide pictures start with the full height, tall ones with three quarters of it;
    // the width is half in both cases. A 600 × 400 picture shown at (0, 100) with 300 × 200 starts
    // at (75, 100) with 150 × 200. The picture's width must not be 0, which imageViewFrame has
    // ruled out.
    const double h = imageSize.height / imageSize.width <= 1 ? imageFrame.height() : imageFrame.height() * 3 / 4;
    return CGRect{{imageFrame.midX() - w / 2, imageFrame.midY() - h / 2}, {w, h}};
}

CropPoints pointsOfRect(const CGRect& r) {
    return {{r.minX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}};
}

// p4 is not read, so the corners must form an upright rectangle, as pointsOfRect and dragHandle
// leave them.
CGRect rectOfPoints(const CropPoints& p) { return CGRect{p.p1, {p.p3.x - p.p1.x, p.p2.y - p.p1.y}}; }

std::optional<CGRect> touchAreaFrame(Handle handle, const CGRect& r) {
    // Each area is centred on its corner or side, half inside the rectangle and half outside. The
    // side areas begin where the corner areas end: with a thickness of 20 and a width of 100, the
    // top one starts 10 in and is 80 long.
    const double half = kTouchAreaThickness / 2, t = kTouchAreaThickness;
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // Along a side shorter than the two corner areas the edge area shrinks to nothing.
    const double alongW = std::max(0.0, r.width() - t), alongH = std::max(0.0, r.height() - t);
    switch (handle) {
    case Left: return CGRect{{x0 - half, y0 + half}, {t, alongH}};
    case Right: return CGRect{{x1 - half, y0 + half}, {t, alongH}};
    case Top: return CGRect{{x0 + half, y0 - half}, {alongW, t}};
    case Bottom: return CGRect{{x0 + half, y1 - half}, {alongW, t}};
    case TopLeft: return CGRect{{x0 - half, y0 - half}, {t, t}};
    case TopRight: return CGRect{{x1 - half, y0 - half}, {t, t}};
    case BottomLeft: return CGRect{{x0 - half, y1 - half}, {t, t}};
    case BottomRight: return CGRect{{x1 - half, y1 - half}, {t, t}};
    default: return std::nullopt;
    }
}

// The dragged corner moves, the opposite one stays, and the two between them each take over one
// coordinate, which keeps the rectangle upright. Left and Top share the top left corner's code,
// Right and Bottom the bottom right's, each leaving out the other axis.
CropPoints dragHandle(Handle handle, const CropPoints& points, CGPoint delta, const CGRect& f) {
    CropPoints p = points;
    const double m = kMinimumSide;
    const double ix0 = f.minX(), iy0 = f.minY(), ix1 = f.maxX(), iy1 = f.maxY();
    switch (handle) {
    case TopLeft:
    case Left:
    case Top:
        // The fixed corner sets the limit: with p4.x at 200 and a minimum side of 40, the left
        // side stops at 160 however far the finger goes.
        if (handle != Top) p.p1.x = cropClamp(p.p1.x + delta.x, ix0, p.p4.x - m);
        if (handle != Left) p.p1.y = cropClamp(p.p1.y + delta.y, iy0, p.p4.y - m);
        p.p2.x = p.p1.x;
        p.p3.y = p.p1.y;
        break;
    case BottomLeft:
        p.p2.x = cropClamp(p.p2.x + delta.x, ix0, p.p3.x - m);
        p.p2.y = cropClamp(p.p2.y + delta.y, p.p3.y + m, iy1);
        p.p1.x = p.p2.x;
        p.p4.y = p.p2.y;
        break;
    case TopRight:
        p.p3.x = cropClamp(p.p3.x + delta.x, p.p2.x + m, ix1);
        p.p3.y = cropClamp(p.p3.y + delta.y, iy0, p.p2.y - m);
        p.p4.x = p.p3.x;
        p.p1.y = p.p3.y;
        break;
    case BottomRight:
    case Right:
    case Bottom:
        if (handle != Bottom) p.p4.x = cropClamp(p.p4.x + delta.x, p.p1.x + m, ix1);
        if (handle != Right) p.p4.y = cropClamp(p.p4.y + delta.y, p.p1.y + m, iy1);
        p.p3.x = p.p4.x;
        p.p2.y = p.p4.y;
        break;
    default: break;
    }
    return p;
}

CGRect moveCropRect(const CGRect& r, CGPoint delta, const CGRect& f) {
    // The far limit is reduced by the rectangle's own size, so it stops at the border without
    // shrinking. In a frame from 0 to 300, a rectangle 150 wide at 100 moved by 80 ends at 150,
    // not 180.
    return CGRect{{cropClamp(r.minX() + delta.x, f.minX(), f.maxX() - r.width()),
                   cropClamp(r.minY() + delta.y, f.minY(), f.maxY() - r.height())},
                  r.size};
}

UIImageOrientation rotatedClockwise(UIImageOrientation o) {
    switch (o) {
    case UIImageOrientation::Up: return UIImageOrientation::Right;
    case UIImageOrientation::Right: return UIImageOrientation::Down;
    case UIImageOrientation::Down: return UIImageOrientation::Left;
    case UIImageOrientation::Left: return UIImageOrientation::Up;
    // Mirrored orientations come back unchanged, here and in the opposite turn.
    default: return o;
    }
}

UIImageOrientation rotatedCounterClockwise(UIImageOrientation o) {
    switch (o) {
    case UIImageOrientation::Up: return UIImageOrientation::Left;
    case UIImageOrientation::Left: return UIImageOrientation::Down;
    case UIImageOrientation::Down: return UIImageOrientation::Right;
    case UIImageOrientation::Right: return UIImageOrientation::Up;
    default: return o;
    }
}

CGRect rectInBitmap(const CGRect& r, CGSize shown, UIImageOrientation o) {
    const double wd = shown.width, hd = shown.height;
    const double x = r.minX(), y = r.minY(), w = r.width(), h = r.height();
    // Each stored pixel is the shown one through the orientation's flip and turn; the
    // mirrored orientations differ from their plain ones by a flip of the stored x.
    switch (o) {
    case UIImageOrientation::Up: return {{x, y}, {w, h}};
    case UIImageOrientation::UpMirrored: return {{wd - r.maxX(), y}, {w, h}};
    case UIImageOrientation::Down: return {{wd - r.maxX(), hd - r.maxY()}, {w, h}};
    case UIImageOrientation::DownMirrored: return {{x, hd - r.maxY()}, {w, h}};
    case UIImageOrientation::Left: return {{hd - r.maxY(), x}, {h, w}};
    case UIImageOrientation::LeftMirrored: return {{y, x}, {h, w}};
    // The quarter turns swap width and height. On a picture shown as 300 × 400, the rectangle at
    // (10, 20) with 100 × 50 becomes (20, 190) with 50 × 100 in the stored 400 × 300 pixels, since
    // 300 - 110 is 190.
    case UIImageOrientation::Right: return {{y, wd - r.maxX()}, {h, w}};
    case UIImageOrientation::RightMirrored: return {{hd - r.maxY(), wd - r.maxX()}, {h, w}};
    }
    return r;
}

CGSize fittedSize(CGSize size, CGSize screenPixels) {
    if (!(size.width > 0) || !(size.height > 0)) return {0, 0};
    // Shrinks only. 4000 × 3000 on a 1000 × 2000 screen gets 0.25 and becomes 1000 × 750. A strip
    // of 5000 × 2 gets 0.2, and its height of 0.4 would round to 0 without the lower limit of one
    // pixel.
    const double k = std::min({screenPixels.width / size.width, screenPixels.height / size.height, 1.0});
    // Whole pixels, at least one each way.
    return {std::max(1.0, std::round(size.width * k)), std::max(1.0, std::round(size.height * k))};
}

} // namespace MISImagePickerCropGeometry
