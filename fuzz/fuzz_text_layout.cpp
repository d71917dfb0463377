// Outside text (messages, names, invalid UTF-8 included) through the text metric: line
// breaking, truncation and UTF-16 range edits at sizes, widths and line limits of any kind.
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UTF16.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const double fontSize = 1 + data[0] % 40;
    const double width = static_cast<double>(data[1]) * (data[2] % 4);
    const double height = static_cast<double>(data[3]) * (data[4] % 3);
    const int lines = data[5] % 5;
    const auto mode = static_cast<platform::ui::NSLineBreakMode>(data[6] % 6);
    std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
    auto layout = platform::ui::TextMetrics::layout(text, platform::ui::UIFont::systemFontOfSize(fontSize),
                                                    platform::ui::CGSize{width, height}, lines, mode);
    if (width > 0 && layout.size.width > width) __builtin_trap();
    const size_t length = platform::ui::UTF16::length(text);
    const size_t at = length ? data[7] % (length + 1) : 0;
    (void)platform::ui::UTF16::replace(text, platform::ui::NSRange{at, length - at}, "x");
    (void)platform::ui::UTF16::substring(text, platform::ui::NSRange{at, 3});
    return 0;
}
