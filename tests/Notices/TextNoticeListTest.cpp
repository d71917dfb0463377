// The list of sent text notices: seeding, refresh and load more against the loopback
// notice query server while the session is connected and from the store while it is
// not, replies that are failures (an HTTP error, a status other than 0, a body that is
// no JSON), the row titles and the tap.
#include "Protocol/SessionTestSupport.h"
#include "support/LoopbackHttpServer.h"

#include "Core/MISConfig.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Data/Notices/MISTipsMessageReceiver.h"
#include "Messaging/MISAutoRefreshTimeLabel.h"
#include "Notices/MISNoticeMessageCell.h"
#include "Notices/MISTeacherNoticeSendedViewController.h"
#include "Shell/MISViewController.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableView.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <future>
#include <string>
#include <vector>

using namespace platform::ui;
using testsupport::LoopbackHttpServer;

namespace textnoticelisttest {

using Page = MISTeacherNoticeSendedViewController;
using Messages = std::vector<std::shared_ptr<MISTipsMessage>>;
// The path as the server sees it. Its first part must match the suffix that SetUp adds to the base
// URL, or the request counts below would stay at 0.
constexpr const char* kListPath = "/qlzuqclient/querySendedSms";

// Notices with ids from `newest` down, each to one receiver, newest first.
nlohmann::json noticesJSON(int64_t newest, int n) {
    // Starting from array() makes a page of no notices serialise as []; a default json value would
    // become null.
    auto list = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        const int64_t id = newest - i;
        // Times are in milliseconds here and in seconds in notice(), both falling by one minute
        // per row. A brace list of pairs that start with a string becomes an object and other
        // lists become arrays, so mtReceivers is an array holding one object.
        list.push_back({{"messageId", id},
                        {"authorName", "王芳"},
                        {"content", "短信" + std::to_string(id)},
                        {"messageType", 9},
                        {"time", 1457136540000 - i * 60000},
                        {"mtReceivers", {{{"receiveMobile", "13900000009"}, {"receiveRole", 2}}}}});
    }
    return list;
}
// Wraps the notices in the reply that the list accepts, the one with status 0. With n = 0 it is
// still a success, with an empty result.
std::string replyOf(int64_t newest, int n) {
    return nlohmann::json{{"status", 0}, {"message", "ok"}, {"result", noticesJSON(newest, n)}}.dump();
}

// The in-memory counterpart of one entry of noticesJSON, used for seeds and for the store.
std::shared_ptr<MISTipsMessage> notice(int64_t id, size_t receivers = 1, double time = 1457136540) {
    auto m = MISTipsMessage::create();
    m->messageId = id;
    m->authorName = "王芳";
    m->content = "短信" + std::to_string(id);
    m->time = platform::Date{time};
    for (size_t i = 0; i < receivers; ++i) {
        auto r = MISTipsMessageReceiver::create();
        // Receiver 0 has the number that the row title test stores as a contact. Later receivers
        // get numbers ending in their index, so they stay unknown there.
        r->receiveMobile = i == 0 ? "13900000009" : "1390000001" + std::to_string(i);
        r->receiveRole = 2;
        m->mtReceivers.push_back(r);
    }
    return m;
}
// Runs newest first, as the list expects: sentNotices(100, 10) holds 100 down to 91, and the last
// id is the key for the next page.
Messages sentNotices(int64_t newest, int n) {
    Messages out;
    for (int i = 0; i < n; ++i) out.push_back(notice(newest - i, 1, 1457136540 - i * 60));
    return out;
}

// The fixture runs the real list screen against a loopback server. The session decides the source:
// connected, a refresh or load-more becomes a request; otherwise it reads the store. The helpers
// pull, scrollToEnd and waitForRequests hide that difference, so a test states only what the
// server or the store holds.
class TextNoticeListTest : public sessiontest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // A small phone: ten rows are more than the list shows, so a scroll reaches the end.
        UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {320, 480}});
        // The window already exists with the old size, so it has to be given the new bounds as
        // well.
        window->setFrame(UIScreen::mainScreen()->bounds());
        // The address must be in place before a page sends its first request.
        MISConfig::setHttpServerURL(MISConfig::HttpServer::NoticeQuery, http.baseURL() + "/qlzuqclient");
        root = MISViewController::create();
        nav = UINavigationController::initWithRootViewController(root);
        show(nav);
    }

    // The page is kept in the member that the other helpers read, so they act on the page opened
    // last.
    std::shared_ptr<Page> open(const Messages& seed) {
        page = Page::initWithSendedTipsMessage(seed);
        nav->pushViewController(page, false);
        driver.settle();
        return page;
    }

    std::vector<std::string> shownTexts() {
        std::vector<std::string> out;
        for (const auto& m : page->sendedNoticeMessages()) out.push_back(m->content);
        auto table = page->table();
        // Compares the table with the model on every call, so a list that changed without
        // reloading its table fails wherever the texts are read. It has to be an EXPECT, because
        // ASSERT works only in functions returning void.
        EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int64_t>(out.size()));
        return out;
    }

    // Waits for the request count to reach n and for its reply to be handled.
    void waitForRequests(size_t n) {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's own
        // checks still run.
        ASSERT_TRUE(runUntil([&] { return http.requestCount(kListPath) >= n; }));
        driver.settle();
        // The reply reaches the main loop after the request was recorded.
        runUntil([&] { return !page->isRefreshing() && !page->isLoadingMore(); }, 5);
        driver.settle();
    }
    void pull() {
        // The count is read before the gesture, since the request may go out while the gesture is
        // still being played.
        const size_t asked = http.requestCount(kListPath);
        driver.pullToRefresh(page->table());
        // Without a connection the page reads the store and sends nothing, so waiting for a
        // request would run into the timeout and fail.
        if (session->isConnected()) waitForRequests(asked + 1);
    }
    void scrollToEnd() {
        const size_t asked = http.requestCount(kListPath);
        // Starting from the top makes the next scroll a real movement, even when an earlier call
        // left the list at its end.
        driver.scroll(page->table(), CGPoint{0, 0});
        driver.scrollToEnd(page->table());
        if (session->isConnected()) waitForRequests(asked + 1);
    }
    // Call this only after at least one request has been recorded, as back() on an empty list is
    // undefined.
    LoopbackHttpServer::Request lastRequest() { return http.requestsTo(kListPath).back(); }

    // Looks at the direct subviews of the page's view and wants the exact text. An overlay counts
    // as long as it is still a subview.
    bool shows(const std::string& text) {
        for (const auto& v : page->view()->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(v))
                if (overlay->labelText() == text) return true;
        return false;
    }

    // Members are destroyed in reverse order, so the server outlives the fixture's own references
    // to the screens.
    LoopbackHttpServer http;
    std::shared_ptr<MISViewController> root;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<Page> page;
};

// ---- Seeding -------------------------------------------------------------------------------------------------------

TEST_F(TextNoticeListTest, TheSeedIsTheListAndItsLastIdThePagingKey) {
    // Both factories share one signature, so a loop over pointers to them holds them to the same
    // results.
    for (auto make : {&Page::initWithSendedTipsMessage, &Page::initWithReceivedTipsMessage}) {
        auto p = make(sentNotices(50, 3));
        EXPECT_EQ(p->title(), "通知");
        EXPECT_EQ(p->mode(), 2);
        // The seed is 50, 49, 48, and the last id becomes the key. An empty seed has no last id
        // and gives 0.
        EXPECT_EQ(p->lastMsgId(), 48);
        EXPECT_EQ(p->sendedNoticeMessages().size(), 3u);
        EXPECT_EQ(make({})->lastMsgId(), 0);
    }
}

TEST_F(TextNoticeListTest, OpeningAsksNothing) {
    connectedTeacher();
    open(sentNotices(50, 3));
    // Pending work is finished first, so that a late request would still be counted.
    settleIO();
    EXPECT_EQ(http.requestCount(kListPath), 0u);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"短信50", "短信49", "短信48"}));
}

// ---- Refresh -------------------------------------------------------------------------------------------------------

struct RefreshPage {
    const char* name;
    int items;
    // A page is ten notices, the count that is sent. A full page means there may be more, so ten
    // turns load-more on and nine turns it off.
    bool loadMoreOn;
};
// GoogleTest finds this function by the type's namespace and uses it to print the parameter by
// name in its messages.
void PrintTo(const RefreshPage& c, std::ostream* os) { *os << c.name; }
class TextNoticeRefreshTest : public TextNoticeListTest, public ::testing::WithParamInterface<RefreshPage> {};

TEST_P(TextNoticeRefreshTest, ARefreshReplacesTheListPostsItAndSetsLoadMore) {
    const auto& c = GetParam();
    connectedTeacher();
    // The seed ids 5 and 4 lie far from the reply's 300, so a row left over from the seed would
    // show in the size and the key.
    open(sentNotices(5, 2));
    http.answer(kListPath, 200, replyOf(300, c.items));
    pull();
    const auto request = lastRequest();
    // A refresh is mode 1 with msgId 0, whatever the list holds. A load-more is mode 2 with the
    // list's last id.
    EXPECT_EQ(request.params.at("mode"), "1");
    EXPECT_EQ(request.params.at("msgId"), "0");
    EXPECT_EQ(request.params.at("count"), "10");
    EXPECT_EQ(request.params.at("appType"), "4");
    EXPECT_EQ(request.params.at("role"), "1");
    EXPECT_FALSE(page->isRefreshing());
    ASSERT_EQ(page->sendedNoticeMessages().size(), static_cast<size_t>(c.items));
    EXPECT_EQ(shownTexts().front(), "短信300");
    // The key is the oldest id received: 300 - 9 + 1 = 292 for nine notices and 291 for ten.
    EXPECT_EQ(page->lastMsgId(), 300 - c.items + 1);
    EXPECT_EQ(page->canLoadMore(), c.loadMoreOn);
    // The load footer is attached to the table just when load-more is on.
    EXPECT_EQ(page->table()->tableFooterView() == page->loadFooterView(), c.loadMoreOn);
    ASSERT_EQ(postedCount(MISRefreshSendNoticeMessageSuccessNotify), 1u);
    const auto* posted = lastPosted(MISRefreshSendNoticeMessageSuccessNotify);
    EXPECT_FALSE(posted->object.has_value());
    // any_cast throws unless the stored type is exactly this vector type, so observers of the
    // notification depend on it too.
    const auto data = std::any_cast<Messages>(posted->userInfo.at("data"));
    ASSERT_EQ(data.size(), static_cast<size_t>(c.items));
    // Compares pointers: the notification carries the very objects that the list shows, not
    // copies.
    EXPECT_EQ(data.front(), page->sendedNoticeMessages().front());
}

INSTANTIATE_TEST_SUITE_P(Pages, TextNoticeRefreshTest,
                         ::testing::Values(RefreshPage{"nine", 9, false}, RefreshPage{"ten", 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextNoticeListTest, ARefreshThatFailsShowsTheErrorAndKeepsTheList) {
    connectedTeacher();
    open(sentNotices(5, 2));
    http.answer(kListPath, 500, "oops", "text/plain");
    pull();
    EXPECT_FALSE(page->isRefreshing());
    // An HTTP error shows its own text, unlike the fixed text for a reply that arrives but is
    // refused.
    EXPECT_TRUE(shows("Request failed: internal server error (500)"));
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"短信5", "短信4"}));
    EXPECT_EQ(postedCount(MISRefreshSendNoticeMessageSuccessNotify), 0u);
}

TEST_F(TextNoticeListTest, ARefusedReplyIsAFailureThatKeepsTheListItsKeyAndLoadMore) {
    // Both bodies come with HTTP status 200, so the transfer succeeds and the page itself has to
    // reject them: one for its status, the other because it does not parse.
    const std::pair<const char*, std::string> bodies[] = {
        {"status 1", R"({"status":1,"message":"busy","result":[]})"},
        {"html", "<html><body>502 Bad Gateway</body></html>"},
    };
    connectedTeacher();
    open(sentNotices(5, 2));
    for (const auto& [name, body] : bodies) {
        SCOPED_TRACE(name);
        http.answer(kListPath, 200, body, "text/html");
        pull();
        EXPECT_FALSE(page->isRefreshing());
        EXPECT_TRUE(shows("加载失败"));
        EXPECT_EQ(shownTexts(), (std::vector<std::string>{"短信5", "短信4"}));
        EXPECT_EQ(page->lastMsgId(), 4);
        // The seed of two is shorter than a page, yet load-more starts out on. The failed refresh
        // must not turn it off.
        EXPECT_TRUE(page->canLoadMore());
        EXPECT_EQ(postedCount(MISRefreshSendNoticeMessageSuccessNotify), 0u);
        // Without this wait the toast of the first body could satisfy the check for the second.
        driver.advance(2); // the toast goes
    }
}

// ---- Load more -----------------------------------------------------------------------------------------------------

TEST_F(TextNoticeListTest, ALoadMoreAsksBelowTheLastRowAndAppends) {
    connectedTeacher();
    open(sentNotices(100, 10));
    // The reply continues exactly below the seed, which ends at 91, so the joined list runs from
    // 100 to 81.
    http.answer(kListPath, 200, replyOf(90, 10));
    scrollToEnd();
    EXPECT_EQ(lastRequest().params.at("mode"), "2");
    EXPECT_EQ(lastRequest().params.at("msgId"), "91");
    EXPECT_EQ(lastRequest().params.at("count"), "10");
    EXPECT_EQ(page->sendedNoticeMessages().size(), 20u);
    EXPECT_EQ(page->lastMsgId(), 81);
    EXPECT_TRUE(page->canLoadMore());

    // An empty page leaves the list and its key and ends load-more.
    http.answer(kListPath, 200, replyOf(80, 0));
    scrollToEnd();
    EXPECT_EQ(lastRequest().params.at("msgId"), "81");
    EXPECT_EQ(page->sendedNoticeMessages().size(), 20u);
    EXPECT_EQ(page->lastMsgId(), 81);
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_FALSE(page->isLoadingMore());
    // Loading more, with or without results, posts nothing; the notification belongs to a refresh
    // from the server.
    EXPECT_EQ(postedCount(MISRefreshSendNoticeMessageSuccessNotify), 0u);
}

// A server that answers a load-more (mode 2) with the page below 91 only once the test
// opens the gate, and a refresh at once with the newest page, 200 down to 191.
std::shared_ptr<std::promise<void>> holdOlderPages(LoopbackHttpServer& http) {
    auto gate = std::make_shared<std::promise<void>>();
    // The handler runs once per request and is copied along with what it captures, so it needs a
    // shared_future; a plain future can be neither copied nor read twice.
    std::shared_future<void> opened = gate->get_future().share();
    http.onRequest(kListPath, [opened](const LoopbackHttpServer::Request& request) {
        LoopbackHttpServer::Reply reply;
        reply.body = replyOf(200, 10);
        if (request.params.count("mode") && request.params.at("mode") == "2") {
            // The wait is bounded, so a gate left shut holds the request for ten seconds at most,
            // after which the reply goes out anyway. The tests rely on the server answering the
            // refresh while this request is still waiting.
            opened.wait_for(std::chrono::seconds(10));
            reply.body = replyOf(90, 10);
        }
        return reply;
    });
    return gate;
}

// The texts of ids 200 down to 191, the page that a refresh must leave on screen.
std::vector<std::string> newestTen() {
    std::vector<std::string> texts;
    for (int64_t id = 200; id > 190; --id) texts.push_back("短信" + std::to_string(id));
    return texts;
}

// The held page, 90 to 81, fits under the seed but not under the refreshed list ending at 191.
// Appending it late would leave a gap of a hundred ids and move the key to 81, so the refresh has
// to make the earlier load-more void.
TEST_F(TextNoticeListTest, APullWhileALoadMoreIsOutDropsTheOlderPageThatComesAfterIt) {
    connectedTeacher();
    open(sentNotices(100, 10));
    auto gate = holdOlderPages(http);
    // Each request out holds the screen; when none is, only the stack and the test do.
    const long idle = page.use_count();

    driver.scroll(page->table(), CGPoint{0, 0});
    driver.scrollToEnd(page->table());
    // Exactly one request shows that the scroll asked once, and that this one is now held at the
    // gate.
    ASSERT_TRUE(runUntil([&] { return http.requestCount(kListPath) == 1; }));
    ASSERT_TRUE(page->isLoadingMore());
    driver.pullToRefresh(page->table());
    ASSERT_TRUE(runUntil([&] { return !page->isRefreshing(); }));
    driver.settle();
    ASSERT_EQ(shownTexts(), newestTen());

    // The older page is let go only now, after the refresh is on screen, which fixes the order
    // that the test is about.
    gate->set_value();
    // Dropping the page changes nothing visible, so the count falling back to idle is the sign
    // that the late reply has been dealt with.
    ASSERT_TRUE(runUntil([&] { return page.use_count() == idle; }));
    driver.settle();
    EXPECT_EQ(shownTexts(), newestTen());
    EXPECT_EQ(page->lastMsgId(), 191);

    // The next load-more goes on below the newest page.
    http.answer(kListPath, 200, replyOf(190, 3));
    scrollToEnd();
    EXPECT_EQ(lastRequest().params.at("msgId"), "191");
    EXPECT_EQ(page->sendedNoticeMessages().size(), 13u);
}

TEST_F(TextNoticeListTest, AnOfflinePullWhileALoadMoreIsOutDropsTheOlderPageAndFreesTheFooter) {
    connectedTeacher();
    // The store holds 200 down to 186: one full page and five more for the footer to fetch at the
    // end.
    MISSQLiteHandler::handler()->insertTipsWithNoticeMessages(sentNotices(200, 15));
    open(sentNotices(100, 10));
    auto gate = holdOlderPages(http);
    const long idle = page.use_count();

    driver.scroll(page->table(), CGPoint{0, 0});
    driver.scrollToEnd(page->table());
    ASSERT_TRUE(runUntil([&] { return http.requestCount(kListPath) == 1; }));
    // The connection ends after the load-more is out. The pull is then answered from the store,
    // while the older request still completes over HTTP.
    session->disconnect();
    driver.pullToRefresh(page->table());
    ASSERT_EQ(shownTexts(), newestTen());

    gate->set_value();
    ASSERT_TRUE(runUntil([&] { return page.use_count() == idle; }));
    driver.settle();
    EXPECT_EQ(shownTexts(), newestTen());
    // The footer asks again: the stored page below the newest.
    EXPECT_FALSE(page->isLoadingMore());
    // A loading flag left over from the dropped request would block this scroll. It reads the
    // remaining five from the store, ending at 200 - 15 + 1 = 186.
    scrollToEnd();
    EXPECT_EQ(page->sendedNoticeMessages().size(), 15u);
    EXPECT_EQ(page->lastMsgId(), 186);
}

TEST_F(TextNoticeListTest, AnEmptySeedLoadsMoreFromIdZero) {
    connectedTeacher();
    open({});
    http.answer(kListPath, 200, replyOf(30, 3));
    // Called directly, because an empty list offers no rows to scroll through. With no last id,
    // the request goes out with msgId 0 but still as mode 2.
    page->loadMore();
    waitForRequests(1);
    EXPECT_EQ(lastRequest().params.at("mode"), "2");
    EXPECT_EQ(lastRequest().params.at("msgId"), "0");
    EXPECT_EQ(page->sendedNoticeMessages().size(), 3u);
    EXPECT_FALSE(page->canLoadMore());
}

TEST_F(TextNoticeListTest, AFailedLoadMoreEndsSoTheNextScrollAsksAgain) {
    const std::pair<const char*, std::function<void(LoopbackHttpServer&)>> failures[] = {
        {"http error", [](LoopbackHttpServer& h) { h.answer(kListPath, 503, "down", "text/plain"); }},
        {"refused reply", [](LoopbackHttpServer& h) { h.answer(kListPath, 200, R"({"status":2})"); }},
    };
    connectedTeacher();
    open(sentNotices(100, 10));
    size_t asked = 0;
    for (const auto& [name, fail] : failures) {
        SCOPED_TRACE(name);
        fail(http);
        scrollToEnd();
        // The counter goes up by exactly one per failure, so the page neither retries by itself
        // nor swallows the next scroll.
        EXPECT_EQ(http.requestCount(kListPath), ++asked);
        EXPECT_FALSE(page->isLoadingMore());
        EXPECT_TRUE(page->canLoadMore());
        EXPECT_EQ(page->sendedNoticeMessages().size(), 10u);
        // The key stays at 91, so the next attempt asks for the same page again and no notices are
        // skipped.
        EXPECT_EQ(page->lastMsgId(), 91);
    }
    http.answer(kListPath, 200, replyOf(90, 4));
    scrollToEnd();
    EXPECT_EQ(http.requestCount(kListPath), asked + 1);
    EXPECT_EQ(page->sendedNoticeMessages().size(), 14u);
}

// ---- Offline -------------------------------------------------------------------------------------------------------

TEST_F(TextNoticeListTest, OfflineRefreshReadsTheNewestStoredAndLoadMoreTheOlderOnes) {
    // The teacher is signed in but the session is not connected, which sends refresh and load-more
    // to the store.
    signedInTeacher();
    MISSQLiteHandler::handler()->insertTipsWithNoticeMessages(sentNotices(200, 15));
    open(sentNotices(5, 1));
    // The second refresh must replace the first one's rows; appending would give 20.
    for (int i = 0; i < 2; ++i) {
        pull();
        EXPECT_FALSE(page->isRefreshing());
        ASSERT_EQ(page->sendedNoticeMessages().size(), 10u);
        EXPECT_EQ(shownTexts().front(), "短信200");
        EXPECT_EQ(page->lastMsgId(), 191);
    }
    scrollToEnd();
    EXPECT_EQ(page->sendedNoticeMessages().size(), 15u);
    ASSERT_FALSE(shownTexts().empty());
    EXPECT_EQ(shownTexts().back(), "短信186");
    EXPECT_EQ(page->lastMsgId(), 186);
    EXPECT_FALSE(page->isLoadingMore());
    // The store had five notices left, 190 to 186. A page shorter than ten ends load-more here
    // just as it does online.
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_EQ(http.requestCount(kListPath), 0u);
    // A refresh from the store is not announced; the notification follows a server reply.
    EXPECT_EQ(postedCount(MISRefreshSendNoticeMessageSuccessNotify), 0u);
}

TEST_F(TextNoticeListTest, OfflineAFullStoredPageKeepsLoadMoreOn) {
    signedInTeacher();
    MISSQLiteHandler::handler()->insertTipsWithNoticeMessages(sentNotices(200, 25));
    // The seed covers 200 to 191, so the scroll reads 190 to 181. That is a full page, and
    // load-more stays on.
    open(sentNotices(200, 10));
    scrollToEnd();
    EXPECT_EQ(page->sendedNoticeMessages().size(), 20u);
    EXPECT_TRUE(page->canLoadMore());
    EXPECT_FALSE(page->isLoadingMore());
}

// ---- Rows ----------------------------------------------------------------------------------------------------------

struct TitleCase {
    const char* name;
    size_t receivers;
    // Whether the first receiver's number is stored as a contact before the row is filled.
    bool knownNumber;
    std::optional<std::string> author;
    std::string title;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }
class TextNoticeRowTitleTest : public TextNoticeListTest, public ::testing::WithParamInterface<TitleCase> {};

// The title is the alias of the first receiver, with the number of receivers added when there are
// more than one. An unknown number leaves the name part empty, so two such receivers give just the
// count. Without receivers the author's name is used, which may be empty.
TEST_P(TextNoticeRowTitleTest, TheTitleNamesTheReceiversOrTheAuthor) {
    const auto& c = GetParam();
    signedInTeacher();
    if (c.knownNumber) {
        auto mother = MISContactUser::create();
        mother->contactID = 20001;
        mother->contactType = 2;
        mother->contactName = "李娟";
        // Alias and contact name differ, so the expected titles prove that the alias is the one
        // shown.
        mother->alias = "张小雨妈妈";
        mother->phonenumber = "13900000009";
        // The contact has to be stored before the row is filled, since that is when the number is
        // looked up.
        MISSQLiteHandler::handler()->insertContactWithContact(mother);
    }
    auto message = notice(7, c.receivers);
    message->authorName = c.author.value_or("");
    auto cell = MISNoticeMessageCell::initWithStyle(UITableViewCellStyle::Default, MISNoticeMessageCell::reuseIdentifier());
    cell->updateCellWithObj(message);
    EXPECT_EQ(cell->titleLabel()->text(), c.title);
    EXPECT_EQ(cell->contentLabel()->text(), "短信7");
    EXPECT_EQ(cell->timeLabel()->date(), message->time);
    EXPECT_FALSE(cell->timeLabel()->text().empty());
    cell->prepareForReuse();
    EXPECT_EQ(cell->titleLabel()->text(), "");
    EXPECT_EQ(cell->contentLabel()->text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Receivers, TextNoticeRowTitleTest,
    ::testing::Values(TitleCase{"one_receiver", 1, true, "王芳", "张小雨妈妈"},
                      TitleCase{"three_receivers", 3, true, "王芳", "张小雨妈妈等(3人)"},
                      TitleCase{"unknown_number", 2, false, "王芳", "等(2人)"},
                      TitleCase{"no_receivers", 0, true, "王芳", "王芳"},
                      TitleCase{"no_receivers_no_author", 0, true, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextNoticeListTest, RowsAreSixtyHighOnTheTintedBackground) {
    EXPECT_EQ(MISNoticeMessageCell::hightForCell(), 60.0);
    EXPECT_EQ(MISNoticeMessageCell::reuseIdentifier(), "kNoticeMessageCellIdentifier");
    auto cell = MISNoticeMessageCell::initWithStyle(UITableViewCellStyle::Default, MISNoticeMessageCell::reuseIdentifier());
    EXPECT_EQ(cell->contentView()->subviews().front()->backgroundColor(), UIColor::rgb(242, 247, 251));
    // The widths follow the 320-point screen set in SetUp: the time ends at 310, and the title
    // takes 224.
    EXPECT_EQ(cell->timeLabel()->frame().maxX(), 320 - 10);
    EXPECT_EQ(cell->titleLabel()->frame().width(), 320 * 0.7);
}

TEST_F(TextNoticeListTest, ATappedRowIsCountedAndHandedToTheOwner) {
    signedInTeacher();
    open(sentNotices(50, 3));
    std::vector<std::shared_ptr<MISTipsMessage>> handed;
    // Analytics events pile up across tests, so only those added after this mark are compared.
    const size_t mark = platform::sdk::Analytics::events().size();
    // The first tap comes before a block is set. It hands nothing over but is still counted, which
    // is why two events are expected for one notice handed on.
    driver.tapRow(page->table(), NSIndexPath::indexPathForRow(1, 0));
    EXPECT_TRUE(handed.empty());
    page->sendedBlock = [&](const std::shared_ptr<MISTipsMessage>& m) { handed.push_back(m); };
    driver.tapRow(page->table(), NSIndexPath::indexPathForRow(1, 0));
    // Kept in one variable, so that begin and end below belong to the same container.
    const auto events = platform::sdk::Analytics::events();
    EXPECT_EQ(std::vector<std::string>(events.begin() + static_cast<std::ptrdiff_t>(mark), events.end()),
              (std::vector<std::string>{"event_notify_sended_detail", "event_notify_sended_detail"}));
    ASSERT_EQ(handed.size(), 1u);
    // The owner receives the list's own object for the tapped row, not a copy.
    EXPECT_EQ(handed[0], page->sendedNoticeMessages()[1]);
    // The row is deselected after the tap, so it does not stay highlighted when the owner returns.
    EXPECT_FALSE(page->table()->indexPathForSelectedRow().has_value());
}

} // namespace textnoticelisttest
