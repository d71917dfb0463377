// The received list of one kind over the real session, store and list model against the
// fake message server: opening from the store without a request, refresh and load more
// and how they leave load-more, failed replies, pushes, the swipe delete and the detail
// a row opens; and the rows' icons, times and margins.
#include "Protocol/SessionTestSupport.h"
#include "support/WaitProbe.h"

#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Notices/MISNHEModel.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Notices/MISReceivedNotificationMessageListController.h"
#include "Notices/MISReceivedNotificationRecordCell.h"
#include "Notices/MISSendNotificationDetailViewController.h"
#include "Protocol/MISByteField.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/MISViewController.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIRefreshControl.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableView.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace platform::ui;
using sessiontest::bytesOf;

namespace receivedlisttest {

using Page = MISReceivedNotificationMessageListController;
using Cell = MISReceivedNotificationRecordCell;

// One id runs through everything here: the identity the page works for, the receiver of the stored
// rows and of the items on the wire, and the first field of each request the tests read. They have
// to agree, or the page would be looking at someone else's notices.
constexpr int64_t kZuqId = 900001;

// One description serves both ways a notice can reach the page, by store() into the database and
// by appendItem() onto the wire, so a stored row and a received one can be compared. The defaults
// make a plain homework item; a test sets only the fields it is about.
struct Item {
    int64_t id = 0;
    int32_t kind = 2;
    int32_t subject = 0;
    int32_t contentType = 1;
    std::string sender = "李明";
    std::string content = "完成练习册";
    std::string createtime = "2016-03-05 08:09:10";
};

// A time on 2016-03-05 that grows with the id: the store lists the newest time first.
std::string timeOfId(int64_t id) {
    // Nineteen characters and the closing zero need 20 bytes, so 32 leave room.
    char text[32];
    // The id is read as seconds of the day: 1012 is 16 minutes and 52 seconds, so it gives
    // 00:16:52. The times rise with the ids and do not repeat below 86400, where the hour wraps to
    // zero.
    std::snprintf(text, sizeof text, "2016-03-05 %02d:%02d:%02d", static_cast<int>(id / 3600 % 24),
                  static_cast<int>(id / 60 % 60), static_cast<int>(id % 60));
    return text;
}

// Items of one kind with ids from `newest` down, newest first.
std::vector<Item> items(int32_t kind, int64_t newest, int n) {
    std::vector<Item> out;
    for (int i = 0; i < n; ++i) {
        Item item;
        // The ids go down by one: a newest id of 1012 and 12 items give 1012 to 1001. The text and
        // the time are both made from the id, so a row's text tells which item it is.
        item.id = newest - i;
        item.kind = kind;
        item.content = "第" + std::to_string(item.id) + "条";
        item.createtime = timeOfId(item.id);
        out.push_back(item);
    }
    return out;
}

// The packet carries no field names, so the order and width of these calls are the format, and
// changing one shifts everything after it. The content is written by MISByteField and the other
// texts as plain UTF-8 strings. The same layout is used inside a list reply and alone as the body
// of a push.
void appendItem(MISMessagePacket& p, const Item& item) {
    p.appendLong(item.id);
    p.appendInt(item.kind);
    p.appendInt(item.subject);
    p.appendUTF8String(item.sender);
    p.appendUTF8String("王芳");
    p.appendUTF8String(item.createtime);
    p.appendInt(item.contentType);
    MISByteField::appendText(p, item.content);
    p.appendInt(0);
    p.appendLong(kZuqId);
}

// A list reply 0x6106.
std::vector<uint8_t> listReply(int8_t mode, int32_t kind, const std::vector<Item>& list) {
    return bytesOf([&](MISMessagePacket& p) {
        p.appendByte(mode);
        // The count goes in a signed byte, so a list built here can have at most 127 items. It is
        // followed by the items, and then the count comes once more as an int, before the kind.
        p.appendByte(static_cast<int8_t>(list.size()));
        for (const auto& item : list) appendItem(p, item);
        p.appendInt(static_cast<int32_t>(list.size()));
        p.appendInt(kind);
    });
}

// A test signs in with online() or offline(), fills the database with store(), opens the page and
// then works it by gestures. Requests reach the fake server, reply() sends back what listReply()
// or appendItem() builds, and the helpers read the result from the page, its table and its
// overlays. Signing in comes before open(), and store() before it too if the rows are to be there
// from the start.
class ReceivedNoticesListTest : public sessiontest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // A small phone: ten rows are more than the list shows, so a scroll reaches the end.
        UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {320, 480}});
        // The window was made before the screen was shrunk, so it has to be fitted to the new
        // bounds by hand.
        window->setFrame(UIScreen::mainScreen()->bounds());
        root = MISViewController::create();
        root->setTitle("互动");
        nav = UINavigationController::initWithRootViewController(root);
        show(nav);
    }

    void identity() {
        // The whole identity model is replaced, not edited. Both callers sign in first, so this
        // model is the one left in the settings when the page opens.
        auto model = MISMutiIdentifyModel::create();
        model->zuq_userId = MISMutiIdentifyModel::textValue(std::to_string(kZuqId));
        setting->mutiIdentifyModel = model;
    }
    // Here the session is connected to the fake server, so a pull or a scroll to the end becomes a
    // request that the test has to answer.
    void online() {
        connectedTeacher();
        identity();
    }
    // Signed in but without a connection: a refresh or load more is answered from the database and
    // the server sees no list request.
    void offline() {
        signedInTeacher();
        identity();
    }

    // The rows go straight into the database and tell an open page nothing: they show when a page
    // is opened afterwards, or at its next refresh.
    void store(const std::vector<Item>& list) {
        std::vector<std::shared_ptr<MISNoticeMessage>> messages;
        for (const auto& item : list) {
            auto m = MISNoticeMessage::create();
            m->receiveMessageID = item.id;
            m->type = item.kind;
            m->homeworkType = item.subject;
            m->contentType = item.contentType;
            m->senderName = item.sender;
            m->content = item.content;
            m->createtime = item.createtime;
            // The receiver on each message is the same id as the one passed to the insert below.
            m->receiverid = kZuqId;
            messages.push_back(m);
        }
        MISSQLiteHandler::handler()->insertReceivedMasterMessageWithMessages(messages, kZuqId);
    }

    std::shared_ptr<Page> open(int64_t kind) {
        page = Page::initWithType(kind);
        page->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(page, false);
        driver.settle();
        return page;
    }

    // The rows' texts, as many as the table has rows; the first row as drawn.
    std::vector<std::string> shownTexts() {
        std::vector<std::string> out;
        for (const auto& m : page->receivedNoticeMessages()) out.push_back(m->content);
        // The page's list and the table are compared on each call, so a list that changed without
        // a reload fails in whichever test uses this helper.
        EXPECT_EQ(rowCount(), out.size());
        // The first row has no cell once the table is scrolled away from it, for example after a
        // load more, so the comparison is made only while the cell exists.
        if (!out.empty() && row(0)) {
            EXPECT_EQ(row(0)->contentLabel()->text(), out.front());
        }
        return out;
    }
    size_t rowCount() { return static_cast<size_t>(page->table()->numberOfRowsInSection(0)); }
    std::shared_ptr<Cell> row(int64_t r) {
        // A row outside the visible part has no cell, and the result is then null.
        return std::dynamic_pointer_cast<Cell>(page->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
    }

    // The overlays on the page's view that are not going away, and every one of them.
    bool waiting() {
        // An overlay that is fading out is still a subview for a while, so the hiding flag is
        // checked as well as the text: a wait that has ended must not count.
        for (const auto& v : page->view()->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(v))
                if (!overlay->isHiding() && overlay->labelText() == "加载中...") return true;
        return false;
    }
    bool shows(const std::string& text) {
        // Unlike waiting(), this also counts an overlay that is already on its way out, so a short
        // message is found even while it fades.
        for (const auto& v : page->view()->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(v))
                if (overlay->labelText() == text) return true;
        return false;
    }
    // The footer is compared with the page's own load view, not with null: when loading more has
    // ended, the table still has a footer, only another one.
    bool footerShown() { return page->table()->tableFooterView() == page->loadFooterView(); }
    // The page's flag and the refresh control can differ, so either one counts as spinning and a
    // finished refresh must have cleared both.
    bool spinning() { return page->isRefreshing() || page->refreshView()->isRefreshing(); }

    // The 0x6105 requests: mode, boundary id, count, kind.
    struct ListRequest {
        int8_t mode;
        int64_t msgId;
        int8_t count;
        int32_t kind;
        // EXPECT_EQ compares whole requests with this, which lets a test state all four fields at
        // once.
        bool operator==(const ListRequest&) const = default;
    };
    std::vector<ListRequest> listRequests() {
        std::vector<ListRequest> out;
        for (const auto& r : server->requests()) {
            if (r.commandCode != 0x6105) continue;
            // The body is read front to back and each read moves on, so the reads must follow the
            // order the request was written in, starting with the user's id.
            auto body = r.body();
            EXPECT_EQ(body->readLong(), kZuqId);
            ListRequest l{};
            l.mode = body->readByte();
            l.msgId = body->readLong();
            l.count = body->readByte();
            l.kind = body->readInt();
            out.push_back(l);
        }
        return out;
    }

    // A pull, then the server's page.
    void refreshWith(int32_t kind, const std::vector<Item>& list) {
        // The count is taken before the pull and the wait is for more than that, so the helper
        // works for the first request and for later ones. If none comes, the ASSERT leaves only
        // this helper, no reply is sent, and the test's own checks fail.
        const size_t asked = server->requestCount(0x6105);
        driver.pullToRefresh(page->table());
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6105) > asked; }));
        // Mode 1 marks the reply as a refresh; the load more below answers with mode 2.
        reply(0x6106, 0, listReply(1, kind, list));
    }
    void loadMoreWith(int32_t kind, const std::vector<Item>& list) {
        const size_t asked = server->requestCount(0x6105);
        // The load is started by arriving at the end of the table. A test whose table is already
        // there scrolls back to the top first.
        driver.scrollToEnd(page->table());
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6105) > asked; }));
        reply(0x6106, 0, listReply(2, kind, list));
    }

    std::shared_ptr<MISViewController> root;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<Page> page;
};

// ---- Opening ------------------------------------------------------------------------------------------------------

TEST_F(ReceivedNoticesListTest, EachKindHasItsTitleAndAnotherNone) {
    // A number that is no known kind still gives a page with its type and model set up, only with
    // an empty title.
    const std::pair<int64_t, std::string> titles[] = {{1, "通知"}, {2, "作业"}, {4, "评价记录"}, {9, ""}};
    for (const auto& [kind, title] : titles) {
        auto p = Page::initWithType(kind);
        EXPECT_EQ(p->title(), title) << kind;
        EXPECT_EQ(p->modelType(), kind);
        EXPECT_EQ(p->model()->modelType, kind);
        EXPECT_EQ(p->model()->messageType, MISNHEModel::kMessageTypeReceived);
    }
}

TEST_F(ReceivedNoticesListTest, OpeningShowsTheTenNewestStoredItemsOfTheKindAndAsksNothing) {
    online();
    store(items(2, 1012, 12));
    // This notice has the later time, 00:33:21 against 00:16:52 for item 1012. If kinds were mixed
    // it would be the first row.
    store(items(1, 2001, 1));
    open(2);
    // Pending input and output is let through before counting, so a request sent on opening would
    // have arrived by now.
    settleIO();
    EXPECT_EQ(server->requestCount(0x6105), 0u);
    ASSERT_EQ(rowCount(), 10u);
    EXPECT_EQ(shownTexts().front(), "第1012条");
    // Of the twelve stored items, 1012 to 1001, the ten newest are shown, so the last row is 1003.
    EXPECT_EQ(shownTexts().back(), "第1003条");
    EXPECT_FALSE(waiting());
    // The model is seeded with them: a load more asks below the oldest shown.
    EXPECT_EQ(page->model()->maxMsgId, 1012);
    EXPECT_EQ(page->model()->minMsgId, 1003);
}

// The load footer spins only where scrolling on can bring more: with fewer than ten
// stored rows nothing lies beyond them until a pull asks, so no footer spins for nothing.
TEST_F(ReceivedNoticesListTest, OpeningShowsTheLoadFooterOnlyWithAFullPageOfStoredRows) {
    online();
    store(items(2, 1012, 3));
    open(2);
    settleIO();
    EXPECT_FALSE(footerShown());
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_EQ(server->requestCount(0x6105), 0u);

    // Ten rows are exactly a full page, which is enough for the footer although nothing older is
    // stored: whether there is more is found out only by asking.
    store(items(1, 2020, 10));
    open(1);
    settleIO();
    EXPECT_TRUE(footerShown());
    EXPECT_TRUE(page->canLoadMore());
}

// ---- Refresh and load more ----------------------------------------------------------------------------------------

struct RefreshCase {
    const char* name;
    // The number of items in the server's reply, and also the number of rows expected, because the
    // list starts empty.
    int itemsAfter;
    bool loadMoreOn;
    bool emptyText;
};
void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.name; }

class ReceivedListRefreshTest : public ReceivedNoticesListTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(ReceivedListRefreshTest, LoadMoreStaysOnlyWithTenItemsAndAnEmptyListSaysSo) {
    const auto& c = GetParam();
    online();
    // Nothing is stored, so each row seen later comes from the reply.
    open(2);
    driver.pullToRefresh(page->table());
    // The wait shows from the pull itself, before the request has reached the server.
    EXPECT_TRUE(waiting());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6105) == 1; }));
    // The request is for a refresh, mode 1, with the boundary id 0 as the list is empty, for ten
    // items of kind 2.
    EXPECT_EQ(listRequests(), (std::vector<ListRequest>{{1, 0, 10, 2}}));
    reply(0x6106, 0, listReply(1, 2, items(2, 500, c.itemsAfter)));
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(spinning());
    EXPECT_EQ(rowCount(), static_cast<size_t>(c.itemsAfter));
    EXPECT_EQ(page->canLoadMore(), c.loadMoreOn);
    EXPECT_EQ(footerShown(), c.loadMoreOn);
    EXPECT_EQ(shows("没有数据"), c.emptyText);
}

// Ten and nine lie on either side of the full page: ten items may have more behind them, nine are
// the end. With none the page also says that there is no data.
INSTANTIATE_TEST_SUITE_P(Pages, ReceivedListRefreshTest,
                         ::testing::Values(RefreshCase{"ten", 10, true, false}, RefreshCase{"nine", 9, false, false},
                                           RefreshCase{"none", 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceivedNoticesListTest, ARefreshThatBringsNothingNewKeepsTheTenStoredRowsAndLoadMore) {
    online();
    store(items(2, 1012, 12));
    open(2);
    ASSERT_EQ(rowCount(), 10u);
    // The empty reply is neither the end of the list nor an empty list: a full page of stored rows
    // is still shown, so older items can still be asked for.
    refreshWith(2, {});
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(spinning());
    EXPECT_EQ(rowCount(), 10u);
    EXPECT_EQ(shownTexts().front(), "第1012条");
    EXPECT_TRUE(page->canLoadMore());
    EXPECT_TRUE(footerShown());
    EXPECT_FALSE(shows("没有数据"));
}

TEST_F(ReceivedNoticesListTest, ALoadMorePageOfTenKeepsLoadMoreAndAShorterOneEndsIt) {
    online();
    store(items(2, 1020, 10));
    open(2);
    loadMoreWith(2, items(2, 1010, 10));
    // The boundary is the oldest id shown: items 1020 to 1011 are on screen, so the request names
    // 1011 and the reply goes on from 1010.
    EXPECT_EQ(listRequests().back(), (ListRequest{2, 1011, 10, 2}));
    EXPECT_EQ(rowCount(), 20u);
    EXPECT_TRUE(page->canLoadMore());
    EXPECT_TRUE(footerShown());
    EXPECT_FALSE(page->isLoadingMore());

    loadMoreWith(2, items(2, 1000, 9));
    // After the second page the oldest id is 1001, so the boundary has moved on with the rows.
    EXPECT_EQ(listRequests().back(), (ListRequest{2, 1001, 10, 2}));
    // 10 + 10 + 9 = 29 rows. The last page ran from 1000 down to 992, one short of a full page,
    // and that ends loading more.
    ASSERT_EQ(rowCount(), 29u);
    EXPECT_EQ(shownTexts().back(), "第992条");
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_FALSE(footerShown());
    EXPECT_NE(page->table()->tableFooterView(), nullptr); // no lines below the last row
    EXPECT_FALSE(page->isLoadingMore());
}

TEST_F(ReceivedNoticesListTest, AFailedRefreshEndsTheWaitAndTheSpinnerAndKeepsTheRows) {
    online();
    store(items(2, 1003, 3));
    open(2);
    driver.pullToRefresh(page->table());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6105) == 1; }));
    EXPECT_TRUE(waiting());
    // The second argument is the result code: 1 here, with an error text as the body, where
    // successful replies have 0.
    reply(0x6106, 1, sessiontest::errorText("服务器繁忙"));
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(spinning());
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"第1003条", "第1002条", "第1001条"}));
    // The model must be free again, because a pull on a busy model ends without asking the server.
    EXPECT_FALSE(page->model()->isOperating());

    // The next pull asks again.
    refreshWith(2, items(2, 1004, 4));
    // The reply holds 1004 to 1001, and three of these were already there. Items are matched by
    // id, so the list grows by one and not by four.
    EXPECT_EQ(rowCount(), 4u);
}

TEST_F(ReceivedNoticesListTest, AFailedLoadMoreEndsItsLoadingSoTheNextScrollAsksAgain) {
    online();
    store(items(2, 1020, 10));
    open(2);
    driver.scrollToEnd(page->table());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6105) == 1; }));
    EXPECT_TRUE(page->isLoadingMore());
    reply(0x6106, 1, sessiontest::errorText("服务器繁忙"));
    EXPECT_FALSE(page->isLoadingMore());
    EXPECT_EQ(rowCount(), 10u);
    // Going back to the top first makes the next scroll a new arrival at the end, which is what
    // starts a load.
    driver.scroll(page->table(), CGPoint{0, 0});
    loadMoreWith(2, items(2, 1010, 3));
    // The three items of the second try are added to the ten rows that the failure left in place.
    EXPECT_EQ(rowCount(), 13u);
}

TEST_F(ReceivedNoticesListTest, APullWhoseReplyIsLostWithTheConnectionEndsAndTheNextPullAsksAgain) {
    online();
    store(items(2, 1003, 3));
    open(2);
    driver.pullToRefresh(page->table());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6105) == 1; }));
    ASSERT_TRUE(waiting());

    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return !waiting(); }));
    // The overlay is gone by now; settling lets the refresh control finish as well before it is
    // checked.
    driver.settle();
    EXPECT_FALSE(spinning());
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"第1003条", "第1002条", "第1001条"}));

    // Once the session is back, a pull asks the server again and shows its answer.
    driver.advance(MISMessageHandler::kReconnectDelay);
    // The first connection and the new one make two. An accepted connection is not yet a usable
    // session, so the session's own state is waited for too.
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    refreshWith(2, items(2, 1005, 5));
    // One request from the lost pull and one from the new pull: the lost one was not sent again on
    // reconnecting.
    EXPECT_EQ(listRequests().size(), 2u);
    // The reply's 1005 to 1001 include the three rows already shown, so five remain.
    EXPECT_EQ(rowCount(), 5u);
    EXPECT_FALSE(waiting());
}

// A load-more the connection loses, or a live connection never answers: the load ends,
// the rows stay, and the next scroll to the end asks again.
enum class LoadMoreLoss { ConnectionClosed, NoAnswerOnALiveConnection };

class ReceivedLoadMoreLossTest : public ReceivedNoticesListTest, public ::testing::WithParamInterface<LoadMoreLoss> {};

TEST_P(ReceivedLoadMoreLossTest, TheLoadMoreEndsAndTheNextScrollAsksAgain) {
    online();
    store(items(2, 1020, 10));
    open(2);
    driver.scrollToEnd(page->table());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6105) == 1; }));
    ASSERT_TRUE(page->isLoadingMore());

    if (GetParam() == LoadMoreLoss::ConnectionClosed) {
        server->closeConnections();
        // Each try settles the page before reading its flag, so work that the lost connection has
        // queued is run first.
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return !page->isLoadingMore();
        }));
        driver.advance(MISMessageHandler::kReconnectDelay);
        ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    } else {
        // Time passes up to one second before the limit with the connection kept alive, so what
        // ends the load later is the missing answer and not a dead link.
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        driver.settle();
        EXPECT_TRUE(page->isLoadingMore()) << "not before its time";
        // The last second passes the deadline; the session then drops the connection and comes
        // back, so the next scroll has something to ask.
        ASSERT_TRUE(testsupport::passDeadlineAndReconnect(*server, 1));
        driver.settle();
    }
    EXPECT_FALSE(page->isLoadingMore());
    // Both flags have to clear: the page's own lets the next scroll start a load, and the model's
    // lets that load go out.
    EXPECT_FALSE(page->model()->isOperating());
    EXPECT_EQ(rowCount(), 10u);

    driver.scroll(page->table(), CGPoint{0, 0});
    loadMoreWith(2, items(2, 1010, 3));
    // The lost request and the new one; neither way of losing it leads to a repeat on its own.
    EXPECT_EQ(server->requestCount(0x6105), 2u);
    EXPECT_EQ(rowCount(), 13u);
}

INSTANTIATE_TEST_SUITE_P(Losses, ReceivedLoadMoreLossTest,
                         ::testing::Values(LoadMoreLoss::ConnectionClosed, LoadMoreLoss::NoAnswerOnALiveConnection),
                         [](const auto& info) {
                             // The enum has no printable name, so the test names are spelled out
                             // here.
                             return std::string(info.param == LoadMoreLoss::ConnectionClosed
                                                    ? "ConnectionClosed"
                                                    : "NoAnswerOnALiveConnection");
                         });

TEST_F(ReceivedNoticesListTest, APullWhileTheModelIsBusyEndsAtOnce) {
    offline();
    // Twenty stored items, 1030 to 1011, fill two pages: ten are shown on opening and ten are left
    // for the load more.
    store(items(2, 1030, 20));
    open(2);
    // Offline, a load more answers from the store after half a second; the model is busy.
    driver.scrollToEnd(page->table());
    ASSERT_TRUE(page->model()->isOperating());
    driver.pullToRefresh(page->table());
    // The pull is turned away without a wait, and its spinner must stop at once since no answer
    // will come to stop it.
    EXPECT_FALSE(spinning());
    EXPECT_FALSE(waiting());
    driver.advance(MISNHEModel::kLoadMoreDelay);
    // The load that was under way is not disturbed by the refused pull and brings the other ten
    // rows when its delay is over. They made a full page, so load more stays on.
    EXPECT_EQ(rowCount(), 20u);
    EXPECT_TRUE(page->canLoadMore());
}

TEST_F(ReceivedNoticesListTest, OfflineARefreshShowsTheNewestStoredPage) {
    offline();
    store(items(4, 3005, 5));
    open(4);
    // These two are newer than the five on screen and reach the page only with the pull.
    store(items(4, 3007, 2));
    driver.pullToRefresh(page->table());
    // No waiting is needed: offline, the refresh has its answer from the database by the time the
    // gesture returns.
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(spinning());
    EXPECT_EQ(rowCount(), 7u);
    EXPECT_EQ(shownTexts().front(), "第3007条");
    // 5 + 2 = 7 rows, less than a full page, so there is nothing to load more of.
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_EQ(server->requestCount(0x6105), 0u);
}

// ---- Pushes -----------------------------------------------------------------------------------------------------------

TEST_F(ReceivedNoticesListTest, APushedItemOfThePageKindShowsAtOnceAndAnotherKindNot) {
    online();
    store(items(2, 1002, 2));
    open(2);
    Item homework;
    homework.id = 1100;
    homework.kind = 2;
    homework.content = "新作业";
    // The list is ordered by time, so the time has to be moved along with the id: 1100 gives
    // 00:18:20, later than both stored rows.
    homework.createtime = timeOfId(homework.id);
    // A push is a single item without the mode, counts and kind that surround a list reply.
    reply(0x6107, 0, bytesOf([&](MISMessagePacket& p) { appendItem(p, homework); }));
    EXPECT_EQ(rowCount(), 3u);
    EXPECT_EQ(shownTexts().front(), "新作业");

    Item notice = homework;
    notice.id = 1200;
    // The second push has a later time, 00:20:00, and would stand at the top if the page took in
    // other kinds.
    notice.kind = 1;
    notice.content = "新通知";
    notice.createtime = timeOfId(notice.id);
    reply(0x6107, 0, bytesOf([&](MISMessagePacket& p) { appendItem(p, notice); }));
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"新作业", "第1002条", "第1001条"}));
}

// ---- Rows --------------------------------------------------------------------------------------------------------------

TEST_F(ReceivedNoticesListTest, ATappedRowOpensItsDetailInTheReceivedMode) {
    offline();
    Item item;
    // The id, subject and content type all differ from each other and from the defaults, so a
    // value handed to the wrong property of the detail page would show.
    item.id = 4321;
    item.kind = 2;
    item.subject = 12;
    item.contentType = 4;
    store({item});
    open(2);
    driver.tapRow(page->table(), NSIndexPath::indexPathForRow(0, 0));
    auto detail = std::dynamic_pointer_cast<MISSendNotificationDetailViewController>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->modelType(), 2);
    // Operate type 2 is the received mode. It is a separate value from the model type above, which
    // is the kind of notice and happens to be 2 as well.
    EXPECT_EQ(detail->operateType(), 2);
    EXPECT_EQ(detail->homeworkType(), 12);
    EXPECT_EQ(detail->contentType(), 4);
    EXPECT_EQ(detail->noticeId(), 4321);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    // The row is deselected when it opens its detail, so it is not left highlighted on return.
    EXPECT_FALSE(page->table()->indexPathForSelectedRow().has_value());
}

// ---- Deleting ----------------------------------------------------------------------------------------------------------

TEST_F(ReceivedNoticesListTest, CancellingTheDeleteKeepsTheRowAndSendsNothing) {
    online();
    store(items(1, 2002, 2));
    open(1);
    driver.swipeToDelete(page->table(), NSIndexPath::indexPathForRow(1, 0));
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "是否删除选定的消息？");
    // The id is noted when the row is swiped, before the question is answered. Row 1 of 2002 and
    // 2001 is 2001.
    EXPECT_EQ(page->deleteMessageIds(), (std::vector<int64_t>{2001}));
    driver.pickButton("取消");
    // A request sent in spite of the cancel would have reached the server after this, so the count
    // of zero means something.
    settleIO();
    EXPECT_EQ(server->requestCount(0x6113), 0u);
    EXPECT_EQ(rowCount(), 2u);
    // Cancelling also closes the swiped row, so its delete button does not stay open.
    EXPECT_FALSE(page->table()->swipedRowInternal().has_value());
}

TEST_F(ReceivedNoticesListTest, ACancelledSwipesIdNeverReachesTheNextDelete) {
    online();
    store(items(1, 2003, 3));
    open(1);
    driver.swipeToDelete(page->table(), NSIndexPath::indexPathForRow(2, 0));
    driver.pickButton("取消");
    driver.swipeToDelete(page->table(), NSIndexPath::indexPathForRow(0, 0));
    // The first swipe was on item 2001 and was cancelled. Had its id been kept, the list would now
    // hold both, and confirming would delete a row the user had decided to keep.
    EXPECT_EQ(page->deleteMessageIds(), (std::vector<int64_t>{2003}));
    driver.pickButton("确认");
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6113) == 1; }));
    std::shared_ptr<MISMessagePacket> body;
    for (const auto& r : server->requests())
        if (r.commandCode == 0x6113) body = r.body();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->readLong(), kZuqId);
    // The body has two counted lists after the user's id: first the sent ids, here none, then the
    // received ids, here one.
    EXPECT_EQ(body->readInt(), 0);
    EXPECT_EQ(body->readInt(), 1);
    EXPECT_EQ(body->readLong(), 2003);
    // Nothing may follow the one id; leftover bytes would mean that more was asked to be deleted
    // than was confirmed.
    EXPECT_EQ(body->remaining(), 0u);
}

TEST_F(ReceivedNoticesListTest, ConfirmingSendsOneReceivedIdAndTheRowGoesWithTheReply) {
    online();
    store(items(1, 2002, 2));
    open(1);
    driver.swipeToDelete(page->table(), NSIndexPath::indexPathForRow(0, 0));
    driver.pickButton("确认");
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6113) == 1; }));
    std::shared_ptr<MISMessagePacket> body;
    for (const auto& r : server->requests())
        if (r.commandCode == 0x6113) body = r.body();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->readLong(), kZuqId);
    EXPECT_EQ(body->readInt(), 0); // no sent ids
    EXPECT_EQ(body->readInt(), 1);
    EXPECT_EQ(body->readLong(), 2002);
    EXPECT_EQ(body->remaining(), 0u);
    // The row is still there while the server has not answered. It goes only with the reply, so a
    // failed delete would not have to bring it back.
    EXPECT_EQ(rowCount(), 2u);

    // The reply follows the request's layout, with a count of 0 for the sent ids and of 1 for the
    // received ones, then the id and a closing byte of 0.
    reply(0x6114, 0, bytesOf([](MISMessagePacket& p) {
              p.appendInt(0);
              p.appendInt(1);
              p.appendLong(2002);
              p.appendByte(0);
          }));
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"第2001条"}));
}

// ---- The row -------------------------------------------------------------------------------------------------------

struct IconCase {
    const char* name;
    int32_t kind;
    // The subject decides the icon only for homework, kind 2. The other kinds are given subjects
    // as well, -1 and 3, to show that these do not matter.
    int32_t subject;
    const char* image;
};
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

// A cell on its own needs neither session nor database, so the row tests use the plain UI fixture.
class ReceivedRowIconTest : public testsupport::UIFixture, public ::testing::WithParamInterface<IconCase> {};

TEST_P(ReceivedRowIconTest, TheIconFollowsTheKindAndTheSubject) {
    const auto& c = GetParam();
    auto cell = Cell::initWithStyle(UITableViewCellStyle::Default, Page::kCellIdentifier);
    auto message = MISNoticeMessage::create();
    message->type = c.kind;
    message->homeworkType = c.subject;
    cell->updateCellWithReceivedNoticeMessage(message);
    ASSERT_NE(cell->iconImageView()->image(), nullptr);
    EXPECT_EQ(cell->iconImageView()->image()->name(), c.image);

    // A kind it does not know leaves the icon as it was.
    message->type = 3;
    // The same cell is filled a second time, as happens when a table reuses it, and keeps the
    // picture from the first filling.
    cell->updateCellWithReceivedNoticeMessage(message);
    EXPECT_EQ(cell->iconImageView()->image()->name(), c.image);
}

// For homework the subject's number is put after "MISSubject_0" without padding: 12 gives
// "MISSubject_012" and 0 gives "MISSubject_00".
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReceivedRowIconTest,
    ::testing::Values(IconCase{"notice", 1, -1, "MISNotification.bundle/MISNoticeIconTeacher"},
                      IconCase{"evaluation", 4, 3, "MISNotification.bundle/MISEvaluateIconParent"},
                      IconCase{"physics", 2, 12, "MISSubjectIcon.bundle/MISSubject_012"},
                      IconCase{"other_subject", 2, 0, "MISSubjectIcon.bundle/MISSubject_00"}),
    [](const auto& info) { return std::string(info.param.name); });

class ReceivedRowTest : public testsupport::UIFixture {};

TEST_F(ReceivedRowTest, ALongSenderNameShowsItsStart) {
    // A name of 64 KB, as the server may send one: the row lays out its start.
    std::string name = "A";
    for (size_t i = 0; i < (64u << 10) / 3; ++i) name += "张";
    auto cell = Cell::initWithStyle(UITableViewCellStyle::Default, Page::kCellIdentifier);
    auto message = MISNoticeMessage::create();
    message->type = 1;
    message->senderName = name;
    cell->updateCellWithReceivedNoticeMessage(message);
    // The sender's name is cut by the same helper and line limit as the names on the receipts
    // page.
    EXPECT_EQ(cell->senderNameLabel()->text(), Utils::shownText(name, Utils::kShownLineLength));
}

TEST_F(ReceivedRowTest, TheTimeLosesItsYearAndAnUnreadableOneShowsNothing) {
    auto cell = Cell::initWithStyle(UITableViewCellStyle::Default, Page::kCellIdentifier);
    auto message = MISNoticeMessage::create();
    message->type = 1;
    message->senderName = "教务处";
    message->content = "明天放假";
    // Only the leading "2016-" is dropped from a readable time. An empty text and one that is no
    // date both give an empty label, so the raw text is not shown.
    const std::pair<std::string, std::string> times[] = {
        {"2016-03-05 08:09:10", "03-05 08:09:10"}, {"", ""}, {"昨天", ""}};
    // One cell goes through all three times, the readable one first, so the later two also show
    // that the earlier time is cleared and not left standing.
    for (const auto& [given, shown] : times) {
        message->createtime = given;
        cell->updateCellWithReceivedNoticeMessage(message);
        EXPECT_EQ(cell->timeLabel()->text(), shown) << given;
    }
    EXPECT_EQ(cell->senderNameLabel()->text(), "教务处");
    EXPECT_EQ(cell->contentLabel()->text(), "明天放假");
    EXPECT_EQ(Cell::heightForCell(), 60);
    EXPECT_EQ(cell->lineView()->backgroundColor(), UIColor::rgb(236, 237, 241));
    // The line ends at 60, the row's height, so it lies along the bottom edge.
    EXPECT_EQ(cell->lineView()->frame().maxY(), 60);
}

TEST_F(ReceivedRowTest, SmallScreensHaveNarrowerMargins) {
    // The first two screens have the same width and differ only in height, so it is the height of
    // 480 that brings the narrow margin of 8.
    const std::pair<CGSize, double> screens[] = {{{320, 480}, 8}, {{320, 568}, 16}, {{375, 667}, 16}};
    for (const auto& [size, margin] : screens) {
        // The bounds are set before the cell is made, because the margins are read off a newly
        // made cell that has not been filled.
        UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, size});
        auto cell = Cell::initWithStyle(UITableViewCellStyle::Default, Page::kCellIdentifier);
        EXPECT_EQ(cell->iconImageView()->frame().minX(), margin) << size.height;
        EXPECT_EQ(cell->iconImageView()->frame().midY(), 30) << size.height;
        // The time label keeps its width of 100 and moves with the margin: on the smallest screen
        // it runs from 212 to 320 - 8 = 312.
        EXPECT_EQ(cell->timeLabel()->frame().maxX(), size.width - margin) << size.height;
        EXPECT_EQ(cell->timeLabel()->frame().width(), 100);
    }
}

} // namespace receivedlisttest
