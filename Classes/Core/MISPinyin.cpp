#include "Core/MISPinyin.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <numeric>

namespace {
// A character read otherwise than its index entry says, by code point (sorted for a
// binary search). No character is listed, so each reads as its index entry.
struct SpecialReading {
    char32_t hanzi;
    uint16_t code; // as in PyCodeIndex
};
constexpr std::array<SpecialReading, 0> kSpecialReadings{};

uint16_t readingOf(char32_t c) {
    auto it = std::lower_bound(kSpecialReadings.begin(), kSpecialReadings.end(), c,
                               [](const SpecialReading& r, char32_t v) { return r.hanzi < v; });
    if (it != kSpecialReadings.end() && it->hanzi == c) return it->code;
    return MISPinyin::PyCodeIndex[c - MISPinyin::kFirstHanzi];
}

std::once_flag initialized;
std::vector<uint16_t> ranks;
} // namespace

void MISPinyin::initialize() {
    std::call_once(initialized, [] {
        std::vector<uint16_t> order(PinYinCodeCount);
        std::iota(order.begin(), order.end(), uint16_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [](uint16_t a, uint16_t b) { return std::strcmp(PinYinCode[a], PinYinCode[b]) < 0; });
        ranks.assign(PinYinCodeCount, 0);
        for (size_t r = 0; r < order.size(); ++r) ranks[order[r]] = static_cast<uint16_t>(r);
    });
}

const std::vector<uint16_t>& MISPinyin::syllableRanks() {
    initialize();
    return ranks;
}

std::string MISPinyin::pinyinWithHanzi(std::string_view text) {
    initialize();
    std::string out;
    out.reserve(text.size() * 2); // a three-byte Hanzi gives at most six letters
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        const uint16_t k = c >= static_cast<UChar32>(kFirstHanzi) && c <= static_cast<UChar32>(kLastHanzi)
                               ? readingOf(static_cast<char32_t>(c))
                               : 0;
        if (k > 0 && k <= PinYinCodeCount) {
            out += PinYinCode[k - 1];
        } else if (c >= 0xFF21 && c <= 0xFF3A) {
            out += static_cast<char>('a' + (c - 0xFF21));
        } else if (c >= 0xFF41 && c <= 0xFF5A) {
            out += static_cast<char>('a' + (c - 0xFF41));
        } else if (c < 0) {
            out += "\xEF\xBF\xBD"; // a byte that is no UTF-8 reads as U+FFFD, as everywhere else
        } else {
            out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
        }
    }
    return out;
}
