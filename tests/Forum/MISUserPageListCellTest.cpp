// The homepage's topic row: the text folded at the row's own width, a row without text,
// the delete button on one's own topics only, the fold switch, the badge and the taps.
#include "Forum/ForumRowsTestSupport.h"

#include "Forum/MISCommentLabel.h"
#include "Notices/MISDateView.h"
#include "Notices/MISGirdImageView.h"
#include "Shell/XButton.h"

#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace forumrowstest;
using namespace platform::ui;

namespace {
// Checks the layout of the homepage's topic row and where its taps go. Each test builds a topic,
// lets homepageRow lay out a row for it, and compares frames or reads the calls that the recorder,
// as the row's delegate, collected in order. Expected text heights come from 18 points a line and
// 3 between lines, so eight lines make 8 * 18 + 7 * 3 = 165. A row does not change itself when its
// fold switch is tapped, so tests build another row from the same topic to see the result.
double homepageTextHeight(int n) { return 18.0 * n + 3.0 * (n - 1); }
} // namespace

class MISUserPageListCellTest : public ForumRowsFixture {};

TEST_F(MISUserPageListCellTest, ARowWithoutTextStartsAt20AndAnEmptyOneIs61High) {
    auto row = homepageRow(topicOf(""));
    EXPECT_EQ(row->deleteButton()->frame(), (CGRect{{65, 20}, {25, 25}}));
    EXPECT_EQ(row->commentButton()->frame(), (CGRect{{330, 20}, {25, 25}}));
    EXPECT_EQ(row->commentView()->frame(), (CGRect{{55, 50}, {310, 1}}));
    // The comment block starts at 50 and is 1 high when empty, and 10 of margin follow: 50 + 1 +
    // 10 = 61. The bubble runs from 10 to 51, down to the end of that block.
    EXPECT_EQ(row->height(), 61);
    EXPECT_EQ(row->contentBubbleView()->frame(), (CGRect{{55, 10}, {310, 41}}));
    EXPECT_EQ(row->dateView()->frame(), (CGRect{{10, 10}, {40, 40}}));
    EXPECT_EQ(row->dateView()->date(), std::optional<platform::Date>(platform::Date{testsupport::kStartTime - 120}));
    // The bubble's 310 less 10 on either side, the width at which the text is measured.
    EXPECT_EQ(kUserPageListCellContentWidth(), 290);
}

TEST_F(MISUserPageListCellTest, PicturesWithoutTextStartAt20) {
    auto topic = topicOf("");
    // The type alone gives this topic pictures; its text stays empty, so the grid takes the place
    // where text would start.
    topic->type = MISForumTopic::kFlower;
    auto row = homepageRow(topic);
    EXPECT_EQ(row->girdImageView()->frame().origin, (CGPoint{66.25, 20}));
    // The grid's height is read from the row instead of being fixed here; only the gap of 10 below
    // it is pinned.
    EXPECT_EQ(row->deleteButton()->frame().origin.y, 20 + row->girdImageView()->frame().height() + 10);
}

// A null switchTitle means that the fold switch must be hidden. `shown` counts the lines
// displayed, not those in the text, and `masked` marks a text too long to fold.
struct HomepageTextCase {
    const char* name;
    int lines;
    bool unfolded;
    size_t shown;
    const char* switchTitle;
    double height;
    bool masked;
    friend void PrintTo(const HomepageTextCase& c, std::ostream* os) { *os << c.name; }
};

class HomepageTextFoldTest : public MISUserPageListCellTest, public ::testing::WithParamInterface<HomepageTextCase> {};

// A shortened text gets its share of the full height, not the height of its visible lines. Nine
// lines are 186 high, so six of them get 186 * 6 / 9 = 124, where six lines by themselves would be
// 123. The cases sit on both sides of each limit: 8 and 9 lines for folding, 12 and 13 for
// masking.
INSTANTIATE_TEST_SUITE_P(
    Lengths, HomepageTextFoldTest,
    ::testing::Values(HomepageTextCase{"EightLinesShowWhole", 8, false, 8, nullptr, homepageTextHeight(8), false},
                      HomepageTextCase{"NineLinesFoldToSix", 9, false, 6, "显示全文", homepageTextHeight(9) * 6 / 9, false},
                      HomepageTextCase{"NineLinesUnfolded", 9, true, 9, "收起", homepageTextHeight(9), false},
                      HomepageTextCase{"TwelveLinesFoldToSix", 12, false, 6, "显示全文", homepageTextHeight(12) / 2, false},
                      HomepageTextCase{"ThirteenLinesShowTwoMasked", 13, false, 2, nullptr, homepageTextHeight(13) * 2 / 13, true}),
    [](const ::testing::TestParamInfo<HomepageTextCase>& info) { return std::string(info.param.name); });

TEST_P(HomepageTextFoldTest, TheTextShowsItsLinesAndSwitch) {
    const auto& c = GetParam();
    auto topic = topicOf(linesOfText(c.lines));
    auto row = homepageRow(topic);
    if (c.unfolded) {
        driver.tap(row->contentFoldButton());
        EXPECT_EQ(recorder->calls, std::vector<std::string>{"fold " + RowRecorder::topicName(topic)});
        // Drops the recorded fold, so the last check of the test sees only the tap on the text.
        recorder->calls.clear();
        row = homepageRow(topic);
    }
    const auto& label = *row->contentLabel();
    EXPECT_EQ(label.frame(), (CGRect{{65, 20}, {290, c.height}}));
    EXPECT_EQ(label.label()->displayedLines().size(), c.shown);
    // y follows the row downwards. For nine folded lines the switch is at 20 + 124 = 144, the
    // delete button at 144 + 20 + 10 = 174, and the row is 174 + 41 = 215 high.
    double y = 20 + c.height;
    if (c.switchTitle) {
        EXPECT_FALSE(row->contentFoldButton()->isHidden());
        EXPECT_EQ(row->contentFoldButton()->titleForState(UIControlStateNormal), std::optional<std::string>(c.switchTitle));
        EXPECT_EQ(row->contentFoldButton()->frame(), (CGRect{{250, y}, {80, 20}}));
        EXPECT_EQ(row->foldArrowImageView()->frame(), (CGRect{{330, y}, {25, 25}}));
        y += 20;
    } else {
        EXPECT_TRUE(row->contentFoldButton()->isHidden());
    }
    y += 10;
    EXPECT_EQ(row->deleteButton()->frame().origin.y, y);
    // 30 from the button's top to the comment block, 1 for the empty block and 10 of margin.
    EXPECT_EQ(row->height(), y + 30 + 1 + 10);
    // A text too long to fold shows its first lines on the label's light grey.
    EXPECT_EQ(label.backgroundColor() == std::optional<UIColor>(UIColor::lightGrayColor()), c.masked);
    // Only a masked text answers a tap, by asking for the whole text. A folded one relies on its
    // switch and reports nothing.
    driver.tap(row->contentLabel());
    EXPECT_EQ(recorder->calls, c.masked ? std::vector<std::string>{"show all " + topic->content()} : std::vector<std::string>{});
}

TEST_F(MISUserPageListCellTest, TheTextIsMeasuredAtTheRowsOwnWidth) {
    // 150 wide characters: 8 lines at 290 points (19 a line), 9 at the feed's 280 (18 a line).
    std::string text;
    for (int i = 0; i < 150; ++i) text += "字";
    auto row = homepageRow(topicOf(text));
    // Nine lines would have folded, so the hidden switch already tells which width was used.
    EXPECT_TRUE(row->contentFoldButton()->isHidden());
    EXPECT_EQ(row->contentLabel()->frame().height(), homepageTextHeight(8));
}

TEST_F(MISUserPageListCellTest, OnlyOwnTopicsShowTheDeleteButton) {
    EXPECT_FALSE(homepageRow(topicOf("", kMe))->deleteButton()->isHidden());
    EXPECT_TRUE(homepageRow(topicOf("", kStranger))->deleteButton()->isHidden());
}

TEST_F(MISUserPageListCellTest, EachTapOfTheRowGoesToItsDelegate) {
    auto topic = topicOf("13912345678 看 http://a.cn/x", kMe, listOf({commentBy(kAliasParent, "张家长", "好")}));
    auto row = homepageRow(topic);
    const std::string name = RowRecorder::topicName(topic);
    driver.tap(row->deleteButton());
    driver.tap(row->commentButton());
    driver.tapLink(row->contentLabel()->label(), "13912345678");
    driver.tapLink(row->contentLabel()->label(), "http://a.cn/x");
    auto line = row->commentView()->commentLabels().at(0);
    // The comment carries the name 张家长, but the line shows the contact's alias, and the link leads
    // to the user's id.
    driver.tapLink(line->label(), "张小雨妈妈");
    // The right end of the line lies outside the name's link, so this tap counts as a reply to the
    // comment.
    driver.tapAt(line, CGPoint{line->frame().width() - 5, 5});
    advance(0.1);
    driver.longPress(line->label());
    // Called directly to try targets the text does not contain. On the topic's text an empty URL
    // and a user target are ignored, so only the phone number adds a call.
    for (const char* target : {"URL:", "USER:20001", "TEL:123"}) row->didSelectLinkWithURL(*row->contentLabel(), target);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"delete " + name, "add comment " + name, "tel 13912345678",
                                                         "http http://a.cn/x", "user 20001", "reply 好 of " + name,
                                                         "long press 好", "tel 123"}));
    EXPECT_EQ(recorder->pressedIn, row->commentView());
}

TEST_F(MISUserPageListCellTest, ALongPressOnTheTextOffersItsText) {
    auto row = homepageRow(topicOf("长按复制"));
    driver.longPress(row->contentLabel());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"long press 长按复制"});
    EXPECT_EQ(recorder->pressed, row->contentLabel());
    // The label itself is what was pressed, placed within the row's content view; for a comment
    // the enclosing view is the comment block instead.
    EXPECT_EQ(recorder->pressedIn, row->contentView());
}

TEST_F(MISUserPageListCellTest, TheCommentBlockCanAnswerAnotherDelegate) {
    // Overrides just the callback this test needs; the interface's others have bodies of their
    // own, or the struct could not be created.
    struct BlockRecorder : MISCommentViewDeleate {
        std::vector<int64_t> users;
        void clickedWithUserId(int64_t userId) override { users.push_back(userId); }
    };
    // Held in a local for the whole test, so the delegate is still alive when the link is tapped.
    auto other = std::make_shared<BlockRecorder>();
    auto row = homepageRow(topicOf("", kStranger, commentsOf(1)));
    row->setCommentViewDelegate(other);
    driver.tapLink(row->commentView()->commentLabels().at(0)->label(), "王五");
    EXPECT_EQ(other->users, std::vector<int64_t>{30003});
    // The block's events go to the new delegate instead of the row's, not to both.
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(MISUserPageListCellTest, ARowMadeWithoutATopicHasItsViewsAndNoLayout) {
    auto row = MISUserPageListCell::initWithStyle(UITableViewCellStyle::Default, "");
    // The views are created with the row, while the height stays 0 until a topic is laid out. The
    // delete button starts hidden, so it cannot show before the topic's owner is known.
    EXPECT_EQ(row->contentView()->subviews().size(), 9u);
    EXPECT_EQ(row->height(), 0);
    EXPECT_TRUE(row->deleteButton()->isHidden());
    EXPECT_EQ(row->deleteButton()->titleLabel()->font(), UIFont::boldSystemFontOfSize(12));
    EXPECT_EQ(row->contentFoldButton()->titleLabel()->font(), UIFont::boldSystemFontOfSize(13));
    EXPECT_TRUE(row->commentView()->isUsedForUserPage());
}
