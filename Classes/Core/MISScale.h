#pragma once
// The app's scaling category on images (UIImage(MISScale)). Each result is a new image
// drawn at the source image's scale, or nil when the result would have no pixels (a nil
// or empty image, a size or factor of zero or less).
#include "Platform/ui/Geometry.h"

#include <memory>

namespace platform::ui {
class UIImage;
} // namespace platform::ui

namespace MISScale {

using ImagePtr = std::shared_ptr<platform::ui::UIImage>;

// The image stretched to exactly `size`.
ImagePtr mis_imageScaleToFillInSize(const ImagePtr& image, platform::ui::CGSize size);
// mis_imageScaleAspectFitInSize(image, size, true).
ImagePtr mis_imageScaleAspectFitInSize(const ImagePtr& image, platform::ui::CGSize size);
// s = the smaller of the two ratios target ÷ image; s = 1 when s >= 1 and zooming is not
// allowed; then mis_imageWithScale(image, s).
ImagePtr mis_imageScaleAspectFitInSize(const ImagePtr& image, platform::ui::CGSize size, bool canZoom);
// A canvas of `size` with the image drawn at its size × the larger ratio, centred (the
// overflow cut off at the edges).
ImagePtr mis_imageScaleAspectFillInSize(const ImagePtr& image, platform::ui::CGSize size);
// The image itself when s is 1, else the image redrawn at its size × s.
ImagePtr mis_imageWithScale(const ImagePtr& image, double s);
// s = the larger of maximum ÷ image (over width and height): the image shrinks by s when
// s < 1; else s = the larger of minimum ÷ image, and the image grows by s when s > 1 and
// comes back unchanged otherwise.
ImagePtr mis_imageScaleFromMinSize(const ImagePtr& image, platform::ui::CGSize minSize, platform::ui::CGSize maxSize);

} // namespace MISScale
