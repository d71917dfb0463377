// Where the nesting scan cuts a page: never in a page whose depth stays low however
// sloppy its markup, and at the tag that goes too deep in one that nests without end.
#include "Platform/ui/HTMLNesting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace htmlnestingtest {

using platform::ui::HTMLNesting;

std::string repeated(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

struct FlatCase {
    const char* name;
    std::string html;
};
void PrintTo(const FlatCase& c, std::ostream* os) { *os << c.name; }

class HTMLNestingFlatTest : public ::testing::TestWithParam<FlatCase> {};

TEST_P(HTMLNestingFlatTest, ASloppyButShallowPageIsReadWhole) {
    EXPECT_EQ(HTMLNesting::lengthWithin(GetParam().html, 64), GetParam().html.size());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HTMLNestingFlatTest,
    ::testing::Values(FlatCase{"unclosedParagraphs", repeated("<p>段落", 2000)},
                      FlatCase{"unclosedListItems", "<ul>" + repeated("<li>一项", 2000)},
                      FlatCase{"unclosedCellsAndRows", "<table>" + repeated("<tr><td>a<td><b>b", 1000)},
                      FlatCase{"definitionsAndOptions", "<dl>" + repeated("<dt>t<dd>d", 1000) + "<select>" + repeated("<option>o", 1000)},
                      FlatCase{"aFontLeftOpenInEachParagraph", repeated("<p><font color=red>字</p>", 2000)},
                      FlatCase{"closedElementsAndVoids", repeated("<div><span>a</span><br><img src=x></div>", 2000)},
                      FlatCase{"tagsInsideScriptsCommentsAndAttributes",
                               "<script>" + repeated("<div>", 1000) + "</script><!--" + repeated("<div>", 1000) +
                                   "--><a title=\"" + repeated("<div>", 1000) + "\">x</a>"},
                      FlatCase{"selfClosedShapesInAPicture", "<svg>" + repeated("<path d=\"M0 0\"/>", 2000) + "</svg>"}),
    [](const ::testing::TestParamInfo<FlatCase>& info) { return std::string(info.param.name); });

struct DeepCase {
    const char* name;
    std::string head;
    std::string unit;
};
void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

class HTMLNestingDeepTest : public ::testing::TestWithParam<DeepCase> {};

TEST_P(HTMLNestingDeepTest, APageThatNestsWithoutEndIsCutAtATagBeforeTheBound) {
    const auto& c = GetParam();
    const std::string html = c.head + repeated(c.unit, 100000);
    const size_t cut = HTMLNesting::lengthWithin(html, 64);
    ASSERT_LT(cut, html.size());
    EXPECT_GE(cut, c.head.size());
    EXPECT_EQ(html[cut], '<');
    EXPECT_LT(cut, c.head.size() + 64 * c.unit.size()); // each unit nests a level at least
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HTMLNestingDeepTest,
    ::testing::Values(DeepCase{"bold", "<p>开头</p>", "<b>"}, DeepCase{"blocks", "", "<div>x"},
                      DeepCase{"paragraphsInObjects", "", "<p><object><div>"},
                      DeepCase{"formattingReopenedAfterEachParagraph", "", "<p><b id=1></p>x<p><i id=2></p>x"},
                      DeepCase{"misnestedFormattingAroundBlocks", "", "<b><div></b>"},
                      DeepCase{"tablesInCells", "", "<table><td>"}, DeepCase{"shapesInAPicture", "<svg>", "<g>"},
                      DeepCase{"listItemsInSections", "", "<li><section>"},
                      DeepCase{"framesetsAfterAPlainText", "<frameset><plaintext>", "<frameset>"}),
    [](const ::testing::TestParamInfo<DeepCase>& info) { return std::string(info.param.name); });

// ---- Breadth: attributes of a tag, tags of a page ----

TEST(HTMLNestingBreadthTest, ATagWithMoreAttributesThanTheBoundIsWhereThePageIsCut) {
    std::string wide = "<div";
    for (int i = 0; i < 65; ++i) wide += " a" + std::to_string(i) + "='x y'";
    const std::string head = "<title>宽</title><p data-a=1 data-b=\"2\" c d=>开头</p>";
    const std::string html = head + wide + ">x</div><p>之后</p>";
    EXPECT_EQ(HTMLNesting::lengthWithin(html, 64, 65), html.size());
    EXPECT_EQ(HTMLNesting::lengthWithin(html, 64, 64), head.size());
    // Attributes of an end tag count too; those inside a script are text.
    const std::string ended = "<p>a</p a b c>" + std::string("<script>var s='<b x y z>';</script>");
    EXPECT_EQ(HTMLNesting::lengthWithin(ended, 64, 2), 4u);
    EXPECT_EQ(HTMLNesting::lengthWithin(ended, 64, 3), ended.size());
}

TEST(HTMLNestingBreadthTest, ThePageIsCutAtTheFirstTagPastTheBound) {
    const std::string html = "<p>一</p>" + repeated("<br>", 10) + "<!-- <i> --><p>二</p>";
    EXPECT_EQ(HTMLNesting::lengthWithin(html, 64, SIZE_MAX, 14), html.size()); // comments are no tags
    EXPECT_EQ(HTMLNesting::lengthWithin(html, 64, SIZE_MAX, 13), html.rfind("</p>"));
    EXPECT_EQ(HTMLNesting::lengthWithin(html, 64, SIZE_MAX, 12), html.find("<p>二"));
    EXPECT_EQ(HTMLNesting::lengthWithin(html, 64, SIZE_MAX, 2), html.find("<br>"));
}

// A tag the page never ends (the parser drops it) is cut at its start, however few its
// attributes: what ends inside a quoted value, an unquoted one, a name or an end tag.
TEST(HTMLNestingBreadthTest, ATagThePageNeverEndsIsWhereThePageIsCut) {
    const std::string head = "<p>一</p><p>二";
    for (const std::string tail : {"<div a b c", "<a href=\"x>三</a><p>四</p>", "<img src=x", "<br/", "</p a='>'",
                                   "<b title=", "<i\n"}) {
        const std::string html = head + tail;
        EXPECT_EQ(HTMLNesting::lengthWithin(html, 64), head.size()) << tail;
    }
    // Ended, the same tag stands.
    const std::string ended = head + "<div a b c>";
    EXPECT_EQ(HTMLNesting::lengthWithin(ended, 64), ended.size());
}

} // namespace htmlnestingtest
