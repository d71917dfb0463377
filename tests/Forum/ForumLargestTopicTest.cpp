// A topic whose comments fill the largest reply a connection takes (a few megabytes of
// the cheapest comment records) is stored, and shown on the feed and on its own page,
// with its newest comments only; comments of the longest texts keep their start; a
// comment notice about a comment that is not kept
// leaves the topic as it is; a feed reply that lists more changed comments than a topic
// keeps has the stored comments of the topic replaced by the ones fetched.
#include "Forum/ForumFeedTestSupport.h"

#include "Forum/MISCommentLabel.h"
#include "Forum/MISTopicMsgDetailViewController.h"
#include "Forum/MISTopicMsgListViewController.h"
#include "Protocol/MISFrameCutter.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

#include "Platform/ui/UIButton.h"

using namespace forumfeedtest;
using namespace platform::ui;

namespace {

constexpr int64_t kBigTopic = 7;
const size_t kKept = MISForumTopic::kMaxComments;

class ForumLargestTopicTest : public ForumFeedFixture {
protected:
    int64_t storedComments(int64_t topicId) {
        auto rs = store->db()->executeQuery("select count(*) from comment where topicId = ?", {topicId});
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    bool stores(int64_t commentId) {
        auto rs = store->db()->executeQuery("select count(*) from comment where commentId = ?", {commentId});
        return rs && rs->next() && rs->longLongIntForColumnIndex(0) == 1;
    }

    std::shared_ptr<MISTopicMsgDetailViewController> openDetail(int64_t topicId) {
        auto detail = MISTopicMsgDetailViewController::initWithTopicId(topicId);
        detail->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(detail, false);
        driver.settle();
        return detail;
    }

    static int64_t lastShownId(const MISCommentView& block) {
        return block.commentLabels().back()->obj->aId;
    }
};

// The largest get-topics reply under the frame cap: one topic of three real comments
// (the newest, ids 9000001 to 9000003) after hundreds of thousands of the cheapest ones
// (ids from 1, empty texts, no time).
struct LargestReply {
    std::vector<uint8_t> body;
    size_t cheapOnes = 0;
};

LargestReply largestTopicReply() {
    auto topic = fullTopic(kBigTopic, "春游", kClassForum);
    MISMessagePacket probe;
    forumwire::Comment cheap;
    cheap.write(probe);
    const size_t each = probe.data().size();
    const size_t room = MISFrameCutter::kMaxFrameLength - 64 * 1024 - 3 * 64;
    const size_t cheapOnes = room / each;
    topic.comments.reserve(cheapOnes + 3);
    for (size_t i = 0; i < cheapOnes; ++i) {
        cheap.aId = static_cast<int64_t>(i) + 1;
        topic.comments.push_back(cheap);
    }
    for (int64_t i = 1; i <= 3; ++i) {
        auto real = fullComment(9000000 + i, "第" + std::to_string(i) + "条");
        real.author = kFeedParent;
        topic.comments.push_back(real);
    }
    return {getTopicBody({topic}), cheapOnes};
}

TEST_F(ForumLargestTopicTest, TheLargestTopicIsStoredAndShownWithItsNewestComments) {
    const auto [body, cheapOnes] = largestTopicReply();
    ASSERT_GT(body.size(), 15u * 1024 * 1024);
    server->answer(0x4103, 0x4104, 0, browseBody(1, {change(kBigTopic, 1)}));
    server->answer(0x4121, 0x4122, 0, body);
    auto feed = openFeed(classForum(), false);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4121) == 1 && !feed->topicModel()->isOperating(); }, 60));
    driver.settle();

    // The store keeps the newest: the three real comments and the cheap ones just below.
    ASSERT_EQ(storedComments(kBigTopic), static_cast<int64_t>(kKept));
    EXPECT_TRUE(stores(9000003));
    EXPECT_TRUE(stores(9000001));
    EXPECT_FALSE(stores(1));

    // The feed's row shows four, and all it keeps once unfolded.
    ASSERT_EQ(feed->table()->numberOfRowsInSection(0), 1);
    auto row = feed->dataSource()->cellArray().at(0);
    EXPECT_EQ(row->commentView()->commentLabels().size(), 4u);
    driver.tap(row->commentView()->foldButton());
    driver.settle();
    row = feed->dataSource()->cellArray().at(0);
    ASSERT_EQ(row->commentView()->commentLabels().size(), kKept);
    EXPECT_EQ(lastShownId(*row->commentView()), 9000003);

    // The topic's own page, as a comment notice opens it.
    auto detail = openDetail(kBigTopic);
    ASSERT_EQ(detail->table()->numberOfRowsInSection(0), 1);
    auto block = detail->dataSource()->cellArray().at(0)->commentView();
    ASSERT_EQ(block->commentLabels().size(), kKept);
    EXPECT_EQ(lastShownId(*block), 9000003);
    // The oldest shown is the newest cheap one but as many as the topic keeps, less three.
    EXPECT_EQ(block->commentLabels().front()->obj->aId, static_cast<int64_t>(cheapOnes - (kKept - 3) + 1));

    // The session is still up: the next request is answered.
    server->answer(0x4103, 0x4104, 0, browseBody(1, {change(999999, 2)}));
    nav->popViewControllerAnimated(false);
    driver.settle();
    feed->topicModel()->fetchRefreshTopics();
    EXPECT_TRUE(runUntil([&] { return !feed->topicModel()->isOperating(); }));
}

// Comments of the longest texts a record carries: each keeps the start of its text and
// of its names, as long as no comment written in an app comes near, and so does a
// comment notice; the topic's page shows them cut.
TEST_F(ForumLargestTopicTest, CommentsOfTheLongestTextsKeepTheirStart) {
    std::string longText, longName;
    for (int i = 0; i < 21000; ++i) longText += "长";
    for (int i = 0; i < 2000; ++i) longName += "名";
    auto topic = fullTopic(kBigTopic, "春游", kClassForum);
    for (int64_t id = 1; id <= 3; ++id) {
        auto c = fullComment(id, longText);
        c.authorName = longName;
        c.replier = kFeedParent;
        c.replyName = longName;
        topic.comments.push_back(c);
    }
    server->answer(0x4103, 0x4104, 0, browseBody(1, {change(kBigTopic, 1)}));
    server->answer(0x4121, 0x4122, 0, getTopicBody({topic}));
    auto feed = openFeed(classForum(), false);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4121) == 1 && !feed->topicModel()->isOperating(); }));
    driver.settle();

    forumwire::CommentNotice pushed;
    pushed.forumID = kClassForum;
    pushed.topicID = kBigTopic;
    pushed.commentID = 4;
    pushed.commentAuthorName = longName;
    pushed.followerName = longName;
    pushed.content = longText;
    server->push(packetOf(0x4127, 0, forumwire::bytes(pushed)));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4129) >= 1; }));
    driver.settle();

    const auto stored = store->queryCommentsWithTopicId(kBigTopic);
    ASSERT_EQ(stored.size(), 4u);
    for (const auto& c : stored) {
        EXPECT_EQ(c->content, longText.substr(0, 3 * MISComment::kMaxContentLength)) << c->aId;
        EXPECT_EQ(c->authorName, longName.substr(0, 3 * MISComment::kMaxNameLength)) << c->aId;
        EXPECT_EQ(c->replyName, longName.substr(0, 3 * MISComment::kMaxNameLength)) << c->aId;
    }
    const auto notices = store->queryCommentNoticesWithLimit(10);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]->content, longText.substr(0, 3 * MISComment::kMaxContentLength));
    EXPECT_EQ(notices[0]->followerName, longName.substr(0, 3 * MISComment::kMaxNameLength));

    auto detail = openDetail(kBigTopic);
    auto block = detail->dataSource()->cellArray().at(0)->commentView();
    ASSERT_EQ(block->commentLabels().size(), 4u);
    EXPECT_EQ(block->commentLabels().back()->obj->content.size(), 3 * MISComment::kMaxContentLength);
}

// A notice about a comment older than every comment a full topic keeps: the notice is
// listed, and the topic keeps (and shows) its newest comments.
TEST_F(ForumLargestTopicTest, ANoticeOfACommentNotKeptLeavesTheFullTopicAsItIs) {
    std::vector<std::shared_ptr<MISComment>> comments;
    for (size_t i = 1; i <= kKept; ++i) comments.push_back(comment(1000 + static_cast<int64_t>(i), kFeedParent, "张家长", "收到"));
    feedTopic(kBigTopic, kTeacherId, "王芳", "春游", comments);
    ASSERT_EQ(storedComments(kBigTopic), static_cast<int64_t>(kKept));

    forumwire::CommentNotice pushed;
    pushed.forumID = kClassForum;
    pushed.topicID = kBigTopic;
    pushed.commentID = 5;
    pushed.replyID = 905;
    pushed.content = "很早的一条";
    server->push(packetOf(0x4127, 0, forumwire::bytes(pushed)));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4129) >= 1; }));
    driver.settle();
    EXPECT_EQ(storedComments(kBigTopic), static_cast<int64_t>(kKept));
    EXPECT_FALSE(stores(5));

    // A newer one is kept in place of the oldest.
    pushed.commentID = 5000;
    pushed.replyID = 906;
    pushed.content = "最新的一条";
    server->push(packetOf(0x4127, 0, forumwire::bytes(pushed)));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4129) >= 2; }));
    driver.settle();
    EXPECT_EQ(storedComments(kBigTopic), static_cast<int64_t>(kKept));
    EXPECT_TRUE(stores(5000));
    EXPECT_FALSE(stores(1001));

    // Both notices are listed; the first opens the topic with its newest comments.
    auto list = MISTopicMsgListViewController::init();
    nav->pushViewController(list, false);
    driver.settle();
    ASSERT_EQ(list->table()->numberOfRowsInSection(0), 2);
    driver.tapRow(list->table(), NSIndexPath::indexPathForRow(1, 0));
    driver.settle();
    auto detail = std::dynamic_pointer_cast<MISTopicMsgDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->table()->numberOfRowsInSection(0), 1);
    auto block = detail->dataSource()->cellArray().at(0)->commentView();
    ASSERT_EQ(block->commentLabels().size(), kKept);
    EXPECT_EQ(block->commentLabels().front()->obj->aId, 1002);
    EXPECT_EQ(lastShownId(*block), 5000);
}

// A feed reply naming more changed comments of a topic than a topic keeps: what the store
// held of the topic's comments cannot be told apart from what changed, so the topic's
// comments become the ones fetched with it.
TEST_F(ForumLargestTopicTest, MoreChangedCommentsThanATopicKeepsReplaceTheStoredOnes) {
    feedTopic(kBigTopic, kTeacherId, "王芳", "春游",
              {comment(11, kFeedParent, "张家长", "一"), comment(12, kFeedParent, "张家长", "二"),
               comment(13, kFeedParent, "张家长", "三")});
    std::vector<std::pair<int64_t, int8_t>> changed;
    for (size_t i = 0; i <= kKept; ++i) changed.emplace_back(100000 + static_cast<int64_t>(i), 1);
    auto fetched = fullTopic(kBigTopic, "春游", kClassForum);
    fetched.comments = {fullComment(13, "三"), fullComment(14, "四")};
    server->answer(0x4103, 0x4104, 0, browseBody(1, {change(kBigTopic, 1, changed)}));
    server->answer(0x4121, 0x4122, 0, getTopicBody({fetched}));
    auto feed = openFeed(classForum(), false);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4121) == 1 && !feed->topicModel()->isOperating(); }));
    driver.settle();
    EXPECT_EQ(storedComments(kBigTopic), 2);
    EXPECT_FALSE(stores(11));
    EXPECT_TRUE(stores(14));
    ASSERT_EQ(feed->table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(feed->dataSource()->cellArray().at(0)->commentView()->commentLabels().size(), 2u);
}

} // namespace
