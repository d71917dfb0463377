/*
 * Draws the browser's toolbar glyphs in code, as polygons filled into an image context. Each
 * public function passes its shape to drawIcon, which picks the flat or the bevelled look by
 * system version, asks the shape's path function for outlines that fit the canvas, turns them the
 * same way round and fills them. The flat look is plain black and ignores the attributes; the
 * bevelled look takes its fill colour and bevel opacity from them. In the bevelled look the bevel
 * must be painted before the glyph, since it also yields the offset at which the glyph is drawn.
 */
#include "Campus/UIImage+MISWebViewControllerIcons.h"

#include "Platform/Bundle.h"
#include "Platform/ui/UIGraphicsImageContext.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

using namespace platform::ui;

namespace MISWebViewControllerIcons {
namespace {

// Draws a glyph into the box (the canvas, less the bevel's point when bevelled).
using GlyphPath = Outlines (*)(const CGRect& box, bool flat);

// A glyph's canvas size in points for each look, and the function that draws it. The bevelled
// height includes the point kept for the bevel, so an 18 point canvas leaves the path a box of 17.
struct IconShape {
    CGSize flatSize;
    CGSize bevelledSize;
    GlyphPath path;
};

// Every outline turns the same way, so that where two overlap the winding adds up.
void turnClockwise(std::vector<CGPoint>& outline) {
    // The shoelace sum, twice the signed area. With y growing downwards it is positive for a
    // clockwise outline: (0,0), (1,0), (1,1) gives 1 and is kept, while the reverse order gives -1
    // and is flipped. The modulo joins the last point to the first.
    double area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const CGPoint& a = outline[i];
        const CGPoint& b = outline[(i + 1) % outline.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::reverse(outline.begin(), outline.end());
}

// A point given in shares of the box.
CGPoint iconPoint(const CGRect& box, double u, double v) { return {box.minX() + u * box.width(), box.minY() + v * box.height()}; }

Outlines backPath(const CGRect& b, bool flat) {
    if (flat) // a chevron 1.5 points thick on a 12 × 21 design
        return {{iconPoint(b, 10.5 / 12, 0), iconPoint(b, 1, 1.5 / 21), iconPoint(b, 3.0 / 12, 0.5), iconPoint(b, 1, 19.5 / 21), iconPoint(b, 10.5 / 12, 1),
                 iconPoint(b, 0, 0.5)}};
    // The bevelled look uses a solid triangle with its tip at the middle of the left edge.
    return {{iconPoint(b, 0, 0.5), iconPoint(b, 1, 0), iconPoint(b, 1, 1)}};
}

// The back glyph mirrored about the box's vertical middle line. Mirroring also reverses the
// direction of the outline, which drawIcon evens out with turnClockwise before filling.
Outlines forwardPath(const CGRect& b, bool flat) {
    Outlines outlines = backPath(b, flat);
    for (auto& outline : outlines)
        for (auto& p : outline) p.x = b.minX() + b.maxX() - p.x;
    return outlines;
}

Outlines refreshPath(const CGRect& b, bool flat) {
    // A ring open at the top, its end carrying the arrow's head into the gap.
    const double outer = b.width() / 2 - 0.5;
    const double thickness = flat ? 2.0 : 2.5;
    const double inner = outer - thickness;
    // The circle sits at the bottom of the box, and the height beyond the width is left above it
    // for the arrow's head. In the flat 19 × 22 box the centre is (9.5, 12.5) and the outer radius
    // 9, so the ring spans y from 3.5 to 21.5.
    const CGPoint c{b.midX(), b.maxY() - b.width() / 2};
    // Angles grow clockwise on screen because y points down. From -70° at the upper right the ring
    // runs through the bottom to 250° at the upper left, 320° in all, leaving a 40° gap centred on
    // the top.
    const double from = -70 * std::numbers::pi / 180, to = 250 * std::numbers::pi / 180;
    constexpr int kSteps = 48;
    std::vector<CGPoint> ring;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = from + (to - from) * i / kSteps;
        ring.push_back({c.x + outer * std::cos(a), c.y + outer * std::sin(a)});
    }
    // Going back along the inner radius closes the band into one outline instead of two circles.
    for (int i = kSteps; i >= 0; --i) {
        const double a = from + (to - from) * i / kSteps;
        ring.push_back({c.x + inner * std::cos(a), c.y + inner * std::sin(a)});
    }
    // The head's base crosses the ring's end, 1.5 points wider on either side, and its tip lies
    // reach points further along the tangent. Flat: the base runs from radius 5.5 to 10.5, with
    // the tip 3.5 points ahead of radius 8.
    const double mid = (outer + inner) / 2, reach = thickness + 1.5;
    const CGPoint along{-std::sin(to), std::cos(to)};
    const CGPoint radial{std::cos(to), std::sin(to)};
    std::vector<CGPoint> head{{c.x + radial.x * (inner - 1.5), c.y + radial.y * (inner - 1.5)},
                              {c.x + radial.x * (outer + 1.5), c.y + radial.y * (outer + 1.5)},
                              {c.x + radial.x * mid + along.x * reach, c.y + radial.y * mid + along.y * reach}};
    return {ring, head};
}

// A straight bar with square ends, as the four corners half a thickness either side of the line.
// The two points must differ, as the normal is divided by their distance.
std::vector<CGPoint> iconBar(CGPoint from, CGPoint to, double thickness) {
    const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
    const CGPoint n{-dy / length * thickness / 2, dx / length * thickness / 2};
    return {{from.x + n.x, from.y + n.y}, {to.x + n.x, to.y + n.y}, {to.x - n.x, to.y - n.y}, {from.x - n.x, from.y - n.y}};
}

Outlines stopPath(const CGRect& b, bool flat) {
    const double t = flat ? 2.0 : 3.0;
    // The bars' centre lines end half a thickness inside the box so that their corners do not
    // stick out of it. In the flat 19 × 19 box they run between 1 and 18.
    const double inset = t / 2;
    return {iconBar({b.minX() + inset, b.minY() + inset}, {b.maxX() - inset, b.maxY() - inset}, t),
            iconBar({b.maxX() - inset, b.minY() + inset}, {b.minX() + inset, b.maxY() - inset}, t)};
}

Outlines actionPath(const CGRect& b, bool flat) {
    const double t = flat ? 1.5 : 2.0;
    const double top = b.minY() + b.height() * 0.4, bottom = b.maxY();
    const double left = b.minX(), right = b.maxX(), mid = b.midX();
    // The box: open between its walls' tops, where the arrow leaves it.
    std::vector<CGPoint> box{{left, top},         {left + t, top},   {left + t, bottom - t}, {right - t, bottom - t},
                             {right - t, top},    {right, top},      {right, bottom},        {left, bottom}};
    const double headBase = b.minY() + b.height() * 0.25;
    // The shaft starts half a point above the head's base, so the two overlap and no seam shows
    // between them. It ends at 72 % of the height, inside the box that begins at 40 %.
    std::vector<CGPoint> shaft{{mid - t / 2, headBase - 0.5}, {mid + t / 2, headBase - 0.5},
                               {mid + t / 2, b.minY() + b.height() * 0.72}, {mid - t / 2, b.minY() + b.height() * 0.72}};
    const double halfHead = b.width() * 0.25;
    std::vector<CGPoint> head{{mid, b.minY()}, {mid + halfHead, headBase}, {mid - halfHead, headBase}};
    return {box, shaft, head};
}

// The sizes are the flat one, then the bevelled one. backPath's flat fractions are worked out for
// 12 × 21, so another flat size would change the chevron's thickness.
constexpr IconShape kBack{{12, 21}, {15, 18}, backPath};
constexpr IconShape kForward{{12, 21}, {15, 18}, forwardPath};
constexpr IconShape kRefresh{{19, 22}, {17, 20}, refreshPath};
constexpr IconShape kStop{{19, 19}, {15, 16}, stopPath};
constexpr IconShape kAction{{19, 27}, {23, 19}, actionPath};

// The version is compared as a number: "6.1.3" reads as 6.1, and "10.2" counts as later than 7,
// which a text comparison would get wrong.
bool drawsFlat() { return std::atof(platform::Device::systemVersion().c_str()) >= 7.0; }

UIColor fillColorOf(const Attributes& attributes) {
    auto it = attributes.find(MISWebViewControllerButtonTintColor);
    if (it != attributes.end())
        if (const auto* color = std::any_cast<UIColor>(&it->second)) return *color;
    return UIColor::whiteColor();
}

double bevelOpacityOf(const Attributes& attributes) {
    auto it = attributes.find(MISWebViewControllerButtonBevelOpacity);
    if (it == attributes.end()) return 0.5;
    // any_cast does not convert between number types, so each accepted type is tried in turn.
    // Anything else gives the default of 0.5.
    if (const auto* d = std::any_cast<double>(&it->second)) return *d;
    if (const auto* f = std::any_cast<float>(&it->second)) return *f;
    if (const auto* i = std::any_cast<int>(&it->second)) return *i;
    return 0.5;
}

std::shared_ptr<UIImage> drawIcon(const IconShape& shape, const Attributes& attributes) {
    const bool flat = drawsFlat();
    const CGSize size = flat ? shape.flatSize : shape.bevelledSize;
    UIGraphicsImageContext context(size, UIScreen::mainScreen()->scale());
    // A bevelled glyph leaves one point of the height to its bevel.
    Outlines path = shape.path(CGRect{{0, 0}, {size.width, size.height - (flat ? 0 : 1)}}, flat);
    for (auto& outline : path) turnClockwise(outline);
    if (flat) {
        context.fillPath(path, UIColor::blackColor());
        return context.image();
    }
    const UIColor fill = fillColorOf(attributes);
    const CGPoint offset = drawBevelFromFillColor(context, path, fill, bevelOpacityOf(attributes));
    context.fillPath(path, fill, offset);
    return context.image();
}

} // namespace

// Paints the bevel and returns the offset for the glyph that the caller fills on top. Bevel and
// glyph lie one point apart, so the path must leave a free point at the canvas's bottom, as
// drawIcon arranges.
CGPoint drawBevelFromFillColor(UIGraphicsImageContext& context, const Outlines& path, const UIColor& fillColor,
                               double opacity) {
    const double r = fillColor.red(), g = fillColor.green(), b = fillColor.blue();
    const double brightness = std::max({r, g, b});
    // Brightness and saturation as in HSB; black is kept from dividing by zero. White has
    // brightness 1 and saturation 0 and takes the dark shadow, while pure red has saturation 1 and
    // takes the light edge below.
    const double saturation = brightness > 0 ? (brightness - std::min({r, g, b})) / brightness : 0;
    if (brightness > 0.85 && saturation < 0.3) {
        // Light glyph: moved down a point, its black shadow a point above it.
        context.fillPath(path, UIColor::colorWithWhite(0, opacity), CGPoint{0, 0});
        return {0, 1};
    }
    context.fillPath(path, UIColor::colorWithWhite(1, opacity), CGPoint{0, 1});
    return {0, 0};
}

std::shared_ptr<UIImage> MISWebViewControllerIcon_backButtonWithAttributes(const Attributes& attributes) {
    return drawIcon(kBack, attributes);
}
std::shared_ptr<UIImage> MISWebViewControllerIcon_forwardButtonWithAttributes(const Attributes& attributes) {
    return drawIcon(kForward, attributes);
}
std::shared_ptr<UIImage> MISWebViewControllerIcon_refreshButtonWithAttributes(const Attributes& attributes) {
    return drawIcon(kRefresh, attributes);
}
std::shared_ptr<UIImage> MISWebViewControllerIcon_stopButtonWithAttributes(const Attributes& attributes) {
    return drawIcon(kStop, attributes);
}
std::shared_ptr<UIImage> MISWebViewControllerIcon_actionButtonWithAttributes(const Attributes& attributes) {
    return drawIcon(kAction, attributes);
}

} // namespace MISWebViewControllerIcons
