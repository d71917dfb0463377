// The comment block of a topic row: how many lines show and the fold switch, the lines'
// text and links (names escaped like the text, the names the user knows people by), the
// taps on names, addresses and numbers, the delayed tap on a line, the long press, and a
// block given another topic.
#include "Forum/ForumRowsTestSupport.h"

#include "Forum/MISCommentLabel.h"
#include "Forum/MISCommentView.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIMenuController.h"

using namespace forumrowstest;
using namespace platform::ui;

namespace {

// Builds topic rows on the shared fixture and checks the comment block inside them: its layout and
// folding, the text and links of its lines, and where each touch ends up. feedRow makes a new row
// from a topic and shows it in the hosted table, and the recorder turns the row's delegate calls
// into strings such as "user 20001" that the cases compare. Fold state is kept in the topic, so a
// row has to be built again to show it. Taps on a line are reported after a delay, so those cases
// move the clock with advance.
std::vector<std::string> commentLineTexts(const MISCommentView& block) {
    std::vector<std::string> texts;
    for (const auto& line : block.commentLabels()) texts.push_back(line->label()->plainText());
    return texts;
}

// Each link as its target and the text it shows: "USER:1 张三".
std::vector<std::string> commentLinks(const MISCommentLabel& line) {
    std::vector<std::string> links;
    for (const auto& link : line.label()->links()) links.push_back(link.target + " " + link.text);
    return links;
}

// Gives an empty string for a missing view or image, so a comparison fails with a message instead
// of crashing on null.
std::string commentImageName(const std::shared_ptr<UIImageView>& v) {
    return v && v->image() ? v->image()->name() : std::string();
}

} // namespace

class MISCommentViewTest : public ForumRowsFixture {};

// ---- How many comments show ----------------------------------------------------------------------

struct CommentFoldCase {
    // The case's name, which also becomes the test's name and therefore holds only letters.
    const char* name;
    size_t comments;
    bool unfoldedBySwitch; // the switch tapped and the row built again
    bool defaultUnFold;
    // How many lines are expected to show, which is fewer than the comments when the block is
    // folded.
    size_t lines;
    const char* switchTitle; // nullptr: no switch
    friend void PrintTo(const CommentFoldCase& c, std::ostream* os) { *os << c.name; }
};

class CommentFoldTest : public MISCommentViewTest, public ::testing::WithParamInterface<CommentFoldCase> {};

// Six comments are the most shown without folding; the seventh folds the block to four lines with
// a switch. Once unfolded by the switch all seven show and the switch stays, while defaultUnFold
// shows all seven and gives no switch.
INSTANTIATE_TEST_SUITE_P(
    Counts, CommentFoldTest,
    ::testing::Values(CommentFoldCase{"SixShowWhole", 6, false, false, 6, nullptr},
                      CommentFoldCase{"SevenFoldToFour", 7, false, false, 4, "查看全部"},
                      CommentFoldCase{"SevenAfterTheSwitch", 7, true, false, 7, "收起"},
                      CommentFoldCase{"SevenOnTheSingleTopicPage", 7, false, true, 7, nullptr}),
    [](const ::testing::TestParamInfo<CommentFoldCase>& info) { return std::string(info.param.name); });

TEST_P(CommentFoldTest, TheBlockShowsItsLinesAndSwitch) {
    const auto& c = GetParam();
    auto topic = topicOf("", kStranger, commentsOf(c.comments));
    auto row = feedRow(topic, 0, c.defaultUnFold);
    if (c.unfoldedBySwitch) {
        // The tap does two things: it marks the topic as unfolded and tells the delegate. The row
        // on screen is not checked for change.
        driver.tap(row->commentView()->foldButton());
        EXPECT_EQ(recorder->calls, std::vector<std::string>{"fold " + RowRecorder::topicName(topic)});
        EXPECT_EQ(topic->commentFoldType, MISForumTopic::kUnfolded);
        // The unfolded state lives in the topic, so a second row built from the same topic comes
        // up with all its lines.
        row = feedRow(topic, 0, c.defaultUnFold);
    }
    const auto& block = *row->commentView();
    std::vector<std::string> expected;
    // Folding keeps the first comments: with seven of them the block shows 1 to 4, not the latest
    // four.
    for (size_t i = 1; i <= c.lines; ++i) expected.push_back("王五:评论" + std::to_string(i));
    EXPECT_EQ(commentLineTexts(block), expected);

    // Lines start at 11 and each is followed by a gap of 5. Four lines of 19.5 therefore end at 11
    // + 4 × 24.5 = 109, where the switch begins.
    double y = 11;
    for (const auto& line : block.commentLabels()) {
        EXPECT_EQ(line->frame().origin, (CGPoint{10, y}));
        // The row takes 20 off the screen's 375 and the line another 20 off the block's 355, which
        // leaves 335, with 10 free on each side.
        EXPECT_EQ(line->frame().width(), 375 - 20 - 20);
        y += line->frame().height() + 5;
    }
    if (c.switchTitle) {
        ASSERT_TRUE(block.foldButton());
        EXPECT_EQ(block.foldButton()->titleForState(UIControlStateNormal), std::optional<std::string>(c.switchTitle));
        // The title runs from 270 to 330 and the arrow from 330 to 355, so the two touch and the
        // arrow ends at the block's right edge.
        EXPECT_EQ(block.foldButton()->frame(), (CGRect{{355 - 85, y}, {60, 25}}));
        EXPECT_EQ(block.foldArrowImageView()->frame(), (CGRect{{355 - 25, y}, {25, 25}}));
        // The picture is named for what a tap would do and not for the present state: an unfolded
        // block shows the Fold picture and a folded one the UnFold picture.
        EXPECT_EQ(commentImageName(block.foldArrowImageView()), std::string(c.unfoldedBySwitch ? "Forum.bundle/TopicCellFoldButton"
                                                                                              : "Forum.bundle/TopicCellUnFoldButton"));
        y += 25;
    } else {
        EXPECT_FALSE(block.foldButton());
        EXPECT_FALSE(block.foldArrowImageView());
    }
    // Ten points close the block with or without a switch. Seven folded comments give 109 + 25 +
    // 10 = 144, and six shown whole give 11 + 147 + 10 = 168.
    EXPECT_EQ(block.frame().height(), y + 10);
    EXPECT_EQ(block.bgImageView()->frame(), (CGRect{{0, 0}, {355, y + 10}}));
    EXPECT_EQ(commentImageName(block.bgImageView()), "Forum.bundle/TopicCellCommentBubbleBg");
}

// The topic has a comment list here, only an empty one. The block keeps a height of 1 but builds
// no views at all.
TEST_F(MISCommentViewTest, ATopicWithoutCommentsGivesAnEmptyBlockOnePointHigh) {
    auto row = feedRow(topicOf("", kStranger, commentsOf(0)));
    EXPECT_EQ(row->commentView()->frame().size, (CGSize{355, 1}));
    EXPECT_TRUE(row->commentView()->subviews().empty()); // no bubble, no divider
    EXPECT_FALSE(row->commentView()->bgImageView());
    EXPECT_TRUE(row->commentView()->commentLabels().empty());
}

TEST_F(MISCommentViewTest, TheDividerLiesOnTopOfTheBubbleAboveTheLines) {
    auto block = feedRow(topicOf("", kStranger, commentsOf(2)))->commentView();
    // The bubble, the divider and two lines. Later subviews are drawn over earlier ones, so the
    // divider has to come after the bubble to be seen.
    ASSERT_EQ(block->subviews().size(), 4u);
    EXPECT_EQ(block->subviews()[0], block->bgImageView());
    auto divider = std::dynamic_pointer_cast<UIImageView>(block->subviews()[1]);
    ASSERT_TRUE(divider);
    EXPECT_EQ(commentImageName(divider), "Forum.bundle/TopicCellDevideLine");
    EXPECT_EQ(divider->frame(), (CGRect{{0, 0}, {355, 1}}));
    const auto& line = *block->commentLabels()[0];
    EXPECT_EQ(line.font().pointSize(), 14);
    EXPECT_EQ(line.lineSpacing(), 3);
    EXPECT_EQ(line.lineBreakMode(), NSLineBreakMode::ByCharWrapping);
    EXPECT_EQ(line.textColor(), std::optional<UIColor>(UIColor::rgb(53, 53, 53)));
    // One line of 14-point text: 17 high, 2.5 more.
    EXPECT_EQ(line.frame().height(), 19.5);
}

TEST_F(MISCommentViewTest, OnTheHomepageTheBlockAndItsLinesAreNarrower) {
    auto topic = topicOf("", kStranger, commentsOf(7));
    auto row = homepageRow(topic);
    const auto& block = *row->commentView();
    // Everything follows from the block's width of 310: lines are 310 - 20 = 290 wide and the
    // switch starts at 310 - 85 = 225, the same insets as in the feed's row.
    EXPECT_EQ(block.frame().width(), 310);
    EXPECT_EQ(kTopicCellCommentLineWidthForUserPage(), 310);
    EXPECT_EQ(kTopicCellCommentLineWidth(), 355);
    ASSERT_EQ(block.commentLabels().size(), 4u);
    for (const auto& line : block.commentLabels()) EXPECT_EQ(line->frame().width(), 290);
    ASSERT_TRUE(block.foldButton());
    EXPECT_EQ(block.foldButton()->frame().origin.x, 225);
    EXPECT_EQ(block.bgImageView()->frame().width(), 310);
}

// ---- What a line says ----------------------------------------------------------------------------

struct CommentLineCase {
    const char* name;
    // Made when the cases are registered, before any fixture is set up. The contacts exist only
    // from SetUp on, so known names are looked up when the row is built and not when the comment
    // is made.
    std::shared_ptr<MISComment> comment;
    std::string shown;
    // Expected in order of appearance, each written as commentLinks joins it: the target, a space,
    // the shown text.
    std::vector<std::string> links;
    friend void PrintTo(const CommentLineCase& c, std::ostream* os) { *os << c.name; }
};

class CommentLineTest : public MISCommentViewTest, public ::testing::WithParamInterface<CommentLineCase> {};

// A contact's alias goes before its name, and both go before the name in the comment; the user's
// own name stays as the comment gives it, although the cache holds a remark for it. Tags typed
// into names or text show as plain characters and neither open nor close a link. A number at the
// start of the comment is a link, while the same number after other text is not.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommentLineTest,
    ::testing::Values(
        CommentLineCase{"TypedTagsInAComment", commentBy(kStranger, "王五", "<b>x</b>"), "王五:<b>x</b>", {"USER:30003 王五"}},
        CommentLineCase{"TypedTagsInAReply", commentBy(kStranger, "王五", "<b>x</b>", kStranger + 1, "赵六"),
                        "王五回复赵六:<b>x</b>", {"USER:30003 王五", "USER:30004 赵六"}},
        CommentLineCase{"AnAuthorKnownByAlias", commentBy(kAliasParent, "张家长", "好"), "张小雨妈妈:好", {"USER:20001 张小雨妈妈"}},
        CommentLineCase{"ARepliedContactKnownByAlias", commentBy(kStranger, "王五", "好", kAliasParent, "张家长"),
                        "王五回复张小雨妈妈:好", {"USER:30003 王五", "USER:20001 张小雨妈妈"}},
        CommentLineCase{"AContactWithoutAliasByName", commentBy(kPlainTeacher, "李老师", "收到"), "李明:收到", {"USER:20002 李明"}},
        CommentLineCase{"TheOwnNameAsGiven", commentBy(kMe, "陈老师", "好的", kAliasParent, "张家长"),
                        "陈老师回复张小雨妈妈:好的", {"USER:10000 陈老师", "USER:20001 张小雨妈妈"}},
        CommentLineCase{"AReplyToTheOwnName", commentBy(kAliasParent, "张家长", "谢谢", kMe, "陈老师"),
                        "张小雨妈妈回复陈老师:谢谢", {"USER:20001 张小雨妈妈", "USER:10000 陈老师"}},
        CommentLineCase{"ANameThatWouldCloseItsLink", commentBy(kStranger, "李</a><a href=URL:http://x>", "hi"),
                        "李</a><a href=URL:http://x>:hi", {"USER:30003 李</a><a href=URL:http://x>"}},
        CommentLineCase{"ARepliedNameThatWouldOpenALink",
                        commentBy(kStranger, "王五", "hi", kStranger + 1, "<a href=TEL:1>赵</a>"),
                        "王五回复<a href=TEL:1>赵</a>:hi", {"USER:30003 王五", "USER:30004 <a href=TEL:1>赵</a>"}},
        CommentLineCase{"ANumberFirstAndAnAddress", commentBy(kStranger, "王五", "13912345678 看 http://a.cn/x"),
                        "王五:13912345678 看 http://a.cn/x", {"USER:30003 王五", "TEL:13912345678 13912345678", "URL:http://a.cn/x http://a.cn/x"}},
        CommentLineCase{"ANumberLater", commentBy(kStranger, "王五", "看 13912345678"), "王五:看 13912345678", {"USER:30003 王五"}}),
    [](const ::testing::TestParamInfo<CommentLineCase>& info) { return std::string(info.param.name); });

TEST_P(CommentLineTest, TheLineShowsItsNamesAndTextWithTheirLinks) {
    const auto& c = GetParam();
    auto row = feedRow(topicOf("", kStranger, listOf({c.comment})));
    ASSERT_EQ(row->commentView()->commentLabels().size(), 1u);
    const auto& line = *row->commentView()->commentLabels()[0];
    EXPECT_EQ(line.label()->plainText(), c.shown);
    EXPECT_EQ(commentLinks(line), c.links);
    // Compares pointers: the line must carry the very comment it was made from, not an equal one.
    EXPECT_EQ(line.obj, c.comment);
}

// ---- Taps --------------------------------------------------------------------------------------------

class CommentTapsTest : public MISCommentViewTest {
protected:
    // The base comes first because it fills the contacts and makes the recorder's surroundings;
    // the row reads the alias of 20001 while it is being built.
    void SetUp() override {
        MISCommentViewTest::SetUp();
        // One comment with all the kinds of link: author, replied user, number and address. The
        // number stands first because only there does it become a link.
        topic = topicOf("", kStranger,
                        listOf({commentBy(kAliasParent, "张家长", "13912345678 看 http://a.cn/x", kStranger, "王五")}));
        row = feedRow(topic);
        line = row->commentView()->commentLabels().at(0);
    }
    // Grey marks a line that is pressed or waiting to report its tap, and clear is its resting
    // colour. Each is tested by itself, since "not grey" would also accept some third colour.
    bool lineIsGrey() const { return line->bgView()->backgroundColor() == std::optional<UIColor>(UIColor::lightGrayColor()); }
    bool lineIsClear() const { return line->bgView()->backgroundColor() == std::optional<UIColor>(UIColor::clearColor()); }
    // A tap on the line where no link is: past the end of its last line of text.
    void tapBesideTheLinks() { driver.tapAt(line, CGPoint{line->frame().width() - 5, line->frame().height() - 3}); }

    std::shared_ptr<MISForumTopic> topic;
    std::shared_ptr<MISTopicListCell> row;
    std::shared_ptr<MISCommentLabel> line;
};

TEST_F(CommentTapsTest, EachLinkReportsWhatItShows) {
    driver.tapLink(line->label(), "张小雨妈妈");
    driver.tapLink(line->label(), "王五");
    driver.tapLink(line->label(), "http://a.cn/x");
    driver.tapLink(line->label(), "13912345678");
    // Waits far beyond the tenth of a second a line's tap takes, so a link tap that also counted
    // as a tap on the line would show up as an extra "reply".
    advance(1);
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"user 20001", "user 30003", "http http://a.cn/x", "tel 13912345678"}));
    EXPECT_TRUE(lineIsClear());
}

TEST_F(CommentTapsTest, ATapBesideTheLinksOffersTheCommentATenthOfASecondLater) {
    tapBesideTheLinks();
    EXPECT_TRUE(lineIsGrey());
    EXPECT_TRUE(recorder->calls.empty());
    // Half the delay: the line is already grey but nothing may be reported before the full 0.1 has
    // passed.
    advance(0.05);
    EXPECT_TRUE(recorder->calls.empty());
    advance(0.05);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"reply 13912345678 看 http://a.cn/x of " + RowRecorder::topicName(topic)});
    EXPECT_TRUE(lineIsClear());
}

// The second tap starts the delay again. With taps at 0 and 0.05 nothing is reported at 0.10, when
// the first would have been due, and one call comes at 0.15.
TEST_F(CommentTapsTest, TwoQuickTapsOfferTheCommentOnce) {
    tapBesideTheLinks();
    advance(0.05);
    tapBesideTheLinks();
    advance(0.05);
    EXPECT_TRUE(recorder->calls.empty());
    advance(0.05);
    EXPECT_EQ(recorder->calls.size(), 1u);
}

// A link tap cancels the line's waiting report and also takes its grey away; without that, "reply"
// would follow "user 20001".
TEST_F(CommentTapsTest, ALinkTappedRightAfterATapOnTheLineReportsTheLinkOnly) {
    tapBesideTheLinks();
    driver.tapLink(line->label(), "张小雨妈妈");
    advance(1);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"user 20001"});
    EXPECT_TRUE(lineIsClear());
}

TEST_F(CommentTapsTest, ALongPressGreysTheLineUntilTheMenuHides) {
    driver.longPress(line->label());
    EXPECT_TRUE(lineIsGrey());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"long press 13912345678 看 http://a.cn/x"});
    // The press lands on the inner label, but the delegate is handed the whole line as the pressed
    // view and the block as the view around it.
    EXPECT_EQ(recorder->pressed, line);
    EXPECT_EQ(recorder->pressedIn, row->commentView());
    advance(1);
    EXPECT_TRUE(lineIsGrey()); // no tap is reported after a long press
    EXPECT_EQ(recorder->calls.size(), 1u);
    // Posted by hand in place of a real menu closing. The grey ends with this notification and not
    // after a time, as the second that passed above shows.
    platform::NotificationCenter::defaultCenter().postNotificationName(UIMenuControllerDidHideMenuNotification);
    EXPECT_TRUE(lineIsClear());
}

// ---- Link targets --------------------------------------------------------------------------------------

struct CommentLinkTargetCase {
    const char* name;
    std::string target;
    // Empty when the target must be ignored.
    std::vector<std::string> calls;
    friend void PrintTo(const CommentLinkTargetCase& c, std::ostream* os) { *os << c.name; }
};

class CommentLinkTargetTest : public MISCommentViewTest, public ::testing::WithParamInterface<CommentLinkTargetCase> {};

// The target is split at its first colon, so "TEL:12:34" reports "12:34" whole. A target with no
// colon, with nothing after it or of an unknown kind reports nothing.
INSTANTIATE_TEST_SUITE_P(
    Targets, CommentLinkTargetTest,
    ::testing::Values(CommentLinkTargetCase{"AnAddressKindAlone", "URL:", {}},
                      CommentLinkTargetCase{"NoColon", "URLhttp", {}},
                      CommentLinkTargetCase{"AnAddress", "URL:http://a.cn", {"http http://a.cn"}},
                      CommentLinkTargetCase{"ANumber", "TEL:123", {"tel 123"}},
                      CommentLinkTargetCase{"AUser", "USER:20001", {"user 20001"}},
                      CommentLinkTargetCase{"AValueWithAColon", "TEL:12:34", {"tel 12:34"}},
                      CommentLinkTargetCase{"AnotherKind", "FOO:bar", {}}),
    [](const ::testing::TestParamInfo<CommentLinkTargetCase>& info) { return std::string(info.param.name); });

TEST_P(CommentLinkTargetTest, TheTargetGoesOutByItsKind) {
    auto row = feedRow(topicOf("", kStranger, commentsOf(1)));
    auto block = row->commentView();
    // Calls the block directly instead of tapping, so targets can be tried that the comment's text
    // does not contain. The line is passed only because the call needs one.
    block->didSelectLinkWithURL(*block->commentLabels().at(0), GetParam().target);
    EXPECT_EQ(recorder->calls, GetParam().calls);
}

// ---- Another topic -------------------------------------------------------------------------------------

TEST_F(MISCommentViewTest, AnotherTopicReplacesTheLinesAndTheSameTopicChangesNothing) {
    // The block stands alone here, without a row, table or delegate. The topics stay alive because
    // the fixture keeps each one it makes.
    auto block = MISCommentView::create();
    auto first = topicOf("", kStranger, commentsOf(7));
    block->setTopic(first);
    ASSERT_EQ(block->commentLabels().size(), 4u);

    auto second = topicOf("", kStranger, listOf({commentBy(kStranger, "王五", "新的")}));
    block->setTopic(second);
    EXPECT_EQ(commentLineTexts(*block), std::vector<std::string>{"王五:新的"});
    EXPECT_EQ(block->subviews().size(), 3u); // bubble, divider, one line: nothing of the first topic
    EXPECT_FALSE(block->foldButton());
    const double height = block->frame().height();
    // 11 above the line, 19.5 for the line, 5 for the gap after it and 10 at the bottom: 45.5 in
    // all, with nothing left of the first topic's height.
    EXPECT_EQ(height, 11 + 19.5 + 5 + 10);

    const auto line = block->commentLabels()[0];
    // Changes the comments inside the topic the block already shows. Giving it the same topic
    // again rebuilds nothing, so the new comment does not appear and the line object stays the
    // same one.
    second->comments()->push_back(commentBy(kStranger, "王五", "再来"));
    block->setTopic(second);
    EXPECT_EQ(block->commentLabels(), std::vector<std::shared_ptr<MISCommentLabel>>{line});
    EXPECT_EQ(block->frame().height(), height);

    // Going to a topic without comments must clear the bubble and divider as well as the lines,
    // and bring the height back to 1.
    block->setTopic(topicOf("", kStranger, commentsOf(0)));
    EXPECT_TRUE(block->subviews().empty());
    EXPECT_EQ(block->frame().height(), 1);
}
