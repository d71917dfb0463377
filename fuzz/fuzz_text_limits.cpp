// Any text through the composer's two length cuts, as its inputs hold it (valid UTF-8:
// bytes that are no UTF-8 arrive as U+FFFD): the comment cut to 50 units, and the body
// without its emoji cut to 200. Each cut is valid UTF-8, within its limit, a prefix of
// what it cut, and ends on a character boundary.
#include "Core/MISEmoji.h"
#include "Core/Utils.h"

#include "Platform/ui/Geometry.h"
#include "Platform/ui/UTF16.h"

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool isValidUTF8(const std::string& s) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(s.size());
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, length, c);
        if (c < 0) return false;
    }
    return true;
}

void checkCut(const std::string& text, size_t limit) {
    const std::string cut = Utils::utf16Prefix(text, limit);
    if (!isValidUTF8(cut)) __builtin_trap();
    if (Utils::utf16Length(cut) > limit) __builtin_trap();
    if (text.compare(0, cut.size(), cut) != 0) __builtin_trap();
    // The cut ends where a composed character ends: the one at the cut starts there.
    const size_t units = Utils::utf16Length(cut);
    if (units < Utils::utf16Length(text) &&
        platform::ui::UTF16::composedCharacterRange(text, units).location != units)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // What a text input holds after these bytes were typed or pasted.
    const std::string text = platform::ui::UTF16::substring(bytes, platform::ui::NSRange{0, bytes.size()});
    checkCut(text, 50);
    checkCut(MISEmoji::stringByReplacingEmojiWithString(text, ""), 200);
    return 0;
}
