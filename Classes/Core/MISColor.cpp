/*
 * Passes the colour on to Utils::imageWithColor and returns its image.
 */
#include "Core/MISColor.h"

#include "Core/Utils.h"

namespace MISColor {

std::shared_ptr<platform::ui::UIImage> imageWithColor(const platform::ui::UIColor& color) {
    return Utils::imageWithColor(color);
}

} // namespace MISColor
