/*
 * Scales images by working out a canvas and a drawing rectangle, then redrawing the source into a
 * new context. The aspect-fit and min/max functions only choose a factor and leave the drawing to
 * mis_imageWithScale; stretch and aspect-fill go straight to redraw. No state is kept between
 * calls.
 */
#include "Core/MISScale.h"

#include "Platform/ui/UIGraphicsImageContext.h"
#include "Platform/ui/UIImage.h"

#include <algorithm>
#include <cmath>

using platform::ui::CGRect;
using platform::ui::CGSize;
using platform::ui::UIGraphicsImageContext;

namespace MISScale {

namespace {
// Checked before any ratio is taken, so the divisions by width and height below never meet zero.
bool hasArea(const ImagePtr& image) {
    return image && image->size().width > 0 && image->size().height > 0;
}

// A canvas of `canvas` points with the image drawn into `rect`.
ImagePtr redraw(const ImagePtr& image, CGSize canvas, const CGRect& rect) {
    // Written as a negated "greater than" so that a NaN side is refused too.
    if (!(canvas.width > 0 && canvas.height > 0)) return nullptr;
    UIGraphicsImageContext context(canvas, image->scale());
    context.drawImage(*image, rect);
    return context.image();
}
} // namespace

ImagePtr mis_imageScaleToFillInSize(const ImagePtr& image, CGSize size) {
    if (!hasArea(image)) return nullptr;
    return redraw(image, size, CGRect{{0, 0}, size});
}

ImagePtr mis_imageScaleAspectFitInSize(const ImagePtr& image, CGSize size) {
    return mis_imageScaleAspectFitInSize(image, size, true);
}

ImagePtr mis_imageScaleAspectFitInSize(const ImagePtr& image, CGSize size, bool canZoom) {
    if (!hasArea(image)) return nullptr;
    // A 200×100 image in 100×100 gives min(0.5, 1) = 0.5, so the result is 100×50, not padded to
    // the box.
    double s = std::min(size.width / image->size().width, size.height / image->size().height);
    if (s >= 1 && !canZoom) s = 1;
    return mis_imageWithScale(image, s);
}

ImagePtr mis_imageScaleAspectFillInSize(const ImagePtr& image, CGSize size) {
    if (!hasArea(image)) return nullptr;
    const CGSize from = image->size();
    const double s = std::max(size.width / from.width, size.height / from.height);
    const CGSize drawn{from.width * s, from.height * s};
    // A 200×100 image filling 100×100 has s = 1 and origin x = -50, losing 50 points on each side.
    return redraw(image, size,
                  CGRect{{(size.width - drawn.width) / 2, (size.height - drawn.height) / 2}, drawn});
}

ImagePtr mis_imageWithScale(const ImagePtr& image, double s) {
    // Hands back the same shared object, not a copy; this comes before the area check, so an empty
    // image also passes through.
    if (s == 1) return image;
    if (!hasArea(image) || !(s > 0) || !std::isfinite(s)) return nullptr;
    const CGSize to{image->size().width * s, image->size().height * s};
    return redraw(image, to, CGRect{{0, 0}, to});
}

ImagePtr mis_imageScaleFromMinSize(const ImagePtr& image, CGSize minSize, CGSize maxSize) {
    if (!hasArea(image)) return nullptr;
    const CGSize from = image->size();
    // With the larger ratio only one side lands on the maximum: 400×200 against 100×100 gives 0.5,
    // hence 200×100.
    double s = std::max(maxSize.width / from.width, maxSize.height / from.height);
    if (s < 1) return mis_imageWithScale(image, s);
    s = std::max(minSize.width / from.width, minSize.height / from.height);
    return s > 1 ? mis_imageWithScale(image, s) : image;
}

} // namespace MISScale
