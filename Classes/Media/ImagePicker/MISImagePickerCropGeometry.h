#pragma once
// The crop page's geometry, free of views: where the photo and the start rectangle go,
// where the hit areas lie, how a handle or the whole rectangle moves, how the photo's
// orientation turns, where a rectangle of the photo as shown lies in its stored bitmap
// and how large the result is made. All in points unless a name says pixels.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIImage.h"

#include <array>
#include <optional>

namespace MISImagePickerCropGeometry {

using platform::ui::CGPoint;
using platform::ui::CGRect;
using platform::ui::CGSize;
using platform::ui::UIImageOrientation;

// Sides of the rectangle never get shorter than this (between dot centres).
inline constexpr double kMinimumSide = 15;
// Hit areas are this thick, centred on their edge or corner.
inline constexpr double kTouchAreaThickness = 40;

// The draggable views by their tags: the rectangle itself, then the hit areas.
enum Handle : int64_t {
    CropRect = 1000,
    Left = 1001,
    Right = 1002,
    Top = 1003,
    Bottom = 1004,
    TopLeft = 1005,
    TopRight = 1006,
    BottomLeft = 1007,
    BottomRight = 1008,
};

// The dot centres: p1 top left, p2 bottom left, p3 top right, p4 bottom right.
struct CropPoints {
    CGPoint p1, p2, p3, p4;
    bool operator==(const CropPoints&) const = default;
};

// The photo fitted into the content area (never enlarged) and centred in it; nullopt for
// a photo without size, which cannot be shown.
std::optional<CGRect> imageViewFrame(CGSize contentSize, CGSize imageSize);
// Half the shown photo's width; its full height for a landscape or square photo, three
// quarters of it for a portrait one; centred on the shown photo.
CGRect startCropRect(const CGRect& imageFrame, CGSize imageSize);
CropPoints pointsOfRect(const CGRect& rect);
CGRect rectOfPoints(const CropPoints& points);
// The hit area of a handle for the rectangle (nullopt for CropRect and unknown tags);
// an edge area along a side shorter than its corners' two halves has no length.
std::optional<CGRect> touchAreaFrame(Handle handle, const CGRect& cropRect);
// The dots after a handle moved by `delta`, its dot kept within its limits (the photo's
// frame and 15 points from the opposite dot; the upper limit wins when they cross), the
// neighbouring dots following. Unknown handles leave the dots as they are.
CropPoints dragHandle(Handle handle, const CropPoints& points, CGPoint delta, const CGRect& imageFrame);
// The rectangle moved by `delta` without changing its size, kept inside the photo.
CGRect moveCropRect(const CGRect& cropRect, CGPoint delta, const CGRect& imageFrame);

// A quarter turn further clockwise (up → right → down → left → up); mirrored ones stay.
UIImageOrientation rotatedClockwise(UIImageOrientation orientation);
// A quarter turn counter-clockwise (up → left → down → right → up); mirrored ones stay.
UIImageOrientation rotatedCounterClockwise(UIImageOrientation orientation);
// A rectangle of the upright picture of `shownSize` (pixels) as the rectangle of the
// stored bitmap under it, for every orientation, mirrored ones through their flip.
CGRect rectInBitmap(const CGRect& shownRect, CGSize shownSize, UIImageOrientation orientation);
// A picture of `size` pixels fitted into `screenPixels`, never enlarged, in whole pixels
// (at least one each way); nothing for a picture without size.
CGSize fittedSize(CGSize size, CGSize screenPixels);

} // namespace MISImagePickerCropGeometry
