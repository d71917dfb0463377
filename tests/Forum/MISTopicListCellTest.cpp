// The feed's topic row: the text folded by its length at a fixed 280 points, the height
// of a row, the pictures and the flower, who sees the delete button, a read-only forum,
// the header's names, and each tap of the row going to its delegate.
#include "Forum/ForumRowsTestSupport.h"

#include "Data/Forum/MISForum.h"
#include "Forum/MISCommentLabel.h"
#include "Messaging/MISAutoRefreshTimeLabel.h"
#include "Notices/MISGirdImageView.h"
#include "Shell/XButton.h"
#include "support/Pixels.h"

#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"

using namespace forumrowstest;
using namespace platform::ui;

namespace {
// The height of n lines of 15-point text 3 points apart.
double topicRowTextHeight(int n) { return 18.0 * n + 3.0 * (n - 1); }

// A missing view or image gives an empty name, so a check fails with a readable difference instead
// of a null access.
std::string topicRowImageName(const std::shared_ptr<UIImageView>& v) {
    return v && v->image() ? v->image()->name() : std::string();
}
} // namespace

class MISTopicListCellTest : public ForumRowsFixture {
protected:
    // The screen's bounds are shared by the whole process. Restoring them here, rather than at the
    // end of the test that changes them, also covers a test that stops early.
    void TearDown() override {
        UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {375, 667}});
        ForumRowsFixture::TearDown();
    }
};

// ---- The text --------------------------------------------------------------------------------------------

struct TopicTextCase {
    const char* name;
    // Lines of source text, made by linesOfText; how many of them the label shows is in shown.
    int lines;
    bool toggled; // the switch tapped and the row built again
    size_t shown;
    const char* switchTitle; // nullptr: none
    // A folded or masked label takes its share of the full height, so nine lines folded to six
    // give 186 * 6 / 9 = 124 and not the 123 that six lines measure by themselves.
    double height;           // of the label
    // A masked text has no switch; tapping the text itself asks the delegate for the whole of it.
    bool masked;
    friend void PrintTo(const TopicTextCase& c, std::ostream* os) { *os << c.name; }
};

class TopicTextFoldTest : public MISTopicListCellTest, public ::testing::WithParamInterface<TopicTextCase> {};

// The cases sit on the borders between the three forms: 8 lines are the last to show whole, 9 and
// 12 are the ends of the folding range, and 13 is the first to be cut to two lines under the mask.
// The full heights are 165, 186, 249 and 270 points.
INSTANTIATE_TEST_SUITE_P(
    Lengths, TopicTextFoldTest,
    ::testing::Values(TopicTextCase{"EightLinesShowWhole", 8, false, 8, nullptr, topicRowTextHeight(8), false},
                      TopicTextCase{"NineLinesFoldToSix", 9, false, 6, "显示全文", topicRowTextHeight(9) * 6 / 9, false},
                      TopicTextCase{"NineLinesUnfolded", 9, true, 9, "收起", topicRowTextHeight(9), false},
                      TopicTextCase{"TwelveLinesFoldToSix", 12, false, 6, "显示全文", topicRowTextHeight(12) / 2, false},
                      TopicTextCase{"ThirteenLinesShowTwoMasked", 13, false, 2, nullptr,
                                    topicRowTextHeight(13) * 2 / 13, true}),
    [](const ::testing::TestParamInfo<TopicTextCase>& info) { return std::string(info.param.name); });

TEST_P(TopicTextFoldTest, TheTextShowsItsLinesAndSwitch) {
    const auto& c = GetParam();
    auto topic = topicOf(linesOfText(c.lines));
    auto row = feedRow(topic);
    // The tap changes the fold state kept in the topic and tells the delegate. The new state shows
    // in a row built afterwards from the same topic, which is why the row is made again.
    if (c.toggled) {
        driver.tap(row->contentFoldButton());
        EXPECT_EQ(recorder->calls, std::vector<std::string>{"fold " + RowRecorder::topicName(topic)});
        EXPECT_EQ(topic->contentFoldType, MISForumTopic::kUnfolded);
        // The fold call is dropped so that the last check of the test sees only what a tap on the
        // text reports.
        recorder->calls.clear();
        row = feedRow(topic);
    }
    const auto& label = *row->contentLabel();
    EXPECT_EQ(label.frame(), (CGRect{{20, 65}, {335, c.height}}));
    EXPECT_EQ(label.label()->displayedLines().size(), c.shown);
    // From here y is the bottom of what has been laid out so far. For nine folded lines it goes
    // from 189 below the text to 214 below the switch and 224 at the buttons, which makes the row
    // 224 + 41 = 265 high.
    double y = 65 + c.height;
    if (c.switchTitle) {
        EXPECT_FALSE(row->contentFoldButton()->isHidden());
        EXPECT_EQ(row->contentFoldButton()->titleForState(UIControlStateNormal), std::optional<std::string>(c.switchTitle));
        EXPECT_EQ(row->contentFoldButton()->frame(), (CGRect{{250, y}, {80, 25}}));
        EXPECT_EQ(row->foldArrowImageView()->frame(), (CGRect{{330, y}, {25, 25}}));
        // The arrow's picture is named for what a tap would do next: an unfolded text carries the
        // fold picture, a folded one the unfold picture.
        EXPECT_EQ(topicRowImageName(row->foldArrowImageView()),
                  c.toggled ? "Forum.bundle/TopicCellFoldButton" : "Forum.bundle/TopicCellUnFoldButton");
        y += 25;
    } else {
        // Without a switch its 25 points are not reserved either; the buttons follow 10 points
        // below the text.
        EXPECT_TRUE(row->contentFoldButton()->isHidden());
    }
    y += 10;
    EXPECT_EQ(row->deleteButton()->frame().origin.y, y);
    EXPECT_EQ(row->height(), y + 30 + 1 + 10);
    EXPECT_EQ(label.enableMaskButton(), c.masked);
    // A text too long to fold shows its first lines on the label's light grey.
    EXPECT_EQ(label.backgroundColor() == std::optional<UIColor>(UIColor::lightGrayColor()), c.masked);

    // A tap on the text opens the whole text only when it is masked.
    driver.tap(row->contentLabel());
    // The recorder must stay empty for the other texts, whether folded, unfolded or short, so a
    // tap on them is ignored.
    EXPECT_EQ(recorder->calls, c.masked ? std::vector<std::string>{"show all " + topic->content()} : std::vector<std::string>{});
}

TEST_F(MISTopicListCellTest, ATextFoldsAlikeOnANarrowAndAWideScreen) {
    // 150 wide characters: 9 lines at 280 points, 7 at the wide screen's label width of 335.
    std::string text;
    // At 15 points a character, 280 points hold 18 to a line and 150 characters need 9 lines. At
    // 335 points they hold 22 and need only 7, which would show whole if the fold were measured by
    // the label's own width.
    for (int i = 0; i < 150; ++i) text += "字";
    for (double width : {320.0, 375.0}) {
        SCOPED_TRACE(width);
        // The bounds have to be set before the row is built, since its layout is made for the
        // current screen width.
        UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {width, 568}});
        window->setFrame(CGRect{{0, 0}, {width, 568}});
        auto row = MISTopicListCell::initWithTopic(topicOf(text), 0, 0, false, recorder);
        EXPECT_FALSE(row->contentFoldButton()->isHidden());
        EXPECT_EQ(row->contentFoldButton()->titleForState(UIControlStateNormal), std::optional<std::string>("显示全文"));
        // The height is 124 on both screens, still computed from nine lines, although the wider
        // label breaks the text into fewer.
        EXPECT_EQ(row->contentLabel()->frame().height(), topicRowTextHeight(9) * 6 / 9);
        // Only the measuring width is fixed; the label itself follows the screen and is 280 or 335
        // points wide.
        EXPECT_EQ(row->contentLabel()->frame().width(), width - 40);
    }
}

// The grey of a text too long to fold lies behind its two lines, which stay dark on it;
// a short text has nothing behind it.
TEST_F(MISTopicListCellTest, AVeryLongTextIsLightGreyBehindItsReadableLinesAndAShortOneClear) {
    auto longRow = feedRow(topicOf(linesOfText(13)));
    // At scale 1 a point is a pixel, so the coordinates below can be read as positions in the
    // label.
    auto grey = Renderer::view(*longRow->contentLabel(), 1);
    ASSERT_TRUE(grey);
    // Right of the short first line, inside the label.
    EXPECT_EQ(testsupport::pixelAt(*grey, 300, 5), (testsupport::Pixel{170, 170, 170, 255}));
    // The glyphs of both lines ("第1行", "第2行") are drawn over the grey, dark.
    const int lineHeight = int(grey->pixelHeight()) / 2;
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        size_t dark = 0;
        for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y)
            for (int x = 0; x < 60; ++x) {
                const auto p = testsupport::pixelAt(*grey, x, y);
                // Only opaque pixels with all three channels under 90 count. The grey behind the
                // text is 170 in each channel and cannot be mistaken for a glyph, nor can most of
                // the soft edges.
                if (p[3] == 255 && p[0] < 90 && p[1] < 90 && p[2] < 90) ++dark;
            }
        // Each line has to pass by itself, so a first line that is readable cannot make up for a
        // second one covered by the grey.
        EXPECT_GT(dark, 20u);
    }

    auto shortRow = feedRow(topicOf(linesOfText(3)));
    auto clear = Renderer::view(*shortRow->contentLabel(), 1);
    ASSERT_TRUE(clear);
    // Zero alpha at the same spot means nothing is painted there, not even white, so the bubble
    // behind shows through.
    EXPECT_EQ(testsupport::pixelAt(*clear, 300, 5)[3], 0);
}

TEST_F(MISTopicListCellTest, TextLinksGoOutAsAddressesAndNumbers) {
    // The text is plain, without any link marks: the row itself finds the phone number and the
    // address in it.
    auto row = feedRow(topicOf("13912345678 看 http://a.cn/x"));
    driver.tapLink(row->contentLabel()->label(), "13912345678");
    driver.tapLink(row->contentLabel()->label(), "http://a.cn/x");
    // These targets go straight to the row's link handler. An address with nothing after its
    // prefix, a user link and an unknown prefix lead to no call from the topic's text; only the
    // last one does, as "tel 123".
    for (const char* target : {"URL:", "USER:20001", "FOO:bar", "TEL:123"})
        row->didSelectLinkWithURL(*row->contentLabel(), target);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"tel 13912345678", "http http://a.cn/x", "tel 123"}));
}

TEST_F(MISTopicListCellTest, ALongPressOnTheTextOffersItsText) {
    auto topic = topicOf("长按复制");
    auto row = feedRow(topic);
    driver.longPress(row->contentLabel());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"long press 长按复制"});
    // The delegate also gets the pressed label and the view that holds it, so it knows where on
    // screen the press happened.
    EXPECT_EQ(recorder->pressed, row->contentLabel());
    EXPECT_EQ(recorder->pressedIn, row->contentView());
}

// ---- Heights, pictures, buttons --------------------------------------------------------------------------

TEST_F(MISTopicListCellTest, AnEmptyTopicIs106High) {
    auto row = feedRow(topicOf(""));
    // Without text or pictures nothing is added below the header, not even the 10-point gap: 65
    // for the header, 30 for the buttons, 1 for the empty comment view and 10 below make 106.
    EXPECT_EQ(row->height(), 106);
    EXPECT_EQ(row->contentBubbleView()->frame(), (CGRect{{10, 10}, {355, 86}}));
    EXPECT_EQ(row->deleteButton()->frame(), (CGRect{{20, 65}, {25, 25}}));
    EXPECT_EQ(row->commentButton()->frame(), (CGRect{{330, 65}, {25, 25}}));
    // With no comments the view still has a height of 1. It ends at 96, exactly where the bubble,
    // 86 high from 10, ends as well.
    EXPECT_EQ(row->commentView()->frame(), (CGRect{{10, 95}, {355, 1}}));
    EXPECT_EQ(topicRowImageName(row->contentBubbleView()), "Forum.bundle/TopicCellBubbleBg");
    // The table has to reserve the height the row works out for itself, or neighbouring rows would
    // overlap or leave a gap.
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).height(), 106);
}

TEST_F(MISTopicListCellTest, FourPicturesLieUnderTheTextAndPushTheButtonsDown) {
    auto topic = topicOf("一行");
    // Thumbnails and full pictures get different addresses, so the test can tell which list the
    // grid gives out.
    topic->thumbUrl = pictureURLs("t", 4);
    topic->imgUrl = pictureURLs("i", 4);
    auto row = feedRow(topic);
    const auto& grid = *row->girdImageView();
    // One line is 18 high, so the grid begins at 65 + 18 + 10 = 93.
    const double gridTop = 65 + topicRowTextHeight(1) + 10;
    EXPECT_EQ(grid.frame().origin, (CGPoint{21, gridTop}));
    // The grid's addresses are those of the full pictures, not of the thumbnails.
    EXPECT_EQ(grid.imageURLs(), pictureURLs("i", 4));
    EXPECT_EQ(grid.photos().size(), 4u);
    const double y = gridTop + grid.frame().height() + 10;
    EXPECT_EQ(row->deleteButton()->frame().origin.y, y);
    EXPECT_EQ(row->commentView()->frame().origin.y, y + 30);
    EXPECT_EQ(row->height(), y + 30 + 1 + 10);
}

TEST_F(MISTopicListCellTest, AFlowerTopicShowsTheFlowerInsteadOfItsPictures) {
    auto topic = topicOf("");
    topic->type = MISForumTopic::kFlower;
    // The addresses are filled in on purpose: the topic's type has to win over pictures that are
    // present.
    topic->thumbUrl = pictureURLs("t", 2);
    topic->imgUrl = pictureURLs("i", 2);
    auto row = feedRow(topic);
    const auto& grid = *row->girdImageView();
    EXPECT_TRUE(grid.imageURLs().empty());
    EXPECT_TRUE(grid.photos().empty()); // nothing to tap
    std::vector<std::string> shown;
    for (const auto& tile : grid.subviews())
        if (auto image = std::dynamic_pointer_cast<UIImageView>(tile)) shown.push_back(topicRowImageName(image));
    // One image and no more, so no tile of the two pictures was added beside the flower.
    EXPECT_EQ(shown, std::vector<std::string>{"Message.Bundle/MessageFlower"});
    // With an empty text the grid moves up to 65, where the text would have begun.
    EXPECT_EQ(grid.frame().origin, (CGPoint{21, 65}));
    EXPECT_EQ(row->deleteButton()->frame().origin.y, 65 + grid.frame().height() + 10);
}

TEST_F(MISTopicListCellTest, TheDeleteButtonShowsOnOwnTopicsAndForTheDeletingRole) {
    // The author sees the button without any role being passed; on a stranger's topic role 1 is
    // not enough and role 2 is.
    EXPECT_FALSE(feedRow(topicOf("", kMe))->deleteButton()->isHidden());
    EXPECT_TRUE(feedRow(topicOf("", kStranger))->deleteButton()->isHidden());
    EXPECT_TRUE(feedRow(topicOf("", kStranger), 1)->deleteButton()->isHidden());
    EXPECT_FALSE(feedRow(topicOf("", kStranger), 2)->deleteButton()->isHidden());
}

TEST_F(MISTopicListCellTest, EachButtonOfTheRowReportsItsTopic) {
    // The topic is the user's own so that the delete button is visible and can be tapped.
    auto topic = topicOf("", kMe, commentsOf(1));
    auto row = feedRow(topic);
    driver.tap(row->avatarImageButton());
    driver.tap(row->deleteButton());
    driver.tap(row->commentButton());
    // The default forum sets no comment limit, which is what lets the comment button below report
    // anything.
    EXPECT_EQ(row->commentLimit(), 0);
    const std::string name = RowRecorder::topicName(topic);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"user 10000", "delete " + name, "add comment " + name}));
}

TEST_F(MISTopicListCellTest, InAReadOnlyForumNeitherTheCommentButtonNorACommentDoesAnything) {
    auto topic = topicOf("", kStranger, commentsOf(1));
    topic->forumId = 77;
    auto forum = MISForum::create();
    forum->forumId = 77;
    forum->forumName = "只读";
    forum->commentLimit = 1;
    // The row takes the limit from the stored forum with the topic's forumId, so the forum has to
    // be in the database before the row is built.
    MISSQLiteHandler::handler()->insertIntoForumWithForums({forum});
    MISSQLiteHandler::handler()->insertIntoTopicWithTopic(topic);

    auto row = feedRow(topic);
    EXPECT_EQ(row->commentLimit(), 1);
    EXPECT_TRUE(row->commentButton()->isHidden());
    // A hidden button cannot be tapped, so its handler is called directly to show that the limit
    // is checked there too.
    row->clickAddComment(*row->commentButton());
    auto line = row->commentView()->commentLabels().at(0);
    // A point at the far right of the line misses the author's name at its start, which is a link
    // and would open the user instead.
    driver.tapAt(line, CGPoint{line->frame().width() - 5, 5});
    // A reply in an open forum is reported within 0.1 seconds; waiting a full second makes sure
    // that the silence is not just a delay.
    advance(1);
    EXPECT_TRUE(recorder->calls.empty());
    // Names still open the user.
    driver.tapLink(line->label(), "王五");
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"user 30003"});
}

TEST_F(MISTopicListCellTest, ACommentTappedInAnOpenForumIsOfferedForAReply) {
    auto topic = topicOf("", kStranger, commentsOf(2));
    auto row = feedRow(topic);
    // The second of two comments is tapped, so a row that always reported the first would fail.
    auto line = row->commentView()->commentLabels().at(1);
    driver.tapAt(line, CGPoint{line->frame().width() - 5, 5});
    // The tap on a comment is reported with a short delay, so the clock has to move before the
    // recorder is read.
    advance(0.1);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"reply 评论2 of " + RowRecorder::topicName(topic)});
}

// ---- The header -------------------------------------------------------------------------------------------

struct TopicAuthorCase {
    const char* name;
    int64_t author;
    // The name that came with the topic, which a contact's alias or own name can replace.
    std::string authorName;
    std::string shown;
    friend void PrintTo(const TopicAuthorCase& c, std::ostream* os) { *os << c.name; }
};

class TopicAuthorTest : public MISTopicListCellTest, public ::testing::WithParamInterface<TopicAuthorCase> {};

// For a contact the alias comes first, then the contact's own name, and both win over the name in
// the topic. The user and a stranger keep the name the topic gives, since "陈老师" and "王五" come out
// unchanged.
INSTANTIATE_TEST_SUITE_P(Authors, TopicAuthorTest,
                         ::testing::Values(TopicAuthorCase{"AContactByAlias", kAliasParent, "张家长", "张小雨妈妈"},
                                           TopicAuthorCase{"AContactWithoutAliasByName", kPlainTeacher, "李老师", "李明"},
                                           TopicAuthorCase{"TheUserAsGiven", kMe, "陈老师", "陈老师"},
                                           TopicAuthorCase{"AStrangerAsGiven", kStranger, "王五", "王五"}),
                         [](const ::testing::TestParamInfo<TopicAuthorCase>& info) { return std::string(info.param.name); });

TEST_P(TopicAuthorTest, TheHeaderNamesTheAuthorAsTheUserKnowsThem) {
    auto topic = topicOf("");
    topic->author = GetParam().author;
    topic->authorName = GetParam().authorName;
    auto row = feedRow(topic);
    EXPECT_EQ(row->titleLabel()->text(), GetParam().shown);
    // The avatar, which opens the author's homepage, is spoken as the author's name.
    EXPECT_EQ(row->avatarImageButton()->accessibilityLabel(), GetParam().shown);
}

TEST_F(MISTopicListCellTest, TheHeaderShowsTheAvatarNameAndTime) {
    auto row = feedRow(topicOf("内容"));
    EXPECT_EQ(row->avatarImageView()->frame(), (CGRect{{20, 20}, {35, 35}}));
    EXPECT_EQ(row->avatarImageView()->layer().cornerRadius, 5);
    EXPECT_EQ(topicRowImageName(row->avatarImageView()), "Avatar_default_medium.png");
    // The default picture is on screen while the real avatar is still waiting to load, so the
    // header is never empty.
    EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://pics.example/avatar.png"});
    EXPECT_EQ(row->titleLabel()->frame(), (CGRect{{65, 20}, {200, 35}}));
    EXPECT_EQ(row->titleLabel()->textColor(), std::optional<UIColor>(UIColor::rgb(36, 116, 163)));
    // The date ends at 275 + 80 = 355, the same right edge as the text label and the comment
    // button.
    EXPECT_EQ(row->dateLabel()->frame(), (CGRect{{275, 20}, {80, 15}}));
    EXPECT_EQ(row->dateLabel()->text(), "2分钟前");
    EXPECT_EQ(row->contentLabel()->textColor(), std::optional<UIColor>(UIColor::rgb(53, 53, 53)));
    EXPECT_EQ(row->selectionStyle(), UITableViewCellSelectionStyle::None);
    // The views back to front.
    const std::vector<std::shared_ptr<UIView>> order{row->contentBubbleView(), row->avatarImageView(), row->avatarImageButton(),
                                                     row->titleLabel(),        row->dateLabel(),       row->contentLabel(),
                                                     row->girdImageView(),     row->deleteButton(),    row->commentButton(),
                                                     row->commentView(),       row->contentFoldButton(), row->foldArrowImageView()};
    // The whole list is compared, so a view added to the row fails here until its place in the
    // order is settled.
    EXPECT_EQ(row->contentView()->subviews(), order);
}

TEST_F(MISTopicListCellTest, ARowReadsAsAPersonSeesIt) {
    // The names passed in differ from the ones the user knows: "李老师" has to come out as "李明" and
    // "张家长" as "张小雨妈妈", in the header as well as in the comments. The "<好>" checks that angle
    // brackets in a comment are shown as typed and not read as markup.
    auto topic = topicOf("看 http://a.cn/x", kAliasParent,
                         listOf({commentBy(kPlainTeacher, "李老师", "<好>"), commentBy(kMe, "陈老师", "谢谢", kAliasParent, "张家长")}));
    // The row itself is not needed, because the snapshot reads what the window shows.
    feedRow(topic);
    // Another's topic: no delete button; a short text: no switch (the arrow beside it is empty).
    EXPECT_EQ(driver.snapshot(), "window 375x667\n"
                                 "  screen (UIViewController)\n"
                                 "    table\n"
                                 "      cell 0.0 (MISTopicListCell)\n"
                                 "        image \"Forum.bundle/TopicCellBubbleBg\"\n"
                                 "        image \"Avatar_default_medium.png\"\n"
                                 "        button (XButton) label=\"张小雨妈妈\"\n"
                                 "        label \"张小雨妈妈\"\n"
                                 "        label (MISAutoRefreshTimeLabel) \"2分钟前\"\n"
                                 "        view (MISContentLabel)\n"
                                 "          richtext \"看 http://a.cn/x\" links=\"URL:http://a.cn/x\"\n"
                                 "          button disabled\n"
                                 "        button (XButton) label=\"评论\" image=\"Forum.bundle/TopicCellCommentButton\"\n"
                                 "        view (MISCommentView)\n"
                                 "          image \"Forum.bundle/TopicCellCommentBubbleBg\"\n"
                                 "          image \"Forum.bundle/TopicCellDevideLine\"\n"
                                 "          view (MISCommentLabel)\n"
                                 "            richtext \"李明:<好>\" links=\"USER:20002\"\n"
                                 "          view (MISCommentLabel)\n"
                                 "            richtext \"陈老师回复张小雨妈妈:谢谢\" links=\"USER:10000 USER:20001\"\n"
                                 "        image\n");
}
