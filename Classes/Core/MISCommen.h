#pragma once
// The app's text category (NSString(MISCommen)): measuring a text in a font through
// the platform's text layout (called where the screens run, on the main thread), and
// small conversions of numbers to texts.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIFont.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace MISCommen {

// The text laid out in the font within `size` (word-wrapped, lines from the top, the
// last visible line truncated); width and height rounded up to whole points in single
// precision, then capped at the size. A zero size for the empty text.
platform::ui::CGSize mis_sizeWithFont(std::string_view text, const platform::ui::UIFont& font,
                                      platform::ui::CGSize size);
// The one-line size: the largest finite width, the font's line height.
platform::ui::CGSize mis_sizeWithFont(std::string_view text, const platform::ui::UIFont& font);
double mis_heightWithFont(std::string_view text, const platform::ui::UIFont& font, platform::ui::CGSize size);
double mis_widthWithFont(std::string_view text, const platform::ui::UIFont& font, platform::ui::CGSize size);

// True for no text and for the empty text.
bool isEmpty(const std::optional<std::string>& text);

// Decimal texts; fractions in their shortest exact form ("1.5", "0.1", "3").
std::string stringWithInteger(int64_t value);
std::string stringWithLong(int64_t value);
std::string stringWithLongLong(int64_t value);
std::string stringWithFloat(float value);
std::string stringWithDouble(double value);

} // namespace MISCommen
