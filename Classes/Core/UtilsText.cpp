#include "Core/MISCommen.h"
#include "Core/MISRegex.h"
#include "Core/Utils.h"

#include "Platform/ui/UIFont.h"
#include "Platform/ui/UTF16.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {
// The stand-ins of "<" and ">" while a text goes through the label's markup: private-use
// characters, which the composers refuse, so no typed text holds them.
constexpr std::string_view kEscapedLess = "\xEE\x83\xBE";    // U+E0FE
constexpr std::string_view kEscapedGreater = "\xEE\x83\xAF"; // U+E0EF

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (size_t hit; (hit = text.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
        out.append(text.substr(pos, hit - pos));
        out.append(to);
    }
    out.append(text.substr(pos));
    return out;
}

// The format with every "%@" filled with `value` and "%%" written as "%".
std::string fillFormat(std::string_view format, std::string_view value) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '@' || format[i + 1] == '%')) {
            if (format[i + 1] == '@')
                out.append(value);
            else
                out += '%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// White space and line breaks: tab to carriage return, U+0085, and the separators
// (spaces, U+2028, U+2029).
bool isWhiteSpaceOrNewline(UChar32 c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    const int8_t type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

icu::UnicodeString unicodeOf(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// The start of a text that decides its cut at `maxUnits`: it holds more than that many
// units and a few characters after them, whole UTF-8 sequences only, so a cut is found
// as on the whole text without reading a long rest. The whole text when it is short.
std::string_view utf16CutWindow(std::string_view text, size_t maxUnits) {
    // A character of 1 to 3 bytes is one unit, one of 4 bytes two; an ill-formed piece
    // of at most 3 bytes is one U+FFFD. So 3 bytes hold at least one unit; past the cut,
    // kShownCutContextUnits more hold its context (marks, joiners, modifiers).
    if (maxUnits >= text.size()) return text; // never more units than bytes
    size_t end = Utils::shownTextBytes(maxUnits);
    if (end >= text.size()) return text;
    for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back) --end;
    return text.substr(0, end);
}

// The cut of utf16Prefix; nullopt when the text fits.
std::optional<std::string> utf16Cut(std::string_view text, size_t maxUnits) {
    const std::string_view window = utf16CutWindow(text, maxUnits);
    const icu::UnicodeString u = unicodeOf(window);
    if (window.size() == text.size() && static_cast<size_t>(u.length()) <= maxUnits) return std::nullopt;
    // The cut falls at the start of the composed character that crosses the limit.
    const platform::ui::NSRange crossing = platform::ui::UTF16::composedCharacterRange(window, maxUnits);
    const auto cut = static_cast<int32_t>(std::min(crossing.location, maxUnits));
    std::string out;
    u.tempSubStringBetween(0, cut).toUTF8String(out);
    return out;
}
} // namespace

bool Utils::validatePhone(std::string_view text) { return MISRegex::matchesWholeText(kPhonePattern, text); }
bool Utils::validateNumber(std::string_view text) { return MISRegex::matchesWholeText(kNumberPattern, text); }
bool Utils::validateName(std::string_view text) { return MISRegex::matchesWholeText(kNamePattern, text); }
bool Utils::validateEmail(std::string_view text) { return MISRegex::matchesWholeText(kEmailPattern, text); }

std::vector<std::string> Utils::regexHttpFromText(std::string_view text) {
    return MISRegex::componentsMatchedByRegex(text, kHttpPattern);
}
std::vector<std::string> Utils::regexPhoneNumberFromText(std::string_view text) {
    return MISRegex::componentsMatchedByRegex(text, kPhonePattern);
}
std::vector<std::string> Utils::regexEmailFromText(std::string_view text) {
    return MISRegex::componentsMatchedByRegex(text, kEmailPattern);
}

std::string Utils::escapeStringWithString(std::string_view text) {
    return replaceAll(replaceAll(text, "<", kEscapedLess), ">", kEscapedGreater);
}

std::string Utils::stringWithEscapeString(std::string_view text) {
    return replaceAll(replaceAll(text, kEscapedLess, "<"), kEscapedGreater, ">");
}

std::string Utils::stringFromText(std::string_view text, std::string_view replaceFormat,
                                  const std::vector<std::string>& stringArrary) {
    std::string out;
    size_t p = 0;
    for (const auto& s : stringArrary) {
        // An empty text is found nowhere.
        const size_t hit = s.empty() ? std::string_view::npos : text.find(s, p);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(p, hit - p));
        out.append(fillFormat(replaceFormat, s));
        p = hit + s.size();
    }
    out.append(text.substr(p));
    return out;
}

std::string Utils::trim(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t first = length, last = 0; // bytes [first, last) of the kept text
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c >= 0 && isWhiteSpaceOrNewline(c)) continue;
        if (first == length) first = start;
        last = i;
    }
    return first < last ? std::string(text.substr(size_t(first), size_t(last - first))) : std::string();
}

bool Utils::isSupportUChar(char16_t unit) {
    return unit == 0 || unit == 9 || unit == 10 || unit == 13 || (unit >= 0x20 && unit <= 0xD7FF) ||
           (unit >= 0xFF00 && unit <= 0xFFFD);
}

std::string Utils::stringFromSex(int8_t sex) {
    switch (sex) {
    case 1: return "男";
    case 2: return "女";
    default: return "";
    }
}

std::string Utils::stringWithRelation(int8_t relation) {
    switch (relation) {
    case 1: return "爸爸";
    case 2: return "妈妈";
    case 3: return "爷爷";
    case 4: return "奶奶";
    case 5: return "姥爷";
    case 6: return "姥姥";
    default: return "家长";
    }
}

std::string Utils::getHomeworkIconName(int64_t subject) {
    if (subject < 1) return "MISSubjectIcon.bundle/MISSubject_00";
    return "MISSubjectIcon.bundle/MISSubject_0" + std::to_string(subject);
}

int64_t Utils::judgeWXPaySceneTypeWith(std::string_view url) {
    if (url.find("app_type=2") != std::string_view::npos) return 2;
    if (url.find("app_type=1") != std::string_view::npos) return 1;
    return 0;
}

bool Utils::isStringOutOfMaxLength(std::string_view text, const platform::ui::UIFont& font, float maxLength) {
    const float width = static_cast<float>(MISCommen::mis_sizeWithFont(text, font).width);
    return width > maxLength;
}

int32_t Utils::getIndentWithOriginString(std::string_view text, const platform::ui::UIFont& font, float maxLength) {
    if (!isStringOutOfMaxLength(text, font, maxLength)) return 0;
    const float width = static_cast<float>(MISCommen::mis_sizeWithFont(text, font).width);
    const float excess = std::fabs(width - maxLength);
    const float whole = std::floor(excess / 15.0f) + (std::fmod(excess, 15.0f) > 0 ? 1.0f : 0.0f);
    // A maximum below any real width (or not a number) still gives a count, never overflow.
    if (!(whole < 2147483647.0f)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(whole);
}

bool Utils::IsDigital(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string Utils::titleFrom(std::string_view text) {
    if (text.empty() || text[0] != '#') return "无标题";
    const size_t second = text.find('#', 1);
    if (second == std::string_view::npos) return "无标题";
    return std::string(text.substr(1, second - 1));
}

std::string Utils::contentFrom(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::string(text);
    const size_t second = text.find('#', 1);
    if (second == std::string_view::npos) return std::string(text);
    return std::string(text.substr(second + 1));
}

bool Utils::isZero(float x) { return x >= -0.00001f && x <= 0.00001f; }

int32_t Utils::autoSizeLabel(std::string_view text, float fontSize, float labelWidth) {
    const float lineHeight = fontSize + 4;
    if (!(lineHeight > 0)) return 0;
    const double height = MISCommen::mis_sizeWithFont(text, platform::ui::UIFont::systemFontOfSize(fontSize),
                                                      platform::ui::CGSize{labelWidth, 20000})
                              .height;
    return static_cast<int32_t>(std::min<double>(height / lineHeight, std::numeric_limits<int32_t>::max()));
}

size_t Utils::utf16Length(std::string_view text) { return platform::ui::UTF16::length(text); }

std::u16string Utils::utf16Units(std::string_view text) {
    const icu::UnicodeString u = unicodeOf(text);
    return std::u16string(u.getBuffer(), static_cast<size_t>(u.length()));
}

std::string Utils::utf16Prefix(std::string_view text, size_t maxUnits) {
    auto cut = utf16Cut(text, maxUnits);
    return cut ? std::move(*cut) : std::string(text);
}

Utils::ShownText Utils::shownTextOf(std::string_view text, size_t maxUnits) {
    auto cut = utf16Cut(text, maxUnits);
    if (!cut) return ShownText{std::string(text), false};
    return ShownText{std::move(*cut), true};
}

std::string Utils::shownText(std::string_view text, size_t maxUnits) {
    ShownText shown = shownTextOf(text, maxUnits);
    if (shown.isCut) shown.text += kShownTextCutMark;
    return std::move(shown.text);
}
