#include "Core/MISEmoji.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

TEST(MISEmojiTest, EmptyReplacementKeepsOrdinaryTextAndRemovesEmoji) {
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"中文ABC，。！123\n\r\n\tend", "中文ABC，。！123\n\r\n\tend"},
        {"你好😀世界", "你好世界"},
        {"😀a😀", "a"},
        {"café", "café"},           // precomposed é is one unit and stays
        {"cafe\u0301!", "caf!"},   // e with a separate accent is a sequence of two and goes
        {"赞👍🏽", "赞"},              // with its skin tone: one sequence
        {"🇨🇳国旗", "国旗"},
        {"1\ufe0f\u20e3号", "号"},    // a keycap takes its digit along
        {"\u2764心", "\u2764心"},    // a single unit below U+D800 stays
        {"\u2764\ufe0f心", "心"},    // with the emoji selector it is a sequence and goes
        {"👨\u200d👩\u200d👧\u200d👦家", "家"},
        {"\ue000私用\ufeff", "私用"},
        {"a\x01" "b\x1f" "c", "abc"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MISEmoji::stringByReplacingEmojiWithString(c.text, ""), c.expected);
    }
}

TEST(MISEmojiTest, EachEmojiSequenceBecomesOneReplacement) {
    EXPECT_EQ(MISEmoji::stringByReplacingEmojiWithString("你好😀世界😀", "[表情]"), "你好[表情]世界[表情]");
    EXPECT_EQ(MISEmoji::stringByReplacingEmojiWithString("🇨🇳👍🏽", "*"), "**");
    // The replacement is written as it is, even when it holds an emoji itself.
    EXPECT_EQ(MISEmoji::stringByReplacingEmojiWithString("a😀b", "😀"), "a😀b");
}

TEST(MISEmojiTest, AcceptedCodeValues) {
    const std::vector<std::pair<uint64_t, bool>> cases = {
        {0, true},       {9, true},       {0xA, true},     {0xD, true},     {0x1, false},    {0x1F, false},
        {0x20, true},    {0xD0A, true},   {0xD7FF, true},  {0xD800, false}, {0xE000, false}, {0xFEFF, false},
        {0xFF00, true},  {0xFFFF, true},  {0x10000, false}, {0x65301, false},
        {std::numeric_limits<uint64_t>::max(), false},
    };
    for (const auto& [value, accepted] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(MISEmoji::isNotEmoji(value), accepted);
    }
}

TEST(MISEmojiTest, BytesThatAreNoUTF8ReadAsReplacementCharacters) {
    EXPECT_EQ(MISEmoji::stringByReplacingEmojiWithString("a\xFF" "b", ""), "a\xEF\xBF\xBD" "b");
}
