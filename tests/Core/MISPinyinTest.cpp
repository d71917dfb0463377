/*
 * Checks the conversion of Chinese characters to pinyin and the tables behind it. One table holds
 * the syllables and another gives, for each character from U+4E00 to U+9FFF, a position in the
 * first, shifted by one so that zero can mean no reading. The table tests guard the rules the
 * conversion and the ranks rest on; the others run whole texts through it, including broken UTF-8
 * and first use from several threads.
 */
#include "Core/MISPinyin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {
// UTF-8 of one code point.
std::string utf8(char32_t c) {
    // Sets the lead byte by length and puts six bits into each following byte: U+4E2D becomes E4
    // B8 AD. Surrogates and values past U+10FFFF are not checked for; the caller passes a
    // character from the table's range.
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}
} // namespace

// Syllables must be unique, in lower case and at most six letters, as "zhuang" is. The empty one
// stands at position 0 and nowhere else.
TEST(MISPinyinTest, TheTablesAreConsistent) {
    ASSERT_GT(MISPinyin::PinYinCodeCount, 400u);
    EXPECT_STREQ(MISPinyin::PinYinCode[0], "");
    std::set<std::string> syllables;
    for (size_t i = 0; i < MISPinyin::PinYinCodeCount; ++i) {
        const std::string s = MISPinyin::PinYinCode[i];
        EXPECT_LE(s.size(), 6u) << s;
        for (char c : s) EXPECT_TRUE(c >= 'a' && c <= 'z') << s;
        EXPECT_TRUE(syllables.insert(s).second) << "twice: " << s;
    }
    for (const char* s : {"n", "lv", "nv", "lve", "zhuang", "a"}) EXPECT_TRUE(syllables.count(s)) << s;
    size_t withoutReading = 0;
    for (size_t i = 0; i < MISPinyin::PyCodeIndexCount; ++i) {
        // Stored values are a syllable's position plus one, which is why the count itself is still
        // allowed. A stored 1 would point to the empty syllable and make a character vanish from
        // the text.
        EXPECT_LE(MISPinyin::PyCodeIndex[i], MISPinyin::PinYinCodeCount) << i;
        EXPECT_NE(MISPinyin::PyCodeIndex[i], 1) << "the empty syllable is no reading";
        withoutReading += MISPinyin::PyCodeIndex[i] == 0;
    }
    EXPECT_LT(withoutReading, 300u);
    // The range U+4E00 to U+9FFF holds 0x5200 = 20,992 characters, one table entry for each.
    EXPECT_EQ(MISPinyin::PyCodeIndexCount, 20992u);
}

// The ranks must be a permutation. The inverse table finds a rank that is given twice or out of
// range, and comparing neighbours then proves the whole order, strictly rising because no syllable
// repeats.
TEST(MISPinyinTest, RanksOrderTheSyllablesByteWise) {
    const auto& ranks = MISPinyin::syllableRanks();
    ASSERT_EQ(ranks.size(), MISPinyin::PinYinCodeCount);
    std::vector<const char*> byRank(ranks.size(), nullptr);
    for (size_t i = 0; i < ranks.size(); ++i) {
        ASSERT_LT(ranks[i], ranks.size());
        ASSERT_EQ(byRank[ranks[i]], nullptr) << "rank given twice";
        byRank[ranks[i]] = MISPinyin::PinYinCode[i];
    }
    for (size_t r = 1; r < byRank.size(); ++r) EXPECT_LT(std::strcmp(byRank[r - 1], byRank[r]), 0);
}

TEST(MISPinyinTest, MixedTextConverts) {
    struct Case {
        std::string text, expected;
    };
    // A character with several readings gets the one fixed reading in the table. The stray byte FF
    // comes out as the replacement character U+FFFD, three bytes long, and the characters around
    // it are still converted.
    const std::vector<Case> cases = {
        {"", ""},
        {"ABCxyz0123", "ABCxyz0123"},
        {"中国", "zhongguo"},
        {"Hello世界!", "Helloshijie!"},
        {"绿女", "lvnv"},
        {"略虐嗯", "lvenven"},
        {"王老师，你好。", "wanglaoshi，nihao。"},
        {"ＡＢＣ", "abc"},       // full-width capitals
        {"ａｂｃ", "abc"},       // and small letters
        {"１２！～ｱ￥", "１２！～ｱ￥"}, // other full-width and half-width forms stay
        {"〇𠮷㐀", "〇𠮷㐀"},     // outside U+4E00 to U+9FFF
        {"中\xFF国", "zhong\xEF\xBF\xBDguo"},
        {"😀中", "😀zhong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MISPinyin::pinyinWithHanzi(c.text), c.expected);
        EXPECT_EQ(MISPinyin::pinyin(c.text), c.expected);
    }
}

TEST(MISPinyinTest, AHanziWithoutReadingIsCopied) {
    char32_t none = 0;
    // Looks for the first character without a reading, so the test does not depend on which one
    // that is. The loop stops as soon as one is found.
    for (size_t i = 0; i < MISPinyin::PyCodeIndexCount && !none; ++i)
        if (MISPinyin::PyCodeIndex[i] == 0) none = MISPinyin::kFirstHanzi + char32_t(i);
    ASSERT_NE(none, 0u);
    EXPECT_EQ(MISPinyin::pinyinWithHanzi("中" + utf8(none) + "国"), "zhong" + utf8(none) + "guo");
}

TEST(MISPinyinTest, LongTextsAreConvertedWhole) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "中国a";
    const std::string out = MISPinyin::pinyinWithHanzi(text);
    // One round of the text gives "zhongguoa", nine bytes, so the full output is 27,000 bytes. The
    // size and the tail together show that nothing is cut off.
    EXPECT_EQ(out.size(), 3000u * 9);
    EXPECT_EQ(out.substr(out.size() - 9), "zhongguoa");
}

TEST(MISPinyinTest, FirstUseFromSeveralThreadsIsSafe) {
    std::vector<std::thread> threads;
    std::vector<std::string> results(4);
    // Each thread writes its own element of a vector that is already full size, so the test needs
    // no lock of its own.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = MISPinyin::pinyinWithHanzi("拼音"); });
    // Joining first makes the results visible here and ends the threads before the vectors are
    // destroyed.
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, "pinyin");
}
