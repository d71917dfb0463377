// A forum's feed as a person sees three of its smaller behaviours: "显示全文" under a topic of
// nine lines unfolds it in place (and "收起" folds it again), a manager's "删除评论" on
// somebody else's comment asks the server to delete that comment, and the header is measured
// and set again when the app becomes active.
#include "Forum/ForumFeedTestSupport.h"
#include "Shell/XButton.h"

#include "Forum/MISTopicListCell.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableView.h"

using namespace forumfeedtest;
using namespace platform::ui;

namespace {

class TopicFeedSmallBehaviourTest : public ForumFeedFixture {
protected:
    std::shared_ptr<MISTopicListCell> firstRow(MISTopicListViewController& feed) {
        return feed.dataSource()->cellArray().at(0);
    }
    std::optional<std::string> switchTitle(MISTopicListViewController& feed) {
        return firstRow(feed)->contentFoldButton()->titleForState(UIControlStateNormal);
    }
};

TEST_F(TopicFeedSmallBehaviourTest, ShowingTheWholeTextOfANineLineTopicUnfoldsItInTheFeed) {
    feedTopic(7, kFeedParent, "张小雨妈妈", feedLines(9));
    auto feed = openFeed(classForum());
    ASSERT_EQ(feed->table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(switchTitle(*feed), std::optional<std::string>("显示全文"));
    EXPECT_EQ(firstRow(*feed)->contentLabel()->numberOfLines(), 6);
    const double foldedRow = feed->table()->rectForRowAtIndexPath(NSIndexPath{0, 0}).height();
    const double foldedText = firstRow(*feed)->contentLabel()->frame().height();

    driver.tap(firstRow(*feed)->contentFoldButton());
    driver.settle();
    EXPECT_EQ(switchTitle(*feed), std::optional<std::string>("收起"));
    EXPECT_EQ(firstRow(*feed)->contentLabel()->numberOfLines(), 0);
    // The three hidden lines (a half of the six shown) come into the row.
    const double unfoldedText = firstRow(*feed)->contentLabel()->frame().height();
    EXPECT_DOUBLE_EQ(unfoldedText, foldedText * 9 / 6);
    EXPECT_DOUBLE_EQ(feed->table()->rectForRowAtIndexPath(NSIndexPath{0, 0}).height(),
                     foldedRow + unfoldedText - foldedText);

    driver.tap(firstRow(*feed)->contentFoldButton());
    driver.settle();
    EXPECT_EQ(switchTitle(*feed), std::optional<std::string>("显示全文"));
    EXPECT_DOUBLE_EQ(feed->table()->rectForRowAtIndexPath(NSIndexPath{0, 0}).height(), foldedRow);
}

TEST_F(TopicFeedSmallBehaviourTest, AManagerDeletesAnothersCommentFromTheSheetByItsId) {
    const int64_t commentId = 0x0000000300000011;
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游",
              {comment(commentId, kFeedParent, "张家长", "收到"), comment(12, kFeedTeacher, "李明", "好")});
    auto feed = openFeed(classForum(MISForum::kManagerRole));
    // The parent's comment, wherever the feed lists it.
    const auto& lines = firstRow(*feed)->commentView()->commentLabels();
    size_t line = 0;
    while (line < lines.size() && lines[line]->label()->plainText() != "张小雨妈妈:收到") ++line;
    ASSERT_LT(line, lines.size());
    tapComment(*feed, 0, line);
    ASSERT_TRUE(driver.topSheet());
    EXPECT_EQ(driver.topSheet()->tag(), 1010);
    driver.pickButton("删除评论");
    EXPECT_EQ(bodiesOf(0x4113), std::vector<std::string>{requestHex(0x4113, int64Bytes(commentId))});
    reply(0x4114, 0, {});
    std::vector<std::string> left;
    for (const auto& line : firstRow(*feed)->commentView()->commentLabels()) left.push_back(line->label()->plainText());
    EXPECT_EQ(left, std::vector<std::string>{"李明:好"});
}

TEST_F(TopicFeedSmallBehaviourTest, BecomingActiveSetsTheMeasuredHeaderAgain) {
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游");
    auto feed = openFeed(classForum());
    ASSERT_EQ(feed->table()->rectForRowAtIndexPath(NSIndexPath{0, 0}).minY(), 190);
    // The bar now counts an unread notice; the table learns the taller header when the app
    // comes back to the front.
    feed->noticeView()->setUnReadCount(1);
    EXPECT_EQ(feed->table()->rectForRowAtIndexPath(NSIndexPath{0, 0}).minY(), 190);
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::UIApplicationDidBecomeActiveNotification);
    driver.settle();
    EXPECT_EQ(feed->table()->tableHeaderView(), feed->headerView());
    EXPECT_EQ(feed->table()->tableHeaderView()->frame().height(), 225);
    EXPECT_EQ(feed->table()->rectForRowAtIndexPath(NSIndexPath{0, 0}).minY(), 225);
}

} // namespace
