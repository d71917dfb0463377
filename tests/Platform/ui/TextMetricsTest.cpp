#include "support/AppFixture.h"

#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UTF16.h"

#include <limits>

using namespace platform::ui;

namespace {
struct SizeCase {
    const char* text;
    double fontSize;
    double width, height;
};
} // namespace

TEST(TextMetricsTest, LineHeightIsTheCeilingOfOnePointTwoTimesTheSize) {
    const std::pair<double, double> cases[] = {{12, 15}, {14, 17}, {15, 18}, {16, 20}, {17, 21}, {20, 24}, {30, 36}};
    for (auto [size, line] : cases) EXPECT_EQ(TextMetrics::lineHeight(size), line) << size;
    EXPECT_EQ(UIFont::systemFontOfSize(15).lineHeight(), 18);
}

TEST(TextMetricsTest, OneLineSizesFollowTheFixedMetric) {
    const SizeCase cases[] = {
        {"登录", 16, 32, 20},
        {"13800138000", 14, 85, 17},   // digits are 0.55 em, as in the screens' font
        {"正在加载...", 14, 68, 17},
        {"58秒后重新获取", 16, 114, 20},
        {"mil", 10, 15, 12},           // 9 + 2.6 + 2.6: letters by the font's advances
        {"，。", 10, 20, 12},          // full-width punctuation is wide
        {"a\tb", 10, 32, 12},          // tab is two ems
        {"e\xCC\x81", 10, 6, 12},      // e + combining acute: one cluster, as wide as "e"
        {"\xF0\x9F\x98\x80", 10, 10, 12},           // emoji
        {"\xE2\x9D\xA4\xEF\xB8\x8F", 10, 10, 12},   // ❤️ (with the emoji selector)
        {"\xEF\xBB\xBF" "ab", 10, 12, 12},          // a leading U+FEFF measures nothing
        {"\xE2\x80\xA6", 14, 14, 17},               // "…" is an em wide in the CJK font
        {"“重置软件”", 13, 78, 16},                   // and so are curly quotes
        {"\xEF\xBF\xBD", 10, 10, 12},                // the replacement character too
        {"\xC3\xA9", 10, 5, 12},                    // other narrow letters: half an em
        {"", 17, 0, 0},
    };
    for (auto& c : cases) {
        CGSize s = TextMetrics::sizeWithFont(c.text, UIFont::systemFontOfSize(c.fontSize));
        EXPECT_EQ(s.width, c.width) << c.text;
        EXPECT_EQ(s.height, c.height) << c.text;
    }
    // Bold and italic measure alike.
    EXPECT_EQ(TextMetrics::sizeWithFont("登录", UIFont::boldSystemFontOfSize(16)), (CGSize{32, 20}));
}

TEST(TextMetricsTest, WordWrapBreaksAfterSpacesWhichHangAtTheLineEnd) {
    auto l = TextMetrics::layout("hello world again", UIFont::systemFontOfSize(10), CGSize{50, 0});
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[0], "hello ");
    EXPECT_EQ(l.lines[1], "world ");
    EXPECT_EQ(l.lines[2], "again");
    EXPECT_EQ(l.size, (CGSize{26, 36})); // "world", the hanging spaces not counted
}

TEST(TextMetricsTest, WideClustersBreakAnywhereAndLongNarrowRunsBreakBetweenClusters) {
    auto cjk = TextMetrics::layout("一二三四五", UIFont::systemFontOfSize(10), CGSize{25, 0});
    EXPECT_EQ(cjk.lines, (std::vector<std::string>{"一二", "三四", "五"}));
    auto run = TextMetrics::layout("abcdefgh", UIFont::systemFontOfSize(10), CGSize{22, 0});
    EXPECT_EQ(run.lines, (std::vector<std::string>{"abcd", "efgh"}));
    auto mixed = TextMetrics::layout("ab一cd", UIFont::systemFontOfSize(10), CGSize{15, 0});
    EXPECT_EQ(mixed.lines, (std::vector<std::string>{"ab", "一", "cd"}));
    // A cluster wider than the line still takes a line of its own.
    auto narrow = TextMetrics::layout("一二", UIFont::systemFontOfSize(10), CGSize{4, 0});
    EXPECT_EQ(narrow.lines.size(), 2u);
    EXPECT_EQ(narrow.size.width, 4); // capped at the limit
}

TEST(TextMetricsTest, CharacterWrapIgnoresWordBoundaries) {
    auto l = TextMetrics::layout("ab cdef", UIFont::systemFontOfSize(10), CGSize{20, 0}, 0,
                                 NSLineBreakMode::ByCharWrapping);
    EXPECT_EQ(l.lines, (std::vector<std::string>{"ab c", "def"}));
}

// Word wrap keeps a closing mark off a line's start and an opening mark off its end: the
// cluster before a closing mark goes down with it, and every line keeps within the width.
// At 10 points a wide cluster is 10 wide.
TEST(TextMetricsTest, WordWrapKeepsClosingMarksOffALinesStartAndOpeningMarksOffItsEnd) {
    struct WrapCase {
        const char* text;
        double width;
        std::vector<std::string> lines;
        NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping;
    };
    const WrapCase cases[] = {
        {"你好，世界", 20, {"你", "好，", "世界"}},             // "，" would start the second line
        {"好的。", 20, {"好", "的。"}},                         // and "。" would stand alone
        {"一二三。”四", 30, {"一二", "三。”", "四"}},           // two closing marks go down together
        {"甲、乙；丙：丁", 30, {"甲、", "乙；", "丙：丁"}},       // ； and ： take 乙 and 丙 down
        {"问？答！是）", 20, {"问？", "答！", "是）"}},
        {"请看《通知》", 30, {"请看", "《通", "知》"}},          // "《" goes down to what it opens
        {"他说“好”", 30, {"他说", "“好”"}},                     // curly quotes alike
        {"一二（三", 30, {"一二", "（三"}},
        {"好…", 10, {"好", "…"}},                               // no break at all fits: the width wins
        {"，，，，", 20, {"，，", "，，"}},                        // a run of marks breaks where it must
        {"abcdefgh,", 42, {"abcdefg", "h,"}},                   // a narrow run keeps its comma too
        {"hello world", 50, {"hello ", "world"}},               // spaces break as before
        {"你好，世界", 20, {"你好", "，世", "界"}, NSLineBreakMode::ByCharWrapping}, // anywhere
    };
    const auto font = UIFont::systemFontOfSize(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto layout = TextMetrics::layout(c.text, font, CGSize{c.width, 0}, 0, c.mode);
        EXPECT_EQ(layout.lines, c.lines);
        EXPECT_EQ(layout.size.height, static_cast<double>(c.lines.size()) * 12);
        for (const auto& line : layout.lines) EXPECT_LE(TextMetrics::width(line, 10), std::max(c.width, 10.0)) << line;
    }
}

TEST(TextMetricsTest, LineFeedsSplitParagraphsAndCarriageReturnLineFeedCountsOnce) {
    auto l = TextMetrics::layout("a\r\nb\nc", UIFont::systemFontOfSize(10), CGSize{});
    EXPECT_EQ(l.lines, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(l.size.height, 36);
}

TEST(TextMetricsTest, ACarriageReturnNotBeforeALineFeedStaysInItsLine) {
    auto l = TextMetrics::layout("a\rb\r\r\nc\n", UIFont::systemFontOfSize(10), CGSize{});
    EXPECT_EQ(l.lines, (std::vector<std::string>{"a\rb\r", "c", ""}));
}

// Layouts reuse their working lists: one text's layout never depends on the texts laid
// out before it, however long or many-lined those were.
TEST(TextMetricsTest, ALayoutIsTheSameWhateverWasLaidOutBefore) {
    const auto font = UIFont::systemFontOfSize(14);
    const std::string shortText = "明天上午九点 parents' meeting";
    const auto first = TextMetrics::layout(shortText, font, CGSize{120, 0});
    std::string many;
    for (int i = 0; i < 40; ++i) many += std::string(i * 3, 'w') + "长\n";
    const auto big = TextMetrics::layout(std::string(6000, 'a') + "\n" + many, font, CGSize{200, 0});
    EXPECT_GT(big.lines.size(), 40u);
    const auto again = TextMetrics::layout(shortText, font, CGSize{120, 0});
    EXPECT_EQ(again.lines, first.lines);
    EXPECT_EQ(again.size, first.size);
    EXPECT_EQ(TextMetrics::layout("", font, CGSize{}).lines.size(), 0u);
    const double narrow = TextMetrics::width("ab", 10);
    EXPECT_GT(TextMetrics::width(std::string(5000, 'm'), 10), 100 * narrow);
    EXPECT_EQ(TextMetrics::width("ab", 10), narrow);
}

TEST(TextMetricsTest, DroppedLinesTruncateTheLastKeptLineWithAnEllipsis) {
    // Two lines fit in height 30 at 12 pt (L = 15); the second runs on and is cut.
    auto l = TextMetrics::layout("aaaa bbbb cccc", UIFont::systemFontOfSize(12), CGSize{30, 30}, 0,
                                 NSLineBreakMode::ByTruncatingTail);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_TRUE(l.truncated);
    EXPECT_EQ(l.lines[0], "aaaa ");
    EXPECT_EQ(l.lines[1], "bb\xE2\x80\xA6"); // "…" takes an em
    EXPECT_EQ(l.size, (CGSize{27, 30}));
    // A one-line label cuts mid-word.
    auto one = TextMetrics::layout("abcdefgh", UIFont::systemFontOfSize(10), CGSize{20, 0}, 1,
                                   NSLineBreakMode::ByTruncatingTail);
    EXPECT_EQ(one.lines, (std::vector<std::string>{"a\xE2\x80\xA6"}));
    // Word wrap and clipping drop lines without an ellipsis; a height below one line keeps one line.
    auto clipped = TextMetrics::layout("aaaa bbbb", UIFont::systemFontOfSize(12), CGSize{30, 10});
    EXPECT_EQ(clipped.lines, (std::vector<std::string>{"aaaa "}));
    EXPECT_EQ(clipped.size.height, 10);
}

TEST(TextMetricsTest, TheLargestHeightKeepsEveryLine) {
    const double unlimited = std::numeric_limits<double>::max();
    auto l = TextMetrics::layout("aaaa bbbb cccc", UIFont::systemFontOfSize(12), CGSize{30, unlimited});
    EXPECT_EQ(l.lines, (std::vector<std::string>{"aaaa ", "bbbb ", "cccc"}));
    EXPECT_FALSE(l.truncated);
    EXPECT_EQ(l.size.height, 45);
}

TEST(TextMetricsTest, UTF16RangesReplaceWholeCharacters) {
    EXPECT_EQ(UTF16::length("a登\xF0\x9F\x98\x80"), 4u);
    EXPECT_EQ(*UTF16::replace("abc", NSRange{1, 1}, "登"), "a登c");
    EXPECT_EQ(*UTF16::replace("abc", NSRange{3, 0}, "d"), "abcd");
    EXPECT_FALSE(UTF16::replace("abc", NSRange{2, 5}, "x").has_value());
    EXPECT_FALSE(UTF16::replace("abc", NSRange{NSNotFound, 1}, "x").has_value());
    // A range ending inside a surrogate pair takes the whole pair.
    EXPECT_EQ(*UTF16::replace("a\xF0\x9F\x98\x80", NSRange{1, 1}, ""), "a");
    EXPECT_EQ(UTF16::substring("a登c", NSRange{1, 5}), "登c");
    EXPECT_EQ(UTF16::graphemeClusters("ae\xCC\x81登"), (std::vector<std::string>{"a", "e\xCC\x81", "登"}));
}

TEST(TextMetricsTest, TheComposedCharacterAtAUnitCoversAllOfItsUnits) {
    struct Case {
        const char* name;
        std::string text;
        size_t index;
        NSRange range;
    };
    const Case cases[] = {
        {"letter", "abc", 1, {1, 1}},
        {"han", "a登c", 1, {1, 1}},
        {"surrogate pair, first half", "a😀c", 1, {1, 2}},
        {"surrogate pair, second half", "a😀c", 2, {1, 2}},
        {"flag, third unit", "a🇨🇳c", 3, {1, 4}},
        {"toned emoji, last unit", "a👍🏽c", 4, {1, 4}},
        {"letter with its mark", "ae\u0301c", 2, {1, 2}},
        {"CR LF", "a\r\nc", 2, {1, 2}},
        {"after the pair", "a😀c", 3, {3, 1}},
        {"at the end", "abc", 3, {3, 0}},
        {"past the end", "abc", 9, {3, 0}},
        {"empty", "", 0, {0, 0}},
    };
    for (const auto& c : cases) {
        const NSRange r = UTF16::composedCharacterRange(c.text, c.index);
        EXPECT_EQ(r.location, c.range.location) << c.name;
        EXPECT_EQ(r.length, c.range.length) << c.name;
    }
}

TEST(TextMetricsTest, FoldedTextsIgnoreCaseAndDiacritics) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zhang Wei", "zhang wei"},   // ASCII upper case
        {"Zoë", "zoe"},               // precomposed letter with a mark
        {"Zoe\xCC\x88", "zoe"},       // the same letter decomposed
        {"ÉCOLE", "ecole"},           // upper case with a mark
        {"Straße", "strasse"},        // full case folding, not only lower case
        {"张小雨", "张小雨"},         // nothing to fold
        {"ZH\xFF", "zh\xEF\xBF\xBD"}, // an invalid byte becomes U+FFFD
        {"", ""},
    };
    for (auto [text, want] : cases) EXPECT_EQ(UTF16::folded(text), want) << text;
}

TEST(TextMetricsTest, FoldedContainsMatchesAnywhereInTheText) {
    EXPECT_TRUE(UTF16::foldedContains("Zhang San", "zh"));
    EXPECT_TRUE(UTF16::foldedContains("ZH老师", "zh"));
    EXPECT_TRUE(UTF16::foldedContains("Zoë Li", "ZOE"));
    EXPECT_TRUE(UTF16::foldedContains("13800000001", "0000"));
    EXPECT_TRUE(UTF16::foldedContains("三年级二班", "二班"));
    EXPECT_TRUE(UTF16::foldedContains("anything", ""));
    EXPECT_FALSE(UTF16::foldedContains("Zhang", "zha ng"));
    EXPECT_FALSE(UTF16::foldedContains("", "a"));
    EXPECT_FALSE(UTF16::foldedContains("Li", "Lii"));
}
