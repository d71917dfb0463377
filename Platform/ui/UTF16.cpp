/*
 * Edits, measures and compares UTF-8 text by turning it into ICU's UTF-16 strings, working there
 * in code units and converting the result back. Positions come in and go out as UTF-16 units, so a
 * caller's text range applies without translation. Cluster work uses ICU's character break
 * iterator, kept per thread and given its text anew in each call before it is read. Folding for
 * searches strips marks and case in a fixed order, and the containment test compares two texts
 * folded that way.
 */
#include "Platform/ui/UTF16.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace platform::ui {

namespace {
icu::UnicodeString fromUTF8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}
std::string toUTF8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}
} // namespace

// One emoji outside the basic plane is four bytes of UTF-8 but counts 2 here.
size_t UTF16::length(std::string_view utf8) { return static_cast<size_t>(fromUTF8(utf8).length()); }

std::optional<std::string> UTF16::replace(std::string_view utf8, NSRange range, std::string_view replacement) {
    icu::UnicodeString u = fromUTF8(utf8);
    const size_t len = static_cast<size_t>(u.length());
    // The order of the tests keeps the subtraction from wrapping: it runs only once location <=
    // len. With 6 units, {5, 2} fails because 2 > 1.
    if (range.location > len || range.length > len - range.location) return std::nullopt;
    int32_t start = static_cast<int32_t>(range.location);
    // For a text that is a single surrogate pair, the range {1, 1} becomes 0 to 2, so the whole
    // pair is replaced.
    if (start < u.length()) start = u.getChar32Start(start);
    int32_t end = static_cast<int32_t>(range.end());
    if (end < u.length()) end = u.getChar32Limit(end);
    u.replace(start, end - start, fromUTF8(replacement));
    return toUTF8(u);
}

std::string UTF16::substring(std::string_view utf8, NSRange range) {
    icu::UnicodeString u = fromUTF8(utf8);
    const int32_t len = u.length();
    int32_t start = static_cast<int32_t>(std::min<size_t>(range.location, len));
    // The length is cut to the text's before the addition, so a huge length meaning "to the end"
    // does not overflow the sum.
    int32_t end = static_cast<int32_t>(std::min<size_t>(range.location + std::min<size_t>(range.length, len), len));
    if (end < start) end = start;
    return toUTF8(u.tempSubStringBetween(start, end));
}

NSRange UTF16::composedCharacterRange(std::string_view utf8, size_t index) {
    const icu::UnicodeString u = fromUTF8(utf8);
    const auto length = static_cast<size_t>(u.length());
    if (index >= length) return NSRange{length, 0};
    // The code point's own bounds first: the break iterator reads an offset inside a
    // surrogate pair as that pair's start, so it must not see one.
    int32_t start = u.getChar32Start(static_cast<int32_t>(index));
    // The limit is asked for index + 1, so an index on either half of a pair ends after the pair:
    // in "a" plus an emoji, 1 and 2 both give 1 to 3.
    int32_t end = u.getChar32Limit(static_cast<int32_t>(index) + 1);
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (it) { // without break data, code points stand for composed characters
        it->setText(u);
        if (!it->isBoundary(start)) start = it->preceding(start);
        end = it->following(start);
        if (end == icu::BreakIterator::DONE) end = u.length();
    }
    return NSRange{static_cast<size_t>(start), static_cast<size_t>(end - start)};
}

std::vector<std::string> UTF16::graphemeClusters(std::string_view utf8) {
    std::vector<std::string> out;
    graphemeClusters(utf8, out);
    return out;
}

void UTF16::graphemeClusters(std::string_view utf8, std::vector<std::string>& out) {
    out.clear();
    icu::UnicodeString u = fromUTF8(utf8);
    if (u.isEmpty()) return;
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (!it) { // ICU data missing: fall back to code points
        for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1))
            out.push_back(toUTF8(u.tempSubStringBetween(i, u.moveIndex32(i, 1))));
        return;
    }
    it->setText(u);
    int32_t start = it->first();
    // Neighbouring boundaries delimit one cluster; start takes the old end before the iterator
    // moves on.
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        out.push_back(toUTF8(u.tempSubStringBetween(start, end)));
}

std::string UTF16::folded(std::string_view utf8) {
    // Plain ASCII (names in pinyin, numbers) needs neither decomposition nor full folding.
    bool ascii = true;
    for (unsigned char c : utf8)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::string out(utf8);
        for (auto& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString text = fromUTF8(utf8);
    // Without the normalizers only case is folded, and marks stay on their letters.
    if (U_FAILURE(status)) return toUTF8(text.foldCase());
    icu::UnicodeString decomposed = nfd->normalize(text, status);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        const int8_t type = u_charType(c);
        // After decomposition "é" is "e" plus a combining mark, so dropping marks leaves the bare
        // letter.
        if (type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK && type != U_COMBINING_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    bare.foldCase();
    // Recomposing joins what decomposition split and no mark removal touched, such as Hangul
    // syllables.
    icu::UnicodeString composed = nfc->normalize(bare, status);
    return toUTF8(U_SUCCESS(status) ? composed : bare);
}

bool UTF16::foldedContains(std::string_view haystack, std::string_view needle) {
    // Skips folding both texts when the answer is already known.
    if (needle.empty()) return true;
    return folded(haystack).find(folded(needle)) != std::string::npos;
}

} // namespace platform::ui
