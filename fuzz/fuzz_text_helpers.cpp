// Outside text (chat messages, comments, names; invalid UTF-8 included) through the
// text helpers: link and phone search and the markup built from them, emoji removal,
// trimming, UTF-16 cutting and pinyin.
#include "Core/MISEmoji.h"
#include "Core/MISPinyin.h"
#include "Core/Utils.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t limit = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string escaped = Utils::escapeStringWithString(text);
    if (escaped.find('<') != std::string::npos || escaped.find('>') != std::string::npos) __builtin_trap();
    const std::string linked = Utils::stringFromText(escaped, "<a href='%@'>%@</a>", Utils::regexHttpFromText(escaped));
    (void)Utils::stringFromText(linked, "<a href='tel:%@'>%@</a>", Utils::regexPhoneNumberFromText(linked));
    (void)Utils::stringWithEscapeString(linked);

    (void)MISEmoji::stringByReplacingEmojiWithString(text, "[表情]");
    (void)Utils::trim(text);
    (void)Utils::validateName(text);

    const std::string cut = Utils::utf16Prefix(text, limit);
    if (Utils::utf16Length(cut) > limit) __builtin_trap();
    (void)MISPinyin::pinyinWithHanzi(text);
    return 0;
}
