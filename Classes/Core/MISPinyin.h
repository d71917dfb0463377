#pragma once
// Toneless pinyin of Chinese text through two compiled-in tables (generated once from
// ICU's Han-Latin transliteration by tools/pinyin/generate, kept in MISPinyinTable.cpp).
//
// pinyinWithHanzi goes through the text character by character:
//   - a Hanzi from U+4E00 to U+9FFF with a reading gives its syllable, lower-case ASCII
//     without tones, "v" for u-umlaut ("lv", "nv"); neighbours run together ("zhongguo");
//   - full-width Latin letters (U+FF21 to U+FF3A, U+FF41 to U+FF5A) give the lower-case
//     ASCII letters a to z;
//   - everything else, Hanzi without a reading included, is copied unchanged.
// The result grows with the text; there is no length limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class MISPinyin {
public:
    static std::string pinyinWithHanzi(std::string_view text);
    // The text's `pinyin` (the category on texts): pinyinWithHanzi of the text.
    static std::string pinyin(std::string_view text) { return pinyinWithHanzi(text); }
    // Runs once, on first use from any thread: ranks the syllables.
    static void initialize();

    // The syllables: lower-case ASCII of at most 6 letters; entry 0 is the empty text.
    // Their order is part of the data, because PyCodeIndex refers to positions.
    static const size_t PinYinCodeCount;
    static const char PinYinCode[][7];
    // One entry per code point from U+4E00 to U+9FFF: k > 0 means PinYinCode[k - 1], 0 no reading.
    static constexpr char32_t kFirstHanzi = 0x4E00;
    static constexpr char32_t kLastHanzi = 0x9FFF;
    static constexpr size_t PyCodeIndexCount = kLastHanzi - kFirstHanzi + 1;
    static const uint16_t PyCodeIndex[PyCodeIndexCount];

    // The alphabetical rank (byte-wise) of each syllable of PinYinCode, by position.
    static const std::vector<uint16_t>& syllableRanks();
};
