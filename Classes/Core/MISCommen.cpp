/*
 * Measures texts through the platform's text layout and writes numbers as decimal texts. The
 * width, height and one-line measures all end in the sized mis_sizeWithFont, which rounds and caps
 * both sides. Nothing is kept between calls.
 */
#include "Core/MISCommen.h"

#include "Platform/ui/TextMetrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using platform::ui::CGSize;
using platform::ui::UIFont;

namespace MISCommen {

namespace {
// Rounded up in single precision, then capped; a negative limit allows nothing.
double roundedUpAndCapped(double measured, double limit) {
    // Single precision drops tiny layout excess before rounding: 20.0000001 becomes 20 and stays
    // 20, where a double would go up to 21.
    const double up = std::ceil(static_cast<float>(measured));
    // The cap comes after the rounding, so a result can be fractional: 20.2 under a limit of 20.5
    // gives 21, then 20.5.
    return std::max(0.0, std::min(up, limit));
}

// Works on the caller's own type: a float 0.1 gives "0.1", while widened to double it would give
// "0.10000000149011612". Fixed notation never uses an exponent, and the buffer has room for the
// longest double written this way.
template <class T>
std::string shortestDecimal(T value) {
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}
} // namespace

CGSize mis_sizeWithFont(std::string_view text, const UIFont& font, CGSize size) {
    if (text.empty()) return CGSize{0, 0};
    const auto layout =
        platform::ui::TextMetrics::layout(text, font, size, 0, platform::ui::NSLineBreakMode::ByTruncatingTail);
    return CGSize{roundedUpAndCapped(layout.size.width, size.width),
                  roundedUpAndCapped(layout.size.height, size.height)};
}

CGSize mis_sizeWithFont(std::string_view text, const UIFont& font) {
    return mis_sizeWithFont(text, font, CGSize{std::numeric_limits<double>::max(), font.lineHeight()});
}

// Runs a full layout; a caller that needs both width and height saves one by using
// mis_sizeWithFont.
double mis_heightWithFont(std::string_view text, const UIFont& font, CGSize size) {
    return mis_sizeWithFont(text, font, size).height;
}

double mis_widthWithFont(std::string_view text, const UIFont& font, CGSize size) {
    return mis_sizeWithFont(text, font, size).width;
}

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

std::string stringWithInteger(int64_t value) { return std::to_string(value); }
std::string stringWithLong(int64_t value) { return std::to_string(value); }
std::string stringWithLongLong(int64_t value) { return std::to_string(value); }
std::string stringWithFloat(float value) { return shortestDecimal(value); }
std::string stringWithDouble(double value) { return shortestDecimal(value); }

} // namespace MISCommen
