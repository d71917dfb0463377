#pragma once
// Text attributes of bar titles and tab bar items (the parts the app sets).
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIFont.h"

#include <optional>

namespace platform::ui {

struct NSShadow {
    std::optional<UIColor> shadowColor;
    CGSize shadowOffset;
    double shadowBlurRadius = 0;
    bool operator==(const NSShadow&) const = default;
};

struct TextAttributes {
    std::optional<UIColor> foregroundColor;
    std::optional<UIFont> font;
    std::optional<NSShadow> shadow;
    bool operator==(const TextAttributes&) const = default;
};

} // namespace platform::ui
