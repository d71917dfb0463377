#pragma once
// UIImage(MISWebViewControllerIcons): the five icons of the browser's toolbar, each one
// filled path drawn in code into a transparent image at the main screen's scale. From
// system 7 on the glyph is flat and black; on earlier systems it is filled with the
// colour under MISWebViewControllerButtonTintColor (white when absent) over a bevel
// whose opacity is the number under MISWebViewControllerButtonBevelOpacity (0.5 when
// absent): a light fill (brightness above 0.85, saturation below 0.3) gets a black
// shadow one point above it and moves down one point; any other a white shadow one
// point below it.
//
// Canvas sizes in points, flat / bevelled: back 12 × 21 / 15 × 18 (a chevron / a
// triangle pointing left), forward the same mirrored, refresh 19 × 22 / 17 × 20 (a
// circular arrow), stop 19 × 19 / 15 × 16 (a cross), action 19 × 27 / 23 × 19 (a box
// with an arrow leaving it).
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIColor.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIGraphicsImageContext;
class UIImage;
} // namespace platform::ui

namespace MISWebViewControllerIcons {

// Keys of the attribute dictionary: a UIColor, and a number (double, float or int).
inline constexpr char MISWebViewControllerButtonTintColor[] = "MISWebViewControllerButtonFillColor";
inline constexpr char MISWebViewControllerButtonBevelOpacity[] = "MISWebViewControllerButtonBevelOpacity";

using Attributes = std::map<std::string, std::any>;
using Outlines = std::vector<std::vector<platform::ui::CGPoint>>;

std::shared_ptr<platform::ui::UIImage> MISWebViewControllerIcon_backButtonWithAttributes(const Attributes& attributes);
std::shared_ptr<platform::ui::UIImage> MISWebViewControllerIcon_forwardButtonWithAttributes(const Attributes& attributes);
std::shared_ptr<platform::ui::UIImage> MISWebViewControllerIcon_refreshButtonWithAttributes(const Attributes& attributes);
std::shared_ptr<platform::ui::UIImage> MISWebViewControllerIcon_stopButtonWithAttributes(const Attributes& attributes);
std::shared_ptr<platform::ui::UIImage> MISWebViewControllerIcon_actionButtonWithAttributes(const Attributes& attributes);

// Draws the bevel's shadow of the path for the fill colour; the offset at which the
// glyph itself is then to be drawn ((0, 1) for a light fill, else (0, 0)).
platform::ui::CGPoint drawBevelFromFillColor(platform::ui::UIGraphicsImageContext& context, const Outlines& path,
                                             const platform::ui::UIColor& fillColor, double opacity);

} // namespace MISWebViewControllerIcons
