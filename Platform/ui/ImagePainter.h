#pragma once
// Pictures in the renderer's pictures: a decoded image is drawn upright (turned by its
// orientation), scaled and placed per the content mode, stretched between its cap insets
// when it has them, filled with the tint when it is a template; an image the project
// does not have (a placeholder) is drawn as a light box with its name in small type, so
// the picture still says what stands there. Internal to the renderer.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIView.h"

#include <optional>
#include <string>
#include <vector>

struct _cairo;

namespace platform::ui {

class UIImage;

class ImagePainter {
public:
    // The rectangle a picture of `size` takes in `bounds` under `mode`.
    static CGRect placement(CGSize size, const CGRect& bounds, UIViewContentMode mode);
    // Draws the image in `bounds` as `mode` places it; `tint` fills a template image.
    static void draw(_cairo* cr, const UIImage& image, const CGRect& bounds, UIViewContentMode mode,
                     const std::optional<UIColor>& tint = std::nullopt);
    // The light box of a picture the project does not have, with its name.
    static void drawPlaceholder(_cairo* cr, const std::string& name, const CGRect& rect);
    // From now on, every light box drawn with `cr` adds its name (once) to `names`, which
    // outlives the drawing; nil stops it.
    static void collectLightBoxes(_cairo* cr, std::vector<std::string>* names);
};

} // namespace platform::ui
