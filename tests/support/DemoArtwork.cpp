#include "support/DemoArtwork.h"

#include "tools/artwork/ArtworkPainter.h"

namespace testsupport {

std::string demoArtworkPNG(const DemoArtwork& artwork) {
    artwork::ArtworkEntry entry;
    entry.name = "demo";
    entry.width = artwork.width;
    entry.height = artwork.height;
    entry.kind = "glyph";
    entry.settings = {{"glyph", artwork.glyph},
                      {"colour", "#FFFFFF"},
                      {"background", std::string(artwork.top) + "," + artwork.bottom},
                      {"size", std::to_string(artwork.glyphSize)},
                      {"caption", artwork.caption},
                      {"captionsize", std::to_string(artwork.captionSize)}};
    std::string error;
    return artwork::ArtworkPainter::png(entry, 2, error).value_or("");
}

} // namespace testsupport
