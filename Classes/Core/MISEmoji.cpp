/*
 * Filters text by cutting it into character sequences, turning each into a number and testing that
 * number against the accepted ranges. Accepted sequences are copied as they are and the others
 * become the replacement. The cutting is done by an ICU iterator kept per thread, or by code
 * points if there is none.
 */
#include "Core/MISEmoji.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <limits>
#include <memory>

namespace MISEmoji {

namespace {
// The joined hex digits of the units [start, end) as one number, saturating.
uint64_t joinedHexValue(const icu::UnicodeString& u, int32_t start, int32_t end) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (int32_t i = start; i < end; ++i) {
        const char16_t unit = u[i];
        const int digits = unit > 0xFFF ? 4 : unit > 0xFF ? 3 : 2;
        // Tested before the shift, which would otherwise drop the top digits and could land a long
        // sequence in an accepted range.
        if (value > (kMax >> (4 * digits))) return kMax;
        value = (value << (4 * digits)) | unit;
    }
    return value;
}
} // namespace

// CR LF joins to 0x0D0A and stays; the pair D83D DE00 joins to 0xD83DDE00 and goes.
bool isNotEmoji(uint64_t value) {
    return value == 0 || value == 9 || value == 10 || value == 13 || (value >= 0x20 && value <= 0xD7FF) ||
           (value >= 0xFF00 && value <= 0xFFFF);
}

std::string stringByReplacingEmojiWithString(std::string_view text, std::string_view replacement) {
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string out;
    out.reserve(text.size());
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    auto keepOrReplace = [&](int32_t start, int32_t end) {
        if (isNotEmoji(joinedHexValue(u, start, end)))
            u.tempSubStringBetween(start, end).toUTF8String(out);
        else
            out.append(replacement);
    };
    if (!it) { // no ICU break data: code points stand for sequences
        for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) keepOrReplace(i, u.moveIndex32(i, 1));
        return out;
    }
    // The iterator refers to u without copying it, so u must stay unchanged during the walk.
    it->setText(u);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        keepOrReplace(start, end);
    return out;
}

} // namespace MISEmoji
