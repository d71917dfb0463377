#pragma once
// The demo school's own pictures (the splash, the pop-up ad, the campus and care
// banners), drawn with the project's artwork painter (tools/artwork) as the bundle's
// pictures are: a mark over a gradient and the picture's title.
#include <string>

namespace testsupport {

struct DemoArtwork {
    double width = 0, height = 0; // points; drawn at 2x
    const char* glyph = "";       // a FontAwesome code point, "U+F19D"
    const char* top = "";         // "#RRGGBB"
    const char* bottom = "";
    const char* caption = "";
    double glyphSize = 0.3;   // of the picture's smaller side
    double captionSize = 0.1; // of the picture's height
};

// The PNG bytes of the picture at 2x; empty when it cannot be drawn (a missing font).
std::string demoArtworkPNG(const DemoArtwork& artwork);

} // namespace testsupport
