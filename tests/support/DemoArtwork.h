#pragma once
// The demo school's own pictures (the splash, the pop-up ad, the campus and care
// banners, the photos of the chats, notices and news), drawn with the project's artwork
// painter (tools/artwork) as the bundle's pictures are: a mark over a gradient and the
// picture's title.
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

// The scene of one of the school's photos (a chat's, a notice's, a news article's), so
// that one photo is told from another: its mark over its own two colours, and its words.
struct DemoScene {
    const char* glyph = "";
    const char* top = "";
    const char* bottom = "";
    const char* caption = "";
};
// The scene of the seed's picture of that name; a name the table lacks gets one of a few
// scenes, chosen by the name, without words.
DemoScene demoSceneNamed(const std::string& name);
// The scene as a JPEG photo of that many pixels (the message server's pictures are
// JPEG); empty when it cannot be drawn.
std::string demoSceneJPEG(const DemoScene& scene, int width, int height);

} // namespace testsupport
