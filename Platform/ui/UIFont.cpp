/*
 * Builds font values, each starting from the system font and then changing name, style or size.
 * Nothing is looked up, so a font of an unknown name is still returned.
 */
#include "Platform/ui/UIFont.h"

#include "Platform/ui/TextMetrics.h"

#include <algorithm>

namespace platform::ui {

UIFont UIFont::systemFontOfSize(double size) {
    UIFont f;
    // Negative sizes become 0, and so does NaN, because the comparison inside max is then false.
    f.size_ = std::max(0.0, size);
    return f;
}
UIFont UIFont::boldSystemFontOfSize(double size) {
    UIFont f = systemFontOfSize(size);
    f.name_ = ".SFUIText-Semibold";
    f.bold_ = true;
    return f;
}
UIFont UIFont::italicSystemFontOfSize(double size) {
    UIFont f = systemFontOfSize(size);
    f.name_ = ".SFUIText-Italic";
    f.italic_ = true;
    return f;
}
UIFont UIFont::fontWithName(const std::string& name, double size) {
    UIFont f = systemFontOfSize(size);
    if (!name.empty()) f.name_ = name;
    // The style comes from the name alone, case-sensitively: a name ending in "-BoldItalic" sets
    // both flags.
    f.bold_ = name.find("Bold") != std::string::npos;
    f.italic_ = name.find("Italic") != std::string::npos;
    return f;
}

double UIFont::lineHeight() const { return TextMetrics::lineHeight(size_); }

UIFont UIFont::fontWithSize(double size) const {
    UIFont f = *this;
    f.size_ = std::max(0.0, size);
    return f;
}

} // namespace platform::ui
