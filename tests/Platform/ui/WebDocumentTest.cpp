// What the web view shows of a page's HTML (its headings, texts and links), where a
// link on a page leads, and where a page's click handler sends it.
#include "Platform/ui/WebDocument.h"

#include <gtest/gtest.h>

#include <ostream>

using platform::ui::WebDocument;
using platform::ui::WebPageBlock;
using Kind = platform::ui::WebPageBlock::Kind;

namespace {

// The expected blocks are spelled out in full because the test compares whole blocks: a heading
// has no target, is not scripted and carries no form control.
WebPageBlock shownHeading(std::string text) { return WebPageBlock{Kind::Heading, std::move(text), "", false, std::nullopt}; }
WebPageBlock shownText(std::string shown) { return WebPageBlock{Kind::Text, std::move(shown), "", false, std::nullopt}; }
WebPageBlock followedLink(std::string shown, std::string target) { return WebPageBlock{Kind::Link, std::move(shown), std::move(target), false, std::nullopt}; }
// Differs from followedLink only in the scripted flag, so a case fails when a link has the right
// target but was taken for the other sort of link.
WebPageBlock scriptLink(std::string shown, std::string target) {
    return WebPageBlock{Kind::Link, std::move(shown), std::move(target), true, std::nullopt};
}

struct BlocksCase {
    const char* name;
    std::string html;
    std::vector<WebPageBlock> blocks;
};
// GoogleTest finds this through the argument's type and names the case in a failure, instead of
// dumping the struct's bytes.
void PrintTo(const BlocksCase& c, std::ostream* os) { *os << c.name; }

} // namespace

namespace platform::ui {
// It has to stand in the block's own namespace: argument-dependent lookup would not find it in the
// unnamed namespace above.
void PrintTo(const WebPageBlock& b, std::ostream* os) {
    static const char* kinds[] = {"heading", "text", "link"};
    *os << kinds[static_cast<int>(b.kind)] << " \"" << b.text << "\"";
    if (b.kind == WebPageBlock::Kind::Link) *os << (b.scripted ? " script→" : " →") << b.target;
}
} // namespace platform::ui

class WebDocumentBlocksTest : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(WebDocumentBlocksTest, ThePageShowsItsBlocksInOrder) {
    EXPECT_EQ(WebDocument::blocksOfHTML(GetParam().html), GetParam().blocks);
}

// White space collapses to one space, line breaks included, while inline tags leave no gap. A link
// in the middle of a paragraph splits it into three blocks. Entities are decoded before a handler
// is read, so "/x?a=1&amp;b=2" leads to "/x?a=1&b=2". Links that go nowhere melt into the text
// around them, which is why three of them give one block. A link whose picture has neither alt nor
// title shows nothing: the picture case has four elements and expects three blocks.
INSTANTIATE_TEST_SUITE_P(
    Pages, WebDocumentBlocksTest,
    ::testing::Values(
        BlocksCase{"headingAndParagraphs",
                   "<html><head><title>精选</title></head><body><h1>本周 推荐</h1><p>如何陪孩子\n  读好一本书</p>"
                   "<p>期末复习&amp;计划</p></body></html>",
                   {shownHeading("本周 推荐"), shownText("如何陪孩子 读好一本书"), shownText("期末复习&计划")}},
        BlocksCase{"inlineElementsStayInTheirLine",
                   "<p>今日 <b>午餐</b>：<span>米饭</span>, <i>12</i> 元</p>", {shownText("今日 午餐：米饭, 12 元")}},
        BlocksCase{"whatNobodySeesIsLeftOut",
                   "<head><style>p{}</style><script>var a='<p>x</p>';</script></head><body><p>看得见</p>"
                   "<p hidden>藏起来</p><div style=\"display: none\">也藏起来</div><noscript>无脚本</noscript>"
                   "<iframe src=\"x\"></iframe><input type=\"hidden\" value=\"v\"><!-- 注释 --></body>",
                   {shownText("看得见")}},
        BlocksCase{"listItemsAndLineBreaks",
                   "<ul><li>语文</li><li> 数学 </li><li></li></ul>第一行<br>第二行<hr>第三行",
                   {shownText("• 语文"), shownText("• 数学"), shownText("第一行"), shownText("第二行"), shownText("第三行")}},
        BlocksCase{"aFollowedLinkKeepsItsTargetAsWritten",
                   "<p>看看<a href=\" /demo/apps \">校园<b>订餐</b></a>吧</p>",
                   {shownText("看看"), followedLink("校园订餐", "/demo/apps"), shownText("吧")}},
        BlocksCase{"aClickHandlerThatSetsTheLocationIsThePagesOwnNavigation",
                   "<a href=\"javascript:void(0)\" onclick=\"window.location.href = '/call_news_bj'\">班级圈</a>"
                   "<button onclick=\"location.assign(&quot;iossharenewsto:%7B%7D&quot;)\">分享</button>"
                   "<div onclick=\"location='/x?a=1&amp;b=2'; return false;\">更多</div>"
                   "<a href=\"javascript:location.replace('/y')\">换页</a>",
                   {scriptLink("班级圈", "/call_news_bj"), scriptLink("分享", "iossharenewsto:%7B%7D"),
                    scriptLink("更多", "/x?a=1&b=2"), scriptLink("换页", "/y")}},
        BlocksCase{"aScriptLinkThatGoesNowhereIsText",
                   "<a href=\"javascript:void(0)\">没有去处</a><a onclick=\"alert(1)\">也没有</a><a>无地址</a>",
                   {shownText("没有去处也没有无地址")}},
        BlocksCase{"aLinkShowsItsPicturesAltElseItsTitleElseNothing",
                   "<a href=\"/a\"><img src=\"a.png\" alt=\"口算 天天练\"></a><a href=\"/b\" title=\"订购\"><img src=\"b.png\"></a>"
                   "<a href=\"/c\"><img src=\"c.png\"></a><input type=\"button\" value=\"立即兑换\" onclick=\"location.href='/pay'\">",
                   {followedLink("口算 天天练", "/a"), followedLink("订购", "/b"), scriptLink("立即兑换", "/pay")}},
        BlocksCase{"brokenMarkupStillGivesItsText", "<p>未闭合<div>块<b>粗<p>新段", {shownText("未闭合"), shownText("块粗"), shownText("新段")}},
        BlocksCase{"nothingAtAll", "", {}}));

// Two limits are checked, on depth and on size. In both, the text before the limit must survive
// and the parser must return normally.
TEST(WebDocumentTest, DeepNestingAndTextPastTheLimitAreLeftOutWithoutHarm) {
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "<div>";
    deep += "深处";
    // The text under 2000 open divs is dropped, yet the paragraph before them is still shown.
    EXPECT_EQ(WebDocument::blocksOfHTML("<p>浅处</p>" + deep), std::vector<WebPageBlock>{shownText("浅处")});
    // The run of x alone is as long as the limit, so with the opening paragraph before it the
    // closing one is sure to begin past the limit.
    const std::string big = "<p>开头</p><p>" + std::string(WebDocument::kMaxParsedBytes, 'x') + "</p><p>结尾</p>";
    const auto blocks = WebDocument::blocksOfHTML(big);
    // The long paragraph is cut, not dropped: it stays as the second block, and the third
    // paragraph leaves no block and no text in it.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks.front(), shownText("开头"));
    EXPECT_EQ(blocks.back().text.find("结尾"), std::string::npos);
}

struct ResolveCase {
    const char* base;
    const char* reference;
    const char* url;
};
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.base << " + " << c.reference; }

class WebDocumentResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(WebDocumentResolveTest, AReferenceIsTakenAgainstThePagesAddress) {
    EXPECT_EQ(WebDocument::resolve(GetParam().base, GetParam().reference), GetParam().url);
}

// The cases follow the usual rules for relative references. For "../d/./e" on "/a/b/c", the last
// segment c goes first, leaving "/a/b/"; ".." climbs to "/a/", "." adds nothing, and the result is
// "/a/d/e". Climbing above the root stops at "/". A lone "?r=2" keeps the path and replaces the
// query, "#top" keeps both, and an empty reference drops just the fragment. A base with no
// hierarchy, or an empty one, leaves the reference as written.
INSTANTIATE_TEST_SUITE_P(
    References, WebDocumentResolveTest,
    ::testing::Values(ResolveCase{"http://h:8/a/b?q=1#f", "iossharenewsto:%7B%7D", "iossharenewsto:%7B%7D"},
                      ResolveCase{"http://h:8/a/b", "https://other/x", "https://other/x"},
                      ResolveCase{"http://h:8/a/b", "//other/x", "http://other/x"},
                      ResolveCase{"http://h:8/a/b?q=1", "/call_news_bj", "http://h:8/call_news_bj"},
                      ResolveCase{"http://h:8", "call_news_bj", "http://h:8/call_news_bj"},
                      ResolveCase{"http://h:8/a/b?q=1", "c?d=2#e", "http://h:8/a/c?d=2#e"},
                      ResolveCase{"http://h:8/a/b/c", "../d/./e", "http://h:8/a/d/e"},
                      ResolveCase{"http://h:8/a/", "../../..", "http://h:8/"},
                      ResolveCase{"http://h:8/a/b?q=1#f", "?r=2", "http://h:8/a/b?r=2"},
                      ResolveCase{"http://h:8/a/b?q=1#f", "#top", "http://h:8/a/b?q=1#top"},
                      ResolveCase{"http://h:8/a/b#f", "", "http://h:8/a/b"},
                      ResolveCase{"about:blank", "/x", "/x"},
                      ResolveCase{"", "x/y", "x/y"}));

TEST(WebDocumentTest, AScriptSendsThePageOnlyWhereItSetsTheLocationToAText) {
    // The script holds a backslash before the inner quote, so that quote does not end the text,
    // and the backslash is removed from the result.
    EXPECT_EQ(WebDocument::scriptedLocation("document.location.href=\"/a\\\"b\""), "/a\"b");
    // The comparison with == must not count as an assignment; the search goes on past it and finds
    // the real one.
    EXPECT_EQ(WebDocument::scriptedLocation("if (location == '/x') {} location = '/y'"), "/y");
    // The name has to match as a whole word, not as the tail of a longer one.
    EXPECT_EQ(WebDocument::scriptedLocation("mylocation = '/x'"), std::nullopt);
    EXPECT_EQ(WebDocument::scriptedLocation("location.hostname = '/x'"), std::nullopt);
    // A value held in a variable cannot be known without running the script, so there is no answer
    // rather than a guess.
    EXPECT_EQ(WebDocument::scriptedLocation("location.href = next"), std::nullopt);
    EXPECT_EQ(WebDocument::scriptedLocation("location.href = '/never-closed"), std::nullopt);
    EXPECT_EQ(WebDocument::scriptedLocation("location.reload()"), std::nullopt);
}
