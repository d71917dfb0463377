/*
 * Checks a label that turns anchor markup into plain text with tappable links. The parsing cases
 * set markup on a label that is not shown and compare its text, plain text and links; the
 * measuring test also needs no screen. The tap tests put a label on a panel and send touches
 * through the driver: a touch lands either in the link delegate's list or in the panel's counter,
 * so checking both tells who took it. The last test compares what the snapshot and the driver's
 * queries see of the same label.
 */
#include "support/UIFixture.h"

#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UITouch.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

using namespace platform::ui;

namespace {

struct RecordingLinkDelegate : RichTextLabelDelegate {
    std::vector<std::string> targets;
    void didSelectLinkWithURL(RichTextLabel&, const std::string& target) override { targets.push_back(target); }
};

// A panel that counts the touches that reach it.
class TouchCountingPanel : public UIView {
public:
    int ended = 0;
    void touchesEnded(const std::vector<UITouch>&) override { ++ended; }
};

// The label shows this character as "<" and the next one as ">", without reading them as the start
// or end of a tag. Their low bytes, FE and EF, are also the code points of "þ" and "ï", which the
// parsing cases check stay untouched.
const std::string kRichTextTestLess = "\xEE\x83\xBE";    // U+E0FE
const std::string kRichTextTestGreater = "\xEE\x83\xAF"; // U+E0EF

} // namespace

class RichTextLabelTest : public testsupport::UIFixture {
protected:
    // A label on a shown panel, font 14, `width` wide and as high as its text.
    std::shared_ptr<RichTextLabel> showLabel(const std::string& markup, double width) {
        // The text and font are set before measuring, since the height comes from them. The panel
        // lies behind the label, so a touch the label does not take can reach it.
        auto vc = UIViewController::create();
        panel = platform::ui::create<TouchCountingPanel>();
        panel->setFrame(CGRectMake(0, 100, 375, 300));
        vc->view()->addSubview(panel);
        auto label = RichTextLabel::initWithFrame(CGRectMake(10, 10, width, 10));
        label->setFont(UIFont::systemFontOfSize(14));
        label->setUserInteractionEnabled(true);
        label->setText(markup);
        CGRect f = label->frame();
        // A height of 0 sets no limit, so wrapped text gets all its lines.
        f.size.height = label->measure(CGSize{width, 0}).size.height;
        label->setFrame(f);
        label->setDelegate(links);
        panel->addSubview(label);
        show(vc);
        return label;
    }
    std::shared_ptr<TouchCountingPanel> panel;
    std::shared_ptr<RecordingLinkDelegate> links = std::make_shared<RecordingLinkDelegate>();
};

struct RichTextParseCase {
    const char* name;
    std::string markup;
    std::string plain;
    // The links expected in text order, as target, shown text and a range of start and length in
    // the plain text.
    std::vector<RichTextLabel::Link> links;
};
inline void PrintTo(const RichTextParseCase& c, std::ostream* os) { *os << c.name; }


class RichTextParseTest : public ::testing::TestWithParam<RichTextParseCase> {};

TEST_P(RichTextParseTest, SplitsTheMarkupIntoTextAndLinks) {
    auto label = RichTextLabel::create();
    label->setText(GetParam().markup);
    // The markup reads back unchanged; only plainText() has the tags removed.
    EXPECT_EQ(label->text(), GetParam().markup);
    EXPECT_EQ(label->plainText(), GetParam().plain);
    EXPECT_EQ(label->links(), GetParam().links);
}

// Ranges count characters, not bytes: "看" is three bytes but one character, so the first link is
// {1, 11}; "和" then sits at 12 and the second link starts at 13. A placeholder also counts as one,
// which is why the escaped case starts its link at 1.
INSTANTIATE_TEST_SUITE_P(
    Markup, RichTextParseTest,
    ::testing::Values(
        RichTextParseCase{"PlainText", "你好 world", "你好 world", {}},
        RichTextParseCase{"TwoAnchors",
                          "看<a href=URL:http://a.cn>http://a.cn</a>和<a href=\"TEL:138\">138</a>",
                          "看http://a.cn和138",
                          {{"URL:http://a.cn", "http://a.cn", {1, 11}}, {"TEL:138", "138", {13, 3}}}},
        RichTextParseCase{"UnclosedAnchorLinksTheRest", "go <a href=X>there now", "go there now",
                          {{"X", "there now", {3, 9}}}},
        RichTextParseCase{"OpeningTagWithoutItsEndIsText", "a <a href=X", "a <a href=X", {}},
        RichTextParseCase{"OtherTagsAreText", "<b>x</b> <br>", "<b>x</b> <br>", {}},
        RichTextParseCase{"StrayClosingTagIsText", "x</a>y", "x</a>y", {}},
        RichTextParseCase{"PlaceholdersShowAsBrackets", kRichTextTestLess + "b" + kRichTextTestGreater + "x" + kRichTextTestLess + "/b" + kRichTextTestGreater,
                          "<b>x</b>", {}},
        RichTextParseCase{"OwnThornAndDiaeresisStayAsTyped", "naïve þ ï", "naïve þ ï", {}},
        RichTextParseCase{"EscapedTextBeforeALinkKeepsItsRange",
                          kRichTextTestLess + "<a href=URL:http://b.cn>http://b.cn</a>" + kRichTextTestGreater, "<http://b.cn>",
                          {{"URL:http://b.cn", "http://b.cn", {1, 11}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RichTextLabelTest, MeasuresLinesWithTheirSpacingBetweenThem) {
    auto label = RichTextLabel::create();
    label->setFont(UIFont::systemFontOfSize(14)); // lines 17 high
    label->setLineSpacing(3);
    label->setText("好");
    auto one = label->measure(CGSize{180, 0});
    // A single line gets no spacing: 17 high, not 20.
    EXPECT_EQ(one.size, (CGSize{14, 17}));
    EXPECT_EQ(one.lineCount, 1u);

    label->setText("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"); // 30 wide characters
    auto three = label->measure(CGSize{140, 0});                                         // 10 a line
    EXPECT_EQ(three.lineCount, 3u);
    EXPECT_EQ(three.size, (CGSize{140, 17 * 3 + 3 * 2}));

    // A height of 40 holds two lines with the spacing between them.
    auto two = label->measure(CGSize{140, 40});
    // Two lines need 17 * 2 + 3 = 37, which fits in 40; a third would need 57.
    EXPECT_EQ(two.lineCount, 2u);
    EXPECT_EQ(two.size.height, 17 * 2 + 3);
    label->setNumberOfLines(1);
    EXPECT_EQ(label->measure(CGSize{140, 0}).lineCount, 1u);
}

TEST_F(RichTextLabelTest, ATapOnALinkReportsItsTargetAndATapElsewherePassesOn) {
    auto label = showLabel("看<a href=URL:http://a.cn>http://a.cn</a>和<a href=URL:http://b.cn>http://b.cn</a>", 300);
    driver.tapLink(label, "http://b.cn");
    EXPECT_EQ(links->targets, std::vector<std::string>{"URL:http://b.cn"});
    EXPECT_EQ(panel->ended, 0);

    // The middle of the first character, which is 14 wide and 17 high, in the label's own
    // coordinates.
    driver.tapAt(label, CGPoint{7, 8}); // on "看"
    EXPECT_EQ(links->targets.size(), 1u);
    EXPECT_EQ(panel->ended, 1);
}

TEST_F(RichTextLabelTest, ALinkAcrossALineBreakTakesTapsOnBothLines) {
    // 8 wide characters a line at 14 points in 112: the link starts on the first line
    // and ends on the second.
    auto label = showLabel("一二三四五六<a href=X:1>七八九十</a>一二", 112);
    ASSERT_EQ(label->displayedLines().size(), 2u);
    // The text is 12 characters, so the lines hold 8 and 4. The link covers the seventh to the
    // tenth, two on either side of the break.
    driver.tapAt(label, CGPoint{7, 17 + 8}); // "九", first on the second line
    driver.tapAt(label, CGPoint{14 * 6 + 7, 8}); // "七"
    driver.tapAt(label, CGPoint{14 * 2 + 7, 17 + 8}); // "一" after the link
    EXPECT_EQ(links->targets, (std::vector<std::string>{"X:1", "X:1"}));
    EXPECT_EQ(panel->ended, 1);
}

TEST_F(RichTextLabelTest, TheSnapshotShowsThePlainTextAndTheLinkTargets) {
    auto label = showLabel("<a href=TEL:13912345678>13912345678</a> 明天 <a href=URL:http://c.cn>http://c.cn</a>", 300);
    EXPECT_EQ(Snapshot::lineFor(*label),
              "richtext \"13912345678 明天 http://c.cn\" links=\"TEL:13912345678 URL:http://c.cn\"");
    EXPECT_NE(driver.query(Driver::byText("13912345678 明天 http://c.cn")), nullptr);
    // The words are on the label but outside its links, so the driver throws instead of tapping.
    EXPECT_THROW(driver.tapLink(label, "明天"), DriverError);
}
