#pragma once
// Draws one picture of the table with cairo (and pango for glyphs) and writes it as PNG
// files at 1x and 2x, "<name>.png" and "<name>@2x.png" (a ".png" ending of the name is
// left out), where the app's image loader looks for them; a name that states its scale
// ("…@2x", "…@3x") is one file, "<name>.png", at that scale. The kinds and their settings
// are described at the top of Resources/image-sizes.txt.
#include "tools/artwork/ArtworkTable.h"

#include <optional>
#include <string>
#include <vector>

struct _cairo_surface;

namespace artwork {

class ArtworkPainter {
public:
    // Whether the picture's kind and settings can be drawn; why not in `error`.
    static bool check(const ArtworkEntry& entry, std::string& error);
    // The picture at a scale (pixels per point), an ARGB32 image surface the caller
    // destroys; nil (and why in `error`) when it cannot be drawn.
    static _cairo_surface* draw(const ArtworkEntry& entry, double scale, std::string& error);
    // The picture at a scale as the bytes of a PNG file; nothing (and why in `error`)
    // when it cannot be drawn.
    static std::optional<std::string> png(const ArtworkEntry& entry, double scale, std::string& error);
    // The files of the picture under `folder`, sub-folders made as needed.
    static bool write(const ArtworkEntry& entry, const std::string& folder, std::string& error);
    // The scales it is drawn at: 1 and 2, or only the scale a name ending in "@2x" or
    // "@3x" states (the app reads such a name as the file "<name>.png" of that scale).
    static std::vector<int> scales(const ArtworkEntry& entry);
    // The file name of the picture at a scale, relative to the bundle.
    static std::string fileName(const ArtworkEntry& entry, int scale);
};

} // namespace artwork
