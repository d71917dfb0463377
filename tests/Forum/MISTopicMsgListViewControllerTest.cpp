// The class-circle comment notices as a person uses them: a forum's unread notices from
// its feed, every forum's notices from the own homepage with their pages, clearing, the
// rows, and a notice's topic a tap away.
#include "Forum/ForumFeedTestSupport.h"
#include "Core/Utils.h"

#include "Forum/MISTopicMsgDetailViewController.h"
#include "Forum/MISTopicMsgListCell.h"
#include "Forum/MISTopicMsgListViewController.h"
#include "Messaging/MISAutoRefreshTimeLabel.h"

#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace forumfeedtest;
using namespace platform::ui;

namespace {

// Checks the notice list in its two forms: opened for one forum it shows that forum's unread
// notices at once, opened without one it pages through the notices of every forum, read or unread.
// Notices are stored before the page is pushed, and the tests then compare three things that must
// agree: the page's rows, the stored notices and the unread counters kept by `notices`. The row
// tests skip the page and fill a cell directly from a notice. The last test follows a tap from a
// row to the topic's own page.
constexpr int64_t kNoticeOtherForum = 5002;

// Collects the distinct forum ids, so order and repeats drop out: twelve notices of one forum give
// a set of one, and an empty list gives an empty set.
std::set<int64_t> forumsOf(const std::vector<std::shared_ptr<MISNotice>>& list) {
    std::set<int64_t> ids;
    for (const auto& n : list) ids.insert(n->forumID);
    return ids;
}

} // namespace

class MISTopicMsgListViewControllerTest : public ForumFeedFixture {
protected:
    // A comment notice stored `age` seconds before now, unread.
    std::shared_ptr<MISNotice> stored(int64_t forumId, int64_t replyId, double age, int64_t writer = kFeedStranger,
                                      const std::string& content = "收到") {
        auto n = MISNotice::create();
        n->forumID = forumId;
        // Every notice points at topic 7, the id the tap test stores its topic under.
        n->topicID = 7;
        n->replyID = replyId;
        n->followerID = writer;
        n->followerName = "写的人";
        n->content = content;
        n->topicContent = "春游";
        // A larger age means an older notice: age 0 is the start time itself, age 50 lies 50
        // seconds before it. The newest-first checks rest on this.
        n->date = platform::Date{testsupport::kStartTime - age};
        // Goes through `notices` and not straight to the store, so the unread counters move along
        // with the database.
        notices->insertCommentNoticeToDBWithNotice(n);
        // The caller gets the same object and may change it afterwards for a cell; the tests that
        // do so hand that object to the cell and do not read the changed fields back from the
        // store.
        return n;
    }

    // Takes a page already made, so both ways of creating the list share the same push and wait.
    std::shared_ptr<MISTopicMsgListViewController> open(std::shared_ptr<MISTopicMsgListViewController> page) {
        page->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(page, false);
        driver.settle();
        return page;
    }

    // The limit is far above the dozen or so notices a test stores, so nothing is cut off. Topic
    // notices are not part of the result.
    std::vector<std::shared_ptr<MISNotice>> allStored() { return store->queryCommentNoticesWithLimit(1000); }

    void clearAll() {
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDelete"));
        auto sheet = driver.topSheet();
        // In a helper, ASSERT_TRUE leaves only the helper. The calling test runs on, and its own
        // checks then fail as well.
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->tag(), 1001);
        EXPECT_EQ(sheet->title(), "");
        driver.pickButton("清空所有消息");
    }
};

// ---- A forum's unread notices ------------------------------------------------------------------

TEST_F(MISTopicMsgListViewControllerTest, AForumsListShowsAllItsUnreadNoticesWithoutPagesAndMarksThemRead) {
    // Twelve is more than the ten of a homepage page, so seeing all of them proves that a forum's
    // list does not page.
    for (int i = 0; i < 12; ++i) stored(kClassForum, 100 + i, i);
    for (int i = 0; i < 2; ++i) stored(kNoticeOtherForum, 200 + i, 50 + i);
    auto page = open(MISTopicMsgListViewController::initWithForum(classForum()));
    EXPECT_EQ(page->title(), "消息");
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 12);
    EXPECT_EQ(forumsOf(page->model()->noticeArray()), std::set<int64_t>{kClassForum});
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_NE(page->table()->tableFooterView(), page->loadFooterView());
    // Opening the page marks the notices as read while their rows stay on screen. The counter and
    // the database are checked separately because each could be left behind.
    EXPECT_EQ(notices->unReadCommentCountWithForumId(kClassForum), 0);
    EXPECT_EQ(store->queryCommentUnReadNoticesCountWithForumId(kClassForum), 0);
    EXPECT_EQ(notices->unReadCommentCountWithForumId(kNoticeOtherForum), 2);
    // Fourteen were stored and the twelve of the opened forum are now read, which leaves the other
    // forum's two.
    EXPECT_EQ(notices->unReadCommentNoticeCount.get(), 2);
}

TEST_F(MISTopicMsgListViewControllerTest, ClearingAForumsListDeletesThatForumsNoticesOnly) {
    for (int i = 0; i < 3; ++i) stored(kClassForum, 100 + i, i);
    for (int i = 0; i < 2; ++i) stored(kNoticeOtherForum, 200 + i, 50 + i);
    // A topic notice is a different kind from a comment notice. It shows here that clearing
    // comments leaves it stored and counted.
    auto topic = MISNotice::create();
    topic->forumID = kNoticeOtherForum;
    topic->topicID = 77;
    notices->insertTopicNoticeToDBWithNotice(topic);
    auto page = open(MISTopicMsgListViewController::initWithForum(classForum()));
    ASSERT_EQ(page->table()->numberOfRowsInSection(0), 3);
    clearAll();
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(forumsOf(allStored()), std::set<int64_t>{kNoticeOtherForum});
    EXPECT_EQ(allStored().size(), 2u);
    EXPECT_EQ(notices->unReadCommentCountWithForumId(kNoticeOtherForum), 2);
    EXPECT_EQ(notices->unReadCommentNoticeCount.get(), 2);
    // The total covers both kinds: two comment notices and one topic notice.
    EXPECT_EQ(notices->unReadNoticeCount.get(), 3);
}

TEST_F(MISTopicMsgListViewControllerTest, CancellingTheSheetDeletesNothing) {
    stored(kClassForum, 100, 1);
    auto page = open(MISTopicMsgListViewController::initWithForum(classForum()));
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDelete"));
    // The sheet is closed by its cancel button, so both the row and the stored notice must
    // survive.
    driver.pickButton("取消");
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(allStored().size(), 1u);
}

// ---- Every forum's notices ---------------------------------------------------------------------

TEST_F(MISTopicMsgListViewControllerTest, TheHomepagesListPagesTenAtATimeOverEveryForum) {
    // Even ages go to this forum and odd ages to the other, so the two interleave. The first ten
    // rows cover ages 0 to 9, five from each forum, and ages 10 and 11 are left for the second
    // page.
    for (int i = 0; i < 6; ++i) stored(kClassForum, 100 + i, 2 * i);
    for (int i = 0; i < 6; ++i) stored(kNoticeOtherForum, 200 + i, 2 * i + 1);
    // Read notices are listed too.
    store->markCommentNoticesAsRead();
    // The notices were marked directly in the store, so the counters held in memory have to be
    // read again to match.
    notices->reloadCommentNotice();
    auto page = open(MISTopicMsgListViewController::init());
    EXPECT_FALSE(page->isUseForUnRead());
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 10);
    EXPECT_EQ(forumsOf(page->model()->noticeArray()), (std::set<int64_t>{kClassForum, kNoticeOtherForum}));
    EXPECT_TRUE(page->canLoadMore());
    EXPECT_EQ(page->table()->tableFooterView(), page->loadFooterView());

    // Loading takes effect after a delay: 0.4 seconds on there are still ten rows, and at 0.5
    // seconds the last two have joined them.
    page->loadMore();
    driver.advance(0.4);
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 10);
    driver.advance(0.1);
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 12);
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_NE(page->table()->tableFooterView(), page->loadFooterView());
    // Newest first, across the two pages.
    EXPECT_EQ(page->model()->noticeArray().front()->replyID, 100);
    // Reply 205 has age 2 * 5 + 1 = 11, the oldest of the twelve.
    EXPECT_EQ(page->model()->noticeArray().back()->replyID, 205);
}

TEST_F(MISTopicMsgListViewControllerTest, NineNoticesFromTheHomepageHaveNoFooter) {
    // One short of a full page of ten, so there is nothing more to load.
    for (int i = 0; i < 9; ++i) stored(kClassForum, 100 + i, i);
    auto page = open(MISTopicMsgListViewController::init());
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 9);
    EXPECT_FALSE(page->canLoadMore());
}

TEST_F(MISTopicMsgListViewControllerTest, ClearingTheHomepagesListDeletesEveryCommentNotice) {
    // With 12 notices only ten have rows when the list is cleared. The store must end up empty all
    // the same, so clearing cannot work from the loaded rows alone.
    for (int i = 0; i < 6; ++i) stored(kClassForum, 100 + i, i);
    for (int i = 0; i < 6; ++i) stored(kNoticeOtherForum, 200 + i, 10 + i);
    auto topic = MISNotice::create();
    topic->forumID = kClassForum;
    topic->topicID = 77;
    notices->insertTopicNoticeToDBWithNotice(topic);
    auto page = open(MISTopicMsgListViewController::init());
    ASSERT_TRUE(page->canLoadMore());
    clearAll();
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_TRUE(allStored().empty());
    EXPECT_EQ(notices->unReadCommentNoticeCount.get(), 0);
    // What remains is the topic notice; the comment count alone has dropped to 0.
    EXPECT_EQ(notices->unReadNoticeCount.get(), 1);
}

// ---- Rows --------------------------------------------------------------------------------------

TEST_F(MISTopicMsgListViewControllerTest, APictureTopicShowsItsPictureAndATextTopicItsText) {
    auto picture = stored(kClassForum, 100, 1);
    // These fields are set after storing, which is enough because the cell reads the object it is
    // given. For a picture topic, topicContent holds the picture's address instead of text.
    picture->topicWithGfx = 1;
    picture->topicContent = "http://127.0.0.1/media/trip.jpg";
    auto cell = MISTopicMsgListCell::initWithStyle(UITableViewCellStyle::Default, MISTopicMsgListCell::kReuseIdentifier);
    cell->updateCellWithNotice(*picture);
    EXPECT_FALSE(cell->topicImageView()->isHidden());
    EXPECT_TRUE(cell->topicLable()->isHidden());
    const auto pending = ImageLoader::pendingURLs();
    // A pending request shows that the cell asked for the picture. The list is searched because
    // other images may be waiting as well.
    EXPECT_NE(std::find(pending.begin(), pending.end(), "http://127.0.0.1/media/trip.jpg"), pending.end());

    // The same row reused for a text topic.
    auto text = stored(kClassForum, 101, 2);
    // Reuse has to undo both visibilities, or the old picture would stay where the text belongs.
    cell->updateCellWithNotice(*text);
    EXPECT_TRUE(cell->topicImageView()->isHidden());
    EXPECT_FALSE(cell->topicLable()->isHidden());
    EXPECT_EQ(cell->topicLable()->text(), "春游");
    EXPECT_EQ(cell->contentLabel()->text(), "收到");
}

// A name of 64 KB, as the server may send one.
const std::string kLongWriterName = [] {
    // The single-byte letter in front shifts the three-byte characters: they start at bytes 1, 4,
    // 7 and so on, so a cut at a multiple of three falls inside one. The length is 1 + 21800 * 3 =
    // 65401 bytes.
    std::string name = "A";
    for (size_t i = 0; i < 21800; ++i) name += "张";
    return name;
}();

// `shown` is the text expected on the label. An empty followerName keeps the name that stored()
// gives.
struct WriterNameCase {
    const char* name;
    int64_t writer;
    std::string shown;
    std::string followerName = ""; // the notice's own, when not the fixture's
    friend void PrintTo(const WriterNameCase& c, std::ostream* os) { *os << c.name; }
};

class WriterNameTest : public MISTopicMsgListViewControllerTest, public ::testing::WithParamInterface<WriterNameCase> {};

// The expected short form of the long name comes from Utils::shownText itself, so this case pins
// that the cell applies that limit, not what the limit is.
INSTANTIATE_TEST_SUITE_P(Writers, WriterNameTest,
                         ::testing::Values(WriterNameCase{"AContactByItsAlias", kFeedParent, "张小雨妈妈"},
                                           WriterNameCase{"AContactWithoutAliasByItsName", kFeedTeacher, "李明"},
                                           WriterNameCase{"AStrangerByTheNoticesName", kFeedStranger, "写的人"},
                                           WriterNameCase{"TheSignedInUserByTheNoticesName", kTeacherId, "写的人"},
                                           WriterNameCase{"AStrangerNamedWith64KBByOneLineOfIt", kFeedStranger,
                                                          Utils::shownText(kLongWriterName, Utils::kShownLineLength),
                                                          kLongWriterName}),
                         [](const ::testing::TestParamInfo<WriterNameCase>& info) { return std::string(info.param.name); });

// A contact's alias comes first, then the contact's own name. The name carried by the notice
// serves for strangers and also for the signed-in user.
TEST_P(WriterNameTest, TheWritersNameIsTheContactsDisplayName) {
    auto notice = stored(kClassForum, 100, 1, GetParam().writer);
    // Replaces the name after storing; the cell takes it from this object.
    if (!GetParam().followerName.empty()) notice->followerName = GetParam().followerName;
    auto cell = MISTopicMsgListCell::initWithStyle(UITableViewCellStyle::Default, MISTopicMsgListCell::kReuseIdentifier);
    cell->updateCellWithNotice(*notice);
    EXPECT_EQ(cell->userNameLabel()->text(), GetParam().shown);
}

TEST_F(MISTopicMsgListViewControllerTest, AOneLineNoticeIs95HighAndALongerOneGrowsWithItsText) {
    auto shortOne = stored(kClassForum, 100, 1, kFeedStranger, "好");
    EXPECT_EQ(MISTopicMsgListCell::heightForCellWithNotice(*shortOne), 95);
    auto longOne = stored(kClassForum, 101, 2, kFeedStranger, feedLines(6));
    auto cell = MISTopicMsgListCell::initWithStyle(UITableViewCellStyle::Default, MISTopicMsgListCell::kReuseIdentifier);
    cell->updateCellWithNotice(*longOne);
    const double h = cell->contentLabel()->frame().height();
    // Makes sure the text really wrapped, so the sums below are not checked on a one-line row.
    EXPECT_GT(h, 60);
    EXPECT_EQ(cell->contentLabel()->frame().minY(), 40);
    EXPECT_EQ(cell->timeLable()->frame().minY(), 40 + h + 10);
    // The row ends 10 below the time.
    EXPECT_EQ(MISTopicMsgListCell::heightForCellWithNotice(*longOne), cell->timeLable()->frame().maxY() + 10);
    // The parts add up as 40 above the text, h, a gap of 10, the time label's 15 and 10 below it,
    // so h + 75. The static height and the laid-out cell must agree, or rows would overlap or
    // leave gaps.
    EXPECT_EQ(MISTopicMsgListCell::heightForCellWithNotice(*longOne), h + 75);
}

TEST_F(MISTopicMsgListViewControllerTest, ATapOpensTheNoticesTopicAlone) {
    classForum();
    // Must exist before the tap: the detail page finds its topic in the store, under the id the
    // notice carries.
    feedTopic(7, kTeacherId, "王芳", "春游");
    stored(kClassForum, 100, 1);
    auto page = open(MISTopicMsgListViewController::init());
    driver.tapRow(page->table(), NSIndexPath::indexPathForRow(0, 0));
    // The cast gives null when any other kind of page is on top, so the assertion after it also
    // covers a tap that opened nothing.
    auto detail = std::dynamic_pointer_cast<MISTopicMsgDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), "详情");
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    ASSERT_TRUE(detail->topicModel()->topic);
    EXPECT_EQ(detail->topicModel()->topic->aId, 7);
}
