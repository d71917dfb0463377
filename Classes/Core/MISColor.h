#pragma once
// The app's colour category on images (UIImage(MISColor)).
#include <memory>

namespace platform::ui {
class UIColor;
class UIImage;
} // namespace platform::ui

namespace MISColor {

// An image of 1 × 1 point (scale 1) filled with the colour; the same as Utils::imageWithColor.
std::shared_ptr<platform::ui::UIImage> imageWithColor(const platform::ui::UIColor& color);

} // namespace MISColor
