#pragma once
// An image context: a transparent RGBA canvas of a size in points at a scale, that
// pictures are drawn into and read back from as a new image (the platform's
// UIGraphicsBeginImageContext ... GetImageFromCurrentImageContext). Drawing is
// source-over with bilinear sampling; pixels are covered by their centres (no
// anti-aliased edges), so results are exact and the same on every machine.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIColor.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::ui {

class UIImage;

class UIGraphicsImageContext {
public:
    // Pixels: round(size × scale) each way; a size that rounds to no pixels gives an
    // empty context, which draws nothing and makes no image.
    UIGraphicsImageContext(CGSize size, double scale);

    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

    void fillRect(const CGRect& rect, const UIColor& color);
    // Fills a path of closed outlines (each a list of points; curves come as many short
    // lines) by the nonzero winding rule, moved by `offset` points.
    void fillPath(const std::vector<std::vector<CGPoint>>& outlines, const UIColor& color, CGPoint offset = {0, 0});
    // The image stretched into `rect` upright (turned by its orientation), then moved by
    // `transform` (points to canvas points), the way a context's transformation matrix
    // places a drawing.
    void drawImage(const UIImage& image, const CGRect& rect,
                   const CGAffineTransform& transform = CGAffineTransformIdentity);
    // Everything drawn afterwards is kept to the inside of the ellipse in `rect`
    // (intersected with an earlier clip).
    void clipToEllipse(const CGRect& rect);
    // The outline of the ellipse in `rect`, a line of `lineWidth` points centred on it.
    void strokeEllipse(const CGRect& rect, const UIColor& color, double lineWidth);

    // The canvas as a new image at the context's scale; nil for an empty context.
    std::shared_ptr<UIImage> image() const;

private:
    // Blends a straight-alpha colour (0…1 components) over the pixel, inside the clip.
    void blend(int x, int y, const float rgba[4]);
    CGPoint pointOfPixel(int x, int y) const; // the pixel's centre in points

    int width_ = 0, height_ = 0;
    double scale_ = 1;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> clip_; // 1 = drawable; empty = no clip
};

} // namespace platform::ui
