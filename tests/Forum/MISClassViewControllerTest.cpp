// The class-circle list as a person uses it: the forums of the signed-in teacher with
// their unread marks, the title row of two or more forums, a forum's feed a tap away,
// the list asked for on every appearance and pull, and the featured tab's way in.
#include "Forum/ForumFeedTestSupport.h"
#include "Core/Utils.h"
#include "support/WaitProbe.h"

#include "Campus/MISChoiceViewController.h"
#include "Forum/MISClassCell.h"
#include "Forum/MISClassViewController.h"
#include "Messaging/MISBadgeView.h"
#include "Messaging/MISRedPointView.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISRequestWait.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace forumfeedtest;
using namespace platform::ui;

namespace {

// Drives the forum list against a fake message server and checks its rows, its requests and its
// refresh state. Cases that start with openList get their 0x4102 answer scripted before the list
// is pushed, because the push itself sends 0x4101, and then wait for the model to hold the
// expected forums. One forum stands alone at row 0, while two or more are shifted down by a title
// row, so their row numbers start at 1. Stored notices drive each row's badge, avatar and dot, and
// cells are replaced on reload, so a row has to be fetched again after a change.
constexpr int64_t kListFirst = 6001, kListSecond = 6002, kListThird = 6003;

// Takes the first n of three fixed forums, so n must lie between 0 and 3; anything larger would
// run past the end of the vector. For example, 2 gives 6001 and 6002.
std::vector<std::pair<int64_t, std::string>> listForums(int n) {
    const std::vector<std::pair<int64_t, std::string>> all{
        {kListFirst, "一年级一班"}, {kListSecond, "二年级二班"}, {kListThird, "三年级三班"}};
    return {all.begin(), all.begin() + n};
}

} // namespace

class MISClassViewControllerTest : public ForumFeedFixture {
protected:
    // Pushes the list; its request is answered with the forums given.
    std::shared_ptr<MISClassViewController> openList(const std::vector<std::pair<int64_t, std::string>>& forums) {
        // Scripted before the push because the list asks as soon as it appears; an ask without an
        // answer would leave the wait below to fail.
        server->answer(0x4101, 0x4102, 0, forumListBody(forums));
        auto list = MISClassViewController::create();
        nav->pushViewController(list, false);
        driver.settle();
        // Both conditions matter: with no forums expected the size matches at once, and only the
        // request count proves that the server was asked. A failed wait is recorded but the list
        // is still returned.
        EXPECT_TRUE(runUntil([&] { return list->forumModel()->forumArray.size() == forums.size() &&
                                          server->requestCount(0x4101) >= 1; }));
        // The condition never holds, so this simply runs the loop for 0.05 more and lets work that
        // follows the model's change reach the table before any row is read.
        runUntil([] { return false; }, 0.05);
        driver.settle();
        return list;
    }

    // Null when the table gives no cell for that row or a cell of another class, so check the
    // result before using it.
    std::shared_ptr<MISClassCell> row(MISClassViewController& list, int64_t r) {
        return std::dynamic_pointer_cast<MISClassCell>(
            list.table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
    }

    // Notice i is dated kStartTime - 100 + i, which makes the last one inserted the newest: of 120
    // notices, writer-119 is dated kStartTime + 19. Reply ids run up from firstReply, 100 to 219
    // in that case, so a second forum's notices need a start outside that range.
    void commentNotices(int64_t forumId, int count, int64_t firstReply = 100) {
        for (int i = 0; i < count; ++i) {
            auto n = MISNotice::create();
            n->forumID = forumId;
            n->topicID = 1;
            n->replyID = firstReply + i;
            n->followerAvatarURL = "http://127.0.0.1/media/writer-" + std::to_string(i) + ".jpg";
            n->date = platform::Date{testsupport::kStartTime - 100 + i};
            notices->insertCommentNoticeToDBWithNotice(n);
        }
    }

    // Gives each notice its own topicID from 900 on, so two notices carry 900 and 901 and stand
    // for two different topics.
    void topicNotices(int64_t forumId, int count) {
        for (int i = 0; i < count; ++i) {
            auto n = MISNotice::create();
            n->forumID = forumId;
            n->topicID = 900 + i;
            notices->insertTopicNoticeToDBWithNotice(n);
        }
    }
};

// ---- Rows --------------------------------------------------------------------------------------

TEST_F(MISClassViewControllerTest, NoForumsLeaveTheListEmpty) {
    // An empty answer must not leave a title row behind either, hence zero rows and not one.
    auto list = openList({});
    EXPECT_EQ(list->title(), "班级圈");
    EXPECT_EQ(list->table()->numberOfRowsInSection(0), 0);
}

TEST_F(MISClassViewControllerTest, OneForumIsASingleRowWithTheIconThatOpensItsFeed) {
    auto list = openList(listForums(1));
    ASSERT_EQ(list->table()->numberOfRowsInSection(0), 1);
    auto cell = row(*list, 0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->iconImageView()->isHidden());
    EXPECT_EQ(cell->titleLabel()->text(), "一年级一班");
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
    // With a single forum there is no title row above it, so row 0 is the forum itself.
    driver.tapRow(list->table(), NSIndexPath::indexPathForRow(0, 0));
    auto feed = std::dynamic_pointer_cast<MISTopicListViewController>(nav->topViewController());
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->forum()->forumId, kListFirst);
    EXPECT_TRUE(feed->hidesBottomBarWhenPushed());
}

TEST_F(MISClassViewControllerTest, ThreeForumsComeUnderATitleRowThatDoesNothing) {
    auto list = openList(listForums(3));
    // Three forums and the title row make four.
    ASSERT_EQ(list->table()->numberOfRowsInSection(0), 4);
    auto title = row(*list, 0);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->titleLabel()->text(), "班级圈");
    EXPECT_FALSE(title->iconImageView()->isHidden());
    EXPECT_EQ(title->accessoryType(), UITableViewCellAccessoryType::None);
    EXPECT_EQ(title->selectionStyle(), UITableViewCellSelectionStyle::None);
    const std::vector<std::string> names{"一年级一班", "二年级二班", "三年级三班"};
    for (int64_t r = 1; r <= 3; ++r) {
        auto cell = row(*list, r);
        ASSERT_TRUE(cell);
        // The title row shifts the forums by one, so row 2 shows names[1].
        EXPECT_EQ(cell->titleLabel()->text(), names[static_cast<size_t>(r - 1)]);
        EXPECT_TRUE(cell->iconImageView()->isHidden());
        // The hidden icon keeps its place: every title starts at one x.
        EXPECT_DOUBLE_EQ(cell->titleLabel()->frame().minX(), title->titleLabel()->frame().minX());
    }

    // The title is tapped first, while the list is still on top; the tap on a forum's row pushes a
    // feed over it.
    driver.tapRow(list->table(), NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(nav->topViewController(), list);
    // Row 2 is the second forum, 6002, which also shows that the tap allows for the title row.
    driver.tapRow(list->table(), NSIndexPath::indexPathForRow(2, 0));
    auto feed = std::dynamic_pointer_cast<MISTopicListViewController>(nav->topViewController());
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->forum()->forumId, kListSecond);
}

// The flags badge, avatar and dot say what is visible, the reverse of isHidden. badgeText is read
// only when badge is true.
struct ClassMarkCase {
    const char* name;
    int comments, topics;
    bool badge;
    std::string badgeText;
    bool avatar, dot;
    friend void PrintTo(const ClassMarkCase& c, std::ostream* os) { *os << c.name; }
};

class ClassMarkTest : public MISClassViewControllerTest, public ::testing::WithParamInterface<ClassMarkCase> {};

// Comments win over topics: 3 comments and 2 topics show the count "3" and a face but no dot. The
// dot appears only when topics are new and comments are not, and a count of 120 is cut to "99+".
INSTANTIATE_TEST_SUITE_P(
    Unread, ClassMarkTest,
    ::testing::Values(ClassMarkCase{"CommentsShowTheCountAndTheAvatar", 3, 2, true, "3", true, false},
                      ClassMarkCase{"TopicsAloneShowTheDot", 0, 2, false, "", false, true},
                      ClassMarkCase{"AHundredAndTwentyRead99Plus", 120, 0, true, "99+", true, false},
                      ClassMarkCase{"NothingNewShowsNothing", 0, 0, false, "", false, false}),
    [](const ::testing::TestParamInfo<ClassMarkCase>& info) { return std::string(info.param.name); });

// The notices are stored before the list opens, so the row has them when it is first built.
TEST_P(ClassMarkTest, ARowShowsWhatIsNewInItsForum) {
    commentNotices(kListFirst, GetParam().comments);
    topicNotices(kListFirst, GetParam().topics);
    // Another forum's notices count for that forum only.
    commentNotices(kListSecond, 5, 5000);
    auto list = openList(listForums(1));
    auto cell = row(*list, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(!cell->badgeView()->isHidden(), GetParam().badge);
    if (GetParam().badge) {
        EXPECT_EQ(cell->badgeView()->label()->text(), GetParam().badgeText);
    }
    EXPECT_EQ(!cell->avatarImageView()->isHidden(), GetParam().avatar);
    EXPECT_EQ(!cell->notifyRedView()->isHidden(), GetParam().dot);
    if (GetParam().avatar) {
        // The newest commenter's face.
        const auto pending = ImageLoader::pendingURLs();
        // Notices are numbered from 0 and the last is the newest, so 3 comments expect
        // writer-2.jpg and 120 expect writer-119.jpg.
        const std::string newest = "http://127.0.0.1/media/writer-" + std::to_string(GetParam().comments - 1) + ".jpg";
        // Looks among the loads still pending, so the check depends on the picture not having
        // finished loading by now.
        EXPECT_NE(std::find(pending.begin(), pending.end(), newest), pending.end());
    }
}

TEST_F(MISClassViewControllerTest, ALongNameWrapsAndTheRowGrows) {
    const std::string longName = "阳光实验小学三年级二班家长和老师们一起交流孩子成长的班级圈子";
    auto list = openList({{kListFirst, "一年级一班"}, {kListSecond, longName}});
    // Two forums bring the title row, which puts the short name at row 1 and the long one at row
    // 2.
    auto shortRow = row(*list, 1), longRow = row(*list, 2);
    ASSERT_TRUE(shortRow && longRow);
    EXPECT_GT(longRow->frame().height(), shortRow->frame().height());
    // The factor tells a wrapped title from a small difference in height: a one-line title 20 high
    // would need more than 30 here.
    EXPECT_GT(longRow->titleLabel()->frame().height(), shortRow->titleLabel()->frame().height() * 1.5);
    // The height computed from the title alone must equal the height of the row on screen exactly,
    // or the text would be cut or leave a gap.
    EXPECT_DOUBLE_EQ(MISClassCell::heigthForCellWithTitle(longName), longRow->frame().height());
}

TEST_F(MISClassViewControllerTest, ANameOf64KBShowsAndIsMeasuredByOneLineOfItsStart) {
    std::string name = "A";
    // One byte and 21800 characters of three bytes make 65401 bytes, just under 65536. The leading
    // "A" moves the characters to bytes 1, 4, 7 and so on, so a cut at a multiple of three bytes
    // would split one.
    for (size_t i = 0; i < 21800; ++i) name += "张";
    auto list = openList({{kListFirst, "一年级一班"}, {kListSecond, name}});
    auto longRow = row(*list, 2);
    ASSERT_TRUE(longRow);
    const std::string shown = Utils::shownText(name, Utils::kShownLineLength);
    EXPECT_EQ(longRow->titleLabel()->text(), shown);
    // The height is that of the shortened text and not of the whole name, so the label and the
    // measurement must shorten it alike.
    EXPECT_DOUBLE_EQ(MISClassCell::heigthForCellWithTitle(shown), longRow->frame().height());
}

// ---- Loading -----------------------------------------------------------------------------------

TEST_F(MISClassViewControllerTest, EveryAppearanceAndEveryPullAsksForTheList) {
    // A list asked while the one before is still out waits its turn: each ask here
    // follows the answer of the one before.
    auto answered = [&](size_t lists) { return runUntil([&] { return postedCount(MISNotifyForumList) >= lists; }); };
    auto list = openList(listForums(2));
    EXPECT_EQ(sentCount(0x4101), 1u);
    ASSERT_TRUE(answered(1));
    // Covering the list with another page and going back makes it appear a second time, which is
    // the second ask.
    nav->pushViewController(MISViewController::create(), false);
    driver.settle();
    nav->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_EQ(sentCount(0x4101), 2u);
    ASSERT_TRUE(answered(2));
    driver.pullToRefresh(list->table());
    EXPECT_EQ(sentCount(0x4101), 3u);
    EXPECT_TRUE(runUntil([&] { return !list->isRefreshing(); }));
    ASSERT_TRUE(answered(3));
    // Selecting the tab is a fourth way to ask, after the push, the return and the pull; the
    // request is counted without letting time pass.
    list->didSelectTabBar();
    EXPECT_EQ(sentCount(0x4101), 4u);
}

// A pull whose list will not come ends with the stored forums, and the next pull asks again.
struct ListLossCase {
    const char* name;
    bool closeConnection; // else the connection stays up and never answers
};

class ClassListLossTest : public MISClassViewControllerTest, public ::testing::WithParamInterface<ListLossCase> {};

TEST_P(ClassListLossTest, ThePullEndsWithTheStoredForumsAndTheNextPullIsAnswered) {
    auto list = openList(listForums(2));
    // Replaces the scripted answer with a handler that takes the request and returns no packets.
    // It is set after openList, so the first two forums are already stored and only the pull goes
    // unanswered.
    server->onCommand(0x4101, [](const testsupport::FakeMessageServer::Request&) {
        return std::vector<std::shared_ptr<MISMessagePacket>>{};
    });
    driver.pullToRefresh(list->table());
    // One request from the push and one from the pull.
    ASSERT_EQ(sentCount(0x4101), 2u);
    ASSERT_TRUE(list->isRefreshing());
    if (GetParam().closeConnection) {
        // A closed connection ends the refresh by itself; the test does not advance the clock for
        // it.
        server->closeConnections();
        ASSERT_TRUE(runUntil([&] { return !list->isRefreshing(); }));
    } else {
        // Stops one short of the answer timeout with the connection kept up, where the refresh
        // must still be running; the single unit passed next reaches the deadline.
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        EXPECT_TRUE(list->isRefreshing()) << "not before its time";
        ASSERT_TRUE(testsupport::passDeadlineAndReconnect(*server, 1));
    }
    driver.settle();
    EXPECT_FALSE(list->isRefreshing());
    EXPECT_TRUE(testsupport::busySigns(*window).empty());
    // The title row and the two forums from the first answer: a lost request must not empty the
    // list.
    EXPECT_EQ(list->table()->numberOfRowsInSection(0), 3);

    // Only the closed connection has to be brought back here, by letting the reconnect delay pass.
    // The server then counts two connections, the first one and the new one.
    if (GetParam().closeConnection) {
        driver.advance(MISMessageHandler::kReconnectDelay);
        ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    }
    // Answers with three forums where two are stored, so a model of size 3 can only come from the
    // new answer.
    server->answer(0x4101, 0x4102, 0, forumListBody(listForums(3)));
    driver.pullToRefresh(list->table());
    ASSERT_TRUE(runUntil([&] { return list->forumModel()->forumArray.size() == 3; }));
    driver.settle();
    EXPECT_FALSE(list->isRefreshing());
    EXPECT_EQ(list->table()->numberOfRowsInSection(0), 4);
}

INSTANTIATE_TEST_SUITE_P(Losses, ClassListLossTest,
                         ::testing::Values(ListLossCase{"ConnectionClosed", true},
                                           ListLossCase{"NoAnswerOnALiveConnection", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISClassViewControllerTest, WithoutNetworkTheStoredForumsShow) {
    storeForums({{kListFirst, "一年级一班"}, {kListSecond, "二年级二班"}});
    // Switched off before the push, because appearing is what sends the request. openList would
    // not do here: it waits for a request that must not be sent.
    setReachable(false);
    auto list = MISClassViewController::create();
    nav->pushViewController(list, false);
    driver.settle();
    EXPECT_EQ(list->table()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(sentCount(0x4101), 0u);
}

TEST_F(MISClassViewControllerTest, BackFromAFeedItsDotIsGone) {
    topicNotices(kClassForum, 2);
    auto list = openList({{kClassForum, "三年级二班"}});
    ASSERT_FALSE(row(*list, 0)->notifyRedView()->isHidden());
    // The feed's own exchange is scripted before the tap, since opening the feed starts it.
    server->answer(0x4103, 0x4104, 0, browseBody(1, {change(999999, 2)}));
    driver.tapRow(list->table(), NSIndexPath::indexPathForRow(0, 0));
    auto feed = std::dynamic_pointer_cast<MISTopicListViewController>(nav->topViewController());
    ASSERT_TRUE(feed);
    // The feed must finish its work before it is left; the dot is checked only after that
    // exchange.
    ASSERT_TRUE(runUntil([&] { return !feed->topicModel()->isOperating(); }));
    nav->popViewControllerAnimated(false);
    driver.settle();
    // Each turn fetches the row again, because a reload puts a new cell in its place and one kept
    // from earlier would go on showing the old state.
    EXPECT_TRUE(runUntil([&] {
        driver.settle();
        auto cell = row(*list, 0);
        return cell && cell->notifyRedView()->isHidden();
    }));
}

TEST_F(MISClassViewControllerTest, TheSignedInUsersAvatarAndTopicCountReloadTheRows) {
    auto list = openList(listForums(1));
    // Holding the old cell keeps it alive, so a new cell cannot take over its address and
    // comparing pointers proves the reload.
    auto before = row(*list, 0);
    // Assigning the field is enough to reload the rows; nothing is called on the list and no time
    // passes. The topic count below works the same way.
    setting->avatarURL = std::string("http://127.0.0.1/media/new-face.jpg");
    EXPECT_NE(row(*list, 0), before);
    before = row(*list, 0);
    setting->topicCount = 7;
    EXPECT_NE(row(*list, 0), before);
    before = row(*list, 0);
    // A stored comment notice reloads the rows of an open list too, and the new cell shows the
    // badge at once.
    commentNotices(kListFirst, 1);
    EXPECT_NE(row(*list, 0), before);
    EXPECT_FALSE(row(*list, 0)->badgeView()->isHidden());
}

// ---- The way in --------------------------------------------------------------------------------

TEST_F(MISClassViewControllerTest, TheFeaturedPagesWayInOpensTheList) {
    // Scripted although the list is opened by the featured page, because the list asks on
    // appearing however it was reached.
    server->answer(0x4101, 0x4102, 0, forumListBody(listForums(1)));
    auto featured = MISChoiceViewController::create();
    nav->setViewControllers({featured}, false);
    driver.settle();
    featured->goClassCircle();
    driver.settle();
    auto list = std::dynamic_pointer_cast<MISClassViewController>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->hidesBottomBarWhenPushed());
    const auto events = platform::sdk::Analytics::events();
    // Searches all recorded events rather than the last one, so other events around this one do
    // not matter.
    EXPECT_NE(std::find(events.begin(), events.end(), "event_selected_forum_list"), events.end());
}
