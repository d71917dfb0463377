#include "support/AppFixture.h"

#include "Core/MISCommen.h"
#include "Core/MISRegex.h"
#include "Core/Utils.h"
#include "Platform/Log.h"
#include "Platform/ui/UIFont.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#include <thread>

using platform::ui::CGSize;
using platform::ui::NSRange;
using platform::ui::UIFont;
using testsupport::AppFixture;

class UtilsTextTest : public AppFixture {};

TEST_F(UtilsTextTest, ValidationMatchesTheWholeTextAgainstEachPattern) {
    struct Case {
        bool (*validate)(std::string_view);
        const char* name;
        std::string text;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {Utils::validatePhone, "phone", "13800138000", true},
        {Utils::validatePhone, "phone", "18612345678", true},
        {Utils::validatePhone, "phone", "17012345678", true},
        {Utils::validatePhone, "phone", "1333123456789", true}, // "[3-8]+" takes several digits
        {Utils::validatePhone, "phone", "138001380000", true},
        {Utils::validatePhone, "phone", "12800138000", false},  // second digit 2
        {Utils::validatePhone, "phone", "19812345678", false},  // second digit 9
        {Utils::validatePhone, "phone", "1380013800", false},   // 10 digits
        {Utils::validatePhone, "phone", "23800138000", false},
        {Utils::validatePhone, "phone", " 13800138000", false},
        {Utils::validatePhone, "phone", "13800138000 ", false},
        {Utils::validatePhone, "phone", "13800138000\n", false},
        {Utils::validatePhone, "phone", "1380013800a", false},
        {Utils::validatePhone, "phone", "", false},
        {Utils::validateNumber, "number", "0", true},
        {Utils::validateNumber, "number", "12345678901", true},
        {Utils::validateNumber, "number", "１２", true}, // ICU's \d is every decimal digit
        {Utils::validateNumber, "number", "123456789012", false},
        {Utils::validateNumber, "number", "", false},
        {Utils::validateNumber, "number", "12a", false},
        {Utils::validateNumber, "number", "-1", false},
        {Utils::validateName, "name", "张三", true},
        {Utils::validateName, "name", "Tom_1", true},
        {Utils::validateName, "name", "李雷abc", true},
        {Utils::validateName, "name", "Zoë", true},
        {Utils::validateName, "name", "", false},
        {Utils::validateName, "name", "张 三", false},
        {Utils::validateName, "name", "a-b", false},
        {Utils::validateName, "name", "张三!", false},
        {Utils::validateName, "name", "张三\n", false},
        {Utils::validateName, "name", "笑😀", false},
        {Utils::validateEmail, "email", "a.b+c@example.com", true},
        {Utils::validateEmail, "email", "x@mail.example.cn", true},
        {Utils::validateEmail, "email", "a@b", false},
        {Utils::validateEmail, "email", "@example.com", false},
        {Utils::validateEmail, "email", "a b@example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": \"" + c.text + "\"");
        EXPECT_EQ(c.validate(c.text), c.accepted);
    }
}

TEST_F(UtilsTextTest, LinksAreFoundLeftToRightWithTheirPositions) {
    const std::string first = "http://www.example.com/a?b=1&c=2";
    const std::string second = "https://m.test.cn";
    const std::string text = "看这里 " + first + " 和" + second + "，结束 ftp://x.cn http://nodot";
    const auto matches = MISRegex::matchesInText(Utils::kHttpPattern, text);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0], (MISRegex::Match{NSRange{4, first.size()}, first}));
    EXPECT_EQ(matches[1], (MISRegex::Match{NSRange{4 + first.size() + 2, second.size()}, second}));
    EXPECT_EQ(Utils::regexHttpFromText(text), (std::vector<std::string>{first, second}));

    // A link ends where its characters end: at Chinese text, a space or a quote.
    EXPECT_EQ(Utils::regexHttpFromText("http://a.cn/路径"), std::vector<std::string>{"http://a.cn/"});
    EXPECT_EQ(Utils::regexHttpFromText("x http://a.b.c/d_e-f+g%20.h?i=j y"),
              std::vector<std::string>{"http://a.b.c/d_e-f+g%20.h?i=j"});
    EXPECT_TRUE(Utils::regexHttpFromText("no links here").empty());
    EXPECT_TRUE(Utils::regexHttpFromText("").empty());
}

// An address with a port is one link, port and path included: cut at the colon, the
// link would lead to another server than the one the text names.
TEST_F(UtilsTextTest, ALinkKeepsItsPort) {
    EXPECT_EQ(Utils::regexHttpFromText("详细安排见 http://127.0.0.1:45599/demo/forum/spring-trip.html"),
              std::vector<std::string>{"http://127.0.0.1:45599/demo/forum/spring-trip.html"});
    EXPECT_EQ(Utils::regexHttpFromText("https://m.test.cn:8443 和 http://a.cn:80"),
              (std::vector<std::string>{"https://m.test.cn:8443", "http://a.cn:80"}));
    // A colon without digits is no port: the link ends before it.
    EXPECT_EQ(Utils::regexHttpFromText("http://a.cn:看"), std::vector<std::string>{"http://a.cn"});
}

// A host name's labels may hold hyphens, as ordinary names do: the link is the whole
// address. A hyphen at a label's start or end makes no host name, and no link: cut at the
// hyphen, the link would open another host than the one the text names.
TEST_F(UtilsTextTest, AHyphenInsideAHostsLabelBelongsToTheLink) {
    struct Case {
        const char* text;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"http://www.my-school.example/notice/1.html", {"http://www.my-school.example/notice/1.html"}},
        {"https://cdn-1.edu.example.cn/a.png", {"https://cdn-1.edu.example.cn/a.png"}},
        {"http://xn--fiqs8s.example/", {"http://xn--fiqs8s.example/"}},
        {"http://a.cn/spring-trip-2024.html", {"http://a.cn/spring-trip-2024.html"}},
        {"http://my-school.example:8080/a-b?c=d", {"http://my-school.example:8080/a-b?c=d"}},
        {"家长请看http://www.my-school.example/通知，谢谢", {"http://www.my-school.example/"}},
        {"通知见 https://a-b.c-d.cn 和 http://e.cn", {"https://a-b.c-d.cn", "http://e.cn"}},
        {"http://-school.example/x", {}},
        {"http://school-.example/x", {}},
        {"http://www.school-.example/x", {}},
        {"http://www.-school.example/x", {}},
        {"http://school.example-", {}},
        {"http://school.example-/x", {}},
        // The last label ending in a hyphen: no link, never the host without that label.
        {"http://www.example.com-", {}},
        {"http://school.edu.cn-/a", {}},
        {"见 http://www.example.com- 和 http://e.cn", {"http://e.cn"}},
        // A hyphen inside the last label (a punycode top-level domain) belongs to it.
        {"http://www.school.xn--fiqs8s/a", {"http://www.school.xn--fiqs8s/a"}},
        // A dot that ends the sentence is no part of the host.
        {"请看 http://www.example.com.", {"http://www.example.com"}},
        {"ftp://my-school.example/x", {}},
        {"http://my-school", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utils::regexHttpFromText(c.text), c.links);
    }
}

TEST_F(UtilsTextTest, APhoneNumberIsFoundOnlyAtTheVeryStart) {
    const auto atStart = MISRegex::matchesInText(Utils::kPhonePattern, "13800138000 请回电 13900139000");
    ASSERT_EQ(atStart.size(), 1u);
    EXPECT_EQ(atStart[0], (MISRegex::Match{NSRange{0, 11}, "13800138000"}));
    EXPECT_TRUE(Utils::regexPhoneNumberFromText("请回电 13800138000").empty());
    EXPECT_TRUE(Utils::regexPhoneNumberFromText("电话13800138000").empty());
    EXPECT_EQ(Utils::regexPhoneNumberFromText("13800138000"), std::vector<std::string>{"13800138000"});
}

// Matchers are kept per pattern and thread and set to each new text: a text must never
// see what an earlier, longer one or another thread left behind.
TEST_F(UtilsTextTest, AKeptMatcherSeesOnlyTheTextOfItsCall) {
    const std::string longText = "13800138000 " + std::string(200, 'x') + " 13900139000";
    EXPECT_EQ(MISRegex::matchesInText(Utils::kPhonePattern, longText).size(), 1u);
    EXPECT_TRUE(MISRegex::matchesInText(Utils::kPhonePattern, "1380").empty());
    EXPECT_TRUE(MISRegex::matchesInText(Utils::kPhonePattern, "").empty());
    EXPECT_TRUE(MISRegex::matchesWholeText("[0-9]+", "123"));
    EXPECT_FALSE(MISRegex::matchesWholeText("[0-9]+", "123a"));
    EXPECT_TRUE(MISRegex::matchesWholeText("[0-9]+", "4"));

    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] {
            const std::string number = "1380013800" + std::to_string(t);
            for (int round = 0; round < 200; ++round) {
                auto found = MISRegex::componentsMatchedByRegex(number + " 回电", Utils::kPhonePattern);
                if (found.size() != 1 || found[0] != number) return;
            }
            seen[t] = number;
        });
    for (auto& thread : threads) thread.join();
    for (size_t t = 0; t < seen.size(); ++t) EXPECT_EQ(seen[t], "1380013800" + std::to_string(t));
}

TEST_F(UtilsTextTest, EmailAddressesAreFoundInText) {
    EXPECT_EQ(Utils::regexEmailFromText("写信给 a@example.com 或 b.c@test.cn。"),
              (std::vector<std::string>{"a@example.com", "b.c@test.cn"}));
}

TEST_F(UtilsTextTest, AnInvalidPatternMatchesNothingAndIsLoggedAtEveryUse) {
    // Each round is a use of its own, as a test repeated in one process would be.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        platform::log::Capture log;
        EXPECT_FALSE(MISRegex::matchesWholeText("(", "("));
        EXPECT_TRUE(MISRegex::matchesInText("[a-", "a-b").empty());
        EXPECT_TRUE(log.contains("pattern does not compile: ("));
        EXPECT_TRUE(log.contains("pattern does not compile: [a-"));
    }
}

TEST_F(UtilsTextTest, EscapingHidesAngleBracketsAndComesBack) {
    for (const std::string text : {"", "plain", "a<b>c", "<<>>", "<a href='x'>链接</a>", "中文<表情>"}) {
        SCOPED_TRACE(text);
        const std::string escaped = Utils::escapeStringWithString(text);
        EXPECT_EQ(escaped.find('<'), std::string::npos);
        EXPECT_EQ(escaped.find('>'), std::string::npos);
        EXPECT_EQ(Utils::utf16Length(escaped), Utils::utf16Length(text)); // one character each
        EXPECT_EQ(Utils::stringWithEscapeString(escaped), text);
    }
    EXPECT_EQ(Utils::escapeStringWithString("a<b"), Utils::escapeStringWithString("a<b"));
    EXPECT_NE(Utils::escapeStringWithString("<"), Utils::escapeStringWithString(">"));
}

TEST_F(UtilsTextTest, ListedTextsAreWrappedInOrderUntilOneIsMissing) {
    const std::string format = "<a href='%@'>%@</a>";
    struct Case {
        std::string text;
        std::vector<std::string> list;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"go http://a.cn and http://b.cn now", {"http://a.cn", "http://b.cn"},
         "go <a href='http://a.cn'>http://a.cn</a> and <a href='http://b.cn'>http://b.cn</a> now"},
        {"x x", {"x", "x"}, "<a href='x'>x</a> <a href='x'>x</a>"},
        // Each text is looked for after the previous one: "b" first, then the second "a".
        {"a b a", {"b", "a"}, "a <a href='b'>b</a> <a href='a'>a</a>"},
        // "y" is not found after "x": it and everything after it stay as they are.
        {"y x", {"x", "y", "x"}, "y <a href='x'>x</a>"},
        {"abc", {"", "a"}, "abc"},
        {"abc", {}, "abc"},
        {"", {"a"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utils::stringFromText(c.text, format, c.list), c.expected);
    }
    EXPECT_EQ(Utils::stringFromText("call 110", "<tel:%@ 100%%>%@", {"110"}), "call <tel:110 100%>110");
}

TEST_F(UtilsTextTest, TrimRemovesWhiteSpaceAndLineBreaksAtBothEnds) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  \n\t 你好 世界 \r\n", "你好 世界"},
        {" \n \r\n\t", ""},
        {"", ""},
        {"\u3000全角空格\u3000", "全角空格"},
        {"\u00a0x\u2028", "x"},
        {"\u200bzero width\u200b", "\u200bzero width\u200b"}, // not white space
        {"a", "a"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Utils::trim(text), expected);
    }
}

TEST_F(UtilsTextTest, SupportedUnitsAreTheComposerRanges) {
    const std::vector<std::pair<char16_t, bool>> cases = {
        {0, true},        {9, true},       {10, true},      {13, true},      {8, false},      {11, false},
        {0x1F, false},    {0x20, true},    {0x4E2D, true},  {0xD7FF, true},  {0xD800, false}, {0xDFFF, false},
        {0xE000, false},  {0xFEFF, false}, {0xFF00, true},  {0xFF0C, true},  {0xFFFD, true},  {0xFFFE, false},
        {0xFFFF, false},
    };
    for (const auto& [unit, supported] : cases) {
        SCOPED_TRACE(int(unit));
        EXPECT_EQ(Utils::isSupportUChar(unit), supported);
    }
}

TEST_F(UtilsTextTest, SmallCodesBecomeDisplayTexts) {
    EXPECT_EQ(Utils::stringFromSex(0), "");
    EXPECT_EQ(Utils::stringFromSex(1), "男");
    EXPECT_EQ(Utils::stringFromSex(2), "女");
    EXPECT_EQ(Utils::stringFromSex(3), "");
    EXPECT_EQ(Utils::stringFromSex(-1), "");

    const std::vector<std::pair<int8_t, std::string>> relations = {
        {1, "爸爸"}, {2, "妈妈"}, {3, "爷爷"}, {4, "奶奶"}, {5, "姥爷"}, {6, "姥姥"}, {0, "家长"}, {7, "家长"}, {-1, "家长"}};
    for (const auto& [code, text] : relations) EXPECT_EQ(Utils::stringWithRelation(code), text) << int(code);

    EXPECT_EQ(Utils::getHomeworkIconName(1), "MISSubjectIcon.bundle/MISSubject_01");
    EXPECT_EQ(Utils::getHomeworkIconName(3), "MISSubjectIcon.bundle/MISSubject_03");
    EXPECT_EQ(Utils::getHomeworkIconName(12), "MISSubjectIcon.bundle/MISSubject_012");
    EXPECT_EQ(Utils::getHomeworkIconName(0), "MISSubjectIcon.bundle/MISSubject_00");
    EXPECT_EQ(Utils::getHomeworkIconName(-5), "MISSubjectIcon.bundle/MISSubject_00");

    EXPECT_EQ(Utils::judgeWXPaySceneTypeWith("https://pay.example/h5?app_type=2&x=1"), 2);
    EXPECT_EQ(Utils::judgeWXPaySceneTypeWith("https://pay.example/h5?app_type=1&app_type=2"), 2);
    EXPECT_EQ(Utils::judgeWXPaySceneTypeWith("https://pay.example/h5?app_type=1"), 1);
    EXPECT_EQ(Utils::judgeWXPaySceneTypeWith("https://pay.example/h5?app_type=3"), 0);
    EXPECT_EQ(Utils::judgeWXPaySceneTypeWith(""), 0);
}

TEST_F(UtilsTextTest, TitleAndContentOfHashMarkedTexts) {
    struct Case {
        std::string text, title, content;
    };
    const std::vector<Case> cases = {
        {"#标题#内容", "标题", "内容"},
        {"#标题#内容#更多", "标题", "内容#更多"},
        {"##内容", "", "内容"},
        {"#只有一个", "无标题", "#只有一个"},
        {"没有#号#", "无标题", "没有#号#"},
        {"", "无标题", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utils::titleFrom(c.text), c.title);
        EXPECT_EQ(Utils::contentFrom(c.text), c.content);
    }
}

TEST_F(UtilsTextTest, DigitsAndZero) {
    EXPECT_TRUE(Utils::IsDigital(""));
    EXPECT_TRUE(Utils::IsDigital("0123456789"));
    EXPECT_FALSE(Utils::IsDigital("12a"));
    EXPECT_FALSE(Utils::IsDigital("-1"));
    EXPECT_FALSE(Utils::IsDigital("１２"));

    EXPECT_TRUE(Utils::isZero(0));
    EXPECT_TRUE(Utils::isZero(0.00001f));
    EXPECT_TRUE(Utils::isZero(-0.00001f));
    EXPECT_FALSE(Utils::isZero(0.00002f));
    EXPECT_FALSE(Utils::isZero(-0.0001f));
}

TEST_F(UtilsTextTest, MeasuringRoundsUpAndCapsAtTheBox) {
    const UIFont f16 = UIFont::systemFontOfSize(16);
    const CGSize big{1000, 1000};
    EXPECT_EQ(MISCommen::mis_sizeWithFont("", f16, big), (CGSize{0, 0}));
    EXPECT_EQ(MISCommen::mis_sizeWithFont("", UIFont::boldSystemFontOfSize(30)), (CGSize{0, 0}));
    EXPECT_EQ(MISCommen::mis_sizeWithFont("登录", f16, big), (CGSize{32, 20}));
    EXPECT_EQ(MISCommen::mis_sizeWithFont("13800138000", UIFont::systemFontOfSize(14)), (CGSize{85, 17}));
    // 7.95 points of an "a" at 15 rounds up to 8; the line is 18 high.
    EXPECT_EQ(MISCommen::mis_sizeWithFont("a", UIFont::systemFontOfSize(15), big), (CGSize{8, 18}));
    // Wraps within the width; lines beyond the height are dropped and the last one
    // shown ends in "…" (an em wide: "登…" is 32 wide).
    EXPECT_EQ(MISCommen::mis_sizeWithFont("登录登录", f16, CGSize{40, 1000}), (CGSize{32, 40}));
    EXPECT_EQ(MISCommen::mis_sizeWithFont("登录登录", f16, CGSize{40, 30}), (CGSize{32, 20}));
    // One wide character always takes its line, but the size is capped at the box.
    EXPECT_EQ(MISCommen::mis_sizeWithFont("登", f16, CGSize{10, 1000}), (CGSize{10, 20}));
    EXPECT_EQ(MISCommen::mis_heightWithFont("登录登录", f16, CGSize{40, 1000}), 40);
    EXPECT_EQ(MISCommen::mis_widthWithFont("登录登录", f16, CGSize{40, 1000}), 32);
    // The one-line size keeps one line whatever line breaks the text holds.
    EXPECT_EQ(MISCommen::mis_sizeWithFont("第一行\n第二行", f16).height, 20);
}

TEST_F(UtilsTextTest, WidthLimitsAndIndentCounts) {
    const UIFont f16 = UIFont::systemFontOfSize(16); // "登录" is 32 wide
    EXPECT_FALSE(Utils::isStringOutOfMaxLength("登录", f16, 32));
    EXPECT_TRUE(Utils::isStringOutOfMaxLength("登录", f16, 31.5f));
    EXPECT_FALSE(Utils::isStringOutOfMaxLength("", f16, 0));

    const std::vector<std::pair<float, int32_t>> indents = {
        {40, 0}, {32, 0}, {17, 1}, {16.5f, 2}, {2, 2}, {1.9f, 3}, {-100, 9}};
    for (const auto& [maximum, indent] : indents) {
        SCOPED_TRACE(maximum);
        EXPECT_EQ(Utils::getIndentWithOriginString("登录", f16, maximum), indent);
    }
}

TEST_F(UtilsTextTest, LabelLineCountsDivideByTheFontSizePlusFour) {
    EXPECT_EQ(Utils::autoSizeLabel("登", 16, 100), 1);         // 20 / 20
    EXPECT_EQ(Utils::autoSizeLabel("登录登录", 16, 40), 2);    // 40 / 20
    EXPECT_EQ(Utils::autoSizeLabel("登", 12, 100), 0);         // 15 / 16, fraction dropped
    EXPECT_EQ(Utils::autoSizeLabel("登录登录登录", 12, 24), 2); // 45 / 16
    EXPECT_EQ(Utils::autoSizeLabel("", 16, 100), 0);
    EXPECT_EQ(Utils::autoSizeLabel("登", -4, 100), 0);
}

TEST_F(UtilsTextTest, TextsCountInUTF16Units) {
    EXPECT_EQ(Utils::utf16Length(""), 0u);
    EXPECT_EQ(Utils::utf16Length("abc"), 3u);
    EXPECT_EQ(Utils::utf16Length("中文"), 2u);
    EXPECT_EQ(Utils::utf16Length("a😀é"), 4u);
    EXPECT_EQ(Utils::utf16Length("\xFF"), 1u);
    EXPECT_EQ(Utils::utf16Units("a😀"), (std::u16string{u'a', 0xD83D, 0xDE00}));
}

TEST_F(UtilsTextTest, CutsFallBackToTheBoundaryBeforeACharacter) {
    struct Case {
        std::string text;
        size_t units;
        std::string expected;
    };
    const std::string family = "👨\u200d👩\u200d👧"; // one sequence of 8 units
    const std::vector<Case> cases = {
        {"abcdef", 3, "abc"},
        {"abc", 3, "abc"},
        {"abc", 10, "abc"},
        {"中文字", 2, "中文"},
        {"中文", 0, ""},
        {"", 0, ""},
        {"ab😀cd", 3, "ab"},    // the pair would be split
        {"ab😀cd", 4, "ab😀"},
        {"abe\u0301f", 3, "ab"}, // e with its separate accent
        {"abe\u0301f", 4, "abe\u0301"},
        {"ab\r\ncd", 3, "ab"},
        {"🇨🇳x", 2, ""},
        {"🇨🇳x", 4, "🇨🇳"},
        {family + "x", 5, ""},
        {family + "x", 8, family},
        {"ab👍🏽c", 5, "ab"}, // a toned emoji is one character of 4 units
        {"ab👍🏽c", 6, "ab👍🏽"},
        {"\xFF" "ab", 2, "\xEF\xBF\xBD" "a"}, // a stray byte counts as U+FFFD
        {"\xFF" "ab", 3, "\xFF" "ab"},        // a text that fits is not touched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.units));
        const std::string cut = Utils::utf16Prefix(c.text, c.units);
        EXPECT_EQ(cut, c.expected);
        EXPECT_LE(Utils::utf16Length(cut), c.units);
    }
}

TEST_F(UtilsTextTest, NumbersBecomeDecimalTexts) {
    EXPECT_EQ(MISCommen::stringWithInteger(-42), "-42");
    EXPECT_EQ(MISCommen::stringWithLong(0), "0");
    EXPECT_EQ(MISCommen::stringWithLongLong(std::numeric_limits<int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(MISCommen::stringWithFloat(1.5f), "1.5");
    EXPECT_EQ(MISCommen::stringWithFloat(0.1f), "0.1");
    EXPECT_EQ(MISCommen::stringWithDouble(3.0), "3");
    EXPECT_EQ(MISCommen::stringWithDouble(-0.25), "-0.25");
    EXPECT_EQ(MISCommen::stringWithDouble(1e20), "100000000000000000000");

    EXPECT_TRUE(MISCommen::isEmpty(std::nullopt));
    EXPECT_TRUE(MISCommen::isEmpty(std::string()));
    EXPECT_FALSE(MISCommen::isEmpty(std::string(" ")));
}

// What a screen lays out of a received text: the whole text up to the bound, else its start
// on a whole character with the mark after it.
TEST_F(UtilsTextTest, AShownTextIsWholeUpToItsBoundElseItsStartWithTheMark) {
    struct Case {
        const char* name;
        std::string text;
        size_t units;
        std::string shown;
    };
    const std::string mark(Utils::kShownTextCutMark);
    const std::string family = "👨\u200d👩\u200d👧"; // one character of 8 units
    const std::vector<Case> cases = {
        {"shorter", "abc", 5, "abc"},
        {"exactly at the bound", "abcde", 5, "abcde"},
        {"one past the bound", "abcdef", 5, "abcde" + mark},
        {"characters of three bytes count one unit each", "一二三四五", 5, "一二三四五"},
        {"cut after a character of three bytes", "一二三四五六", 5, "一二三四五" + mark},
        {"a surrogate pair across the bound", "abcd😀e", 5, "abcd" + mark},
        {"an emoji ending at the bound", "abc😀e", 5, "abc😀" + mark},
        {"an emoji ending at the bound, nothing after", "abc😀", 5, "abc😀"},
        {"an emoji sequence across the bound", "ab" + family + "c", 5, "ab" + mark},
        {"a letter whose mark is past the bound", "abcde\u0301f", 5, "abcd" + mark},
        {"a stray byte counts one unit", "abcd\xFF" "e", 5, "abcd\xEF\xBF\xBD" + mark},
        {"a stray byte in a text that fits is kept", "abcd\xFF", 5, "abcd\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utils::shownText(c.text, c.units), c.shown);
        const auto part = Utils::shownTextOf(c.text, c.units);
        EXPECT_EQ(part.isCut, c.shown != c.text);
        EXPECT_EQ(part.text + (part.isCut ? mark : ""), c.shown);
    }
}

// A cut of a text of megabytes reads only its start, yet finds the character the bound
// falls in as on the whole text: the whole run of marks, the run of flags from its start.
TEST_F(UtilsTextTest, ALongTextIsCutAtTheSameCharacterAsAShortOne) {
    const size_t bound = Utils::kShownTextLength;
    const std::string mark(Utils::kShownTextCutMark);
    std::string filler;
    for (int i = 0; i < 400000; ++i) filler += "ab ";

    // One letter carrying more marks than the bound: nothing of it can be shown.
    std::string marks = "a";
    for (size_t i = 0; i < bound + 500; ++i) marks += "\u0301";
    EXPECT_EQ(Utils::shownText(marks + filler), mark);

    // Flags pair their indicators from the start of the run: an odd bound falls in a flag.
    std::string flags;
    for (size_t i = 0; i < bound / 4 + 100; ++i) flags += "🇨🇳";
    const std::string cutFlags = Utils::utf16Prefix(flags + filler, bound + 2);
    EXPECT_EQ(Utils::utf16Length(cutFlags), bound);
    EXPECT_EQ(cutFlags, flags.substr(0, cutFlags.size()));

    // Characters of three bytes take three times the bytes to reach the bound.
    std::string wide;
    for (size_t i = 0; i < bound; ++i) wide += "字";
    EXPECT_EQ(Utils::shownText(wide), wide);
    EXPECT_EQ(Utils::shownText(wide + "字" + filler), wide + mark);
    EXPECT_EQ(Utils::shownText(wide + filler, bound), wide + mark);
}
