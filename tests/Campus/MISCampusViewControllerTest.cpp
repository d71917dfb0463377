// The campus tab: its list with the banner header and the grid row, the banners asked for
// at every appearance, what each shortcut opens, the contact-request badge and the red
// dot, reselection, and the kept entries nothing on the screen reaches.
#include "support/GlobalQueueHold.h"
#include "support/LoopbackHttpServer.h"
#include "support/OverlayTexts.h"
#include "support/UIFixture.h"

#include "Campus/MISBannerList.h"
#include "Campus/MISCampusShortcutView.h"
#include "Campus/MISCampusShortcutViewItem.h"
#include "Campus/MISCampusViewController.h"
#include "Campus/MISScoreMallViewController.h"
#include "Campus/MISSecurityViewController.h"
#include "Campus/MISWXWebViewController.h"
#include "Campus/MISWebViewController.h"
#include "Contacts/MISContactsViewController.h"
#include "Contacts/MISGroupsListViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Core/MISHttpEngine.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Forum/MISClassViewController.h"
#include "Lamp/MISEyeLightViewController.h"
#include "Messaging/MISBadgeView.h"
#include "Messaging/MISRedPointView.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISNavigationViewController.h"

#include "Platform/RunLoop.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIPageControl.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UITabBarItem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>

using namespace platform::ui;
using json = nlohmann::json;

namespace {

// Picture addresses are paths and page addresses are complete. The text must end in "]}", since
// the test of the largest reply cuts off those two characters to append more records.
constexpr const char* kTwoBanners =
    R"({"status":1,"data":[{"atturl":"/media/banner-1.jpg","url":"http://pages.test/banner/1"},)"
    R"({"atturl":"/media/banner-2.jpg","url":"http://pages.test/banner/2"}]})";
constexpr const char* kAdminWeb = "http://admin.test:8089";
constexpr const char* kEduWeb = "http://edu.test";

// Turns the data parameter of a page address back into JSON. Text that can't be decrypted gives a
// null value, and text that isn't JSON gives a discarded one instead of an exception at this
// point; in both cases the caller's value() throws, because there is no object to read from.
json campusToken(const std::string& token) {
    auto text = Utils::webSafeAES256DecryptWithCipherText(token, MISConfig::kWebPageAESKey, MISConfig::kWebPageAESKey);
    return text ? json::parse(*text, nullptr, false) : json();
}

// A hidden badge gives nullopt, so "no badge" and "a badge with this text" can be compared in one
// step, just like the tab bar item's badgeValue().
std::optional<std::string> badgeOf(const std::shared_ptr<MISShortcutViewItem>& item) {
    if (item->badgeView()->isHidden()) return std::nullopt;
    return item->badgeView()->label()->text();
}

// Shared ground for the tab's tests: a signed-in user, and a loopback server that answers the
// banner request. The servers for web pages get fixed names, which the tests use to build the
// addresses they expect.
class CampusTabTest : public testsupport::UIFixture {
protected:
    // The user, the server addresses and the banner answer are all in place before a test makes
    // the tab, because the tab asks for banners as soon as it appears. The user id and phone
    // number come back later in the attendance token and in the phone page's address.
    void SetUp() override {
        UIFixture::SetUp();
        setting = MISSetting::sharedSetting();
        setting->userId = 10001;
        setting->sid = "S1";
        setting->phoneNumber = "13800000001";
        contacts = MISContactDataHandler::handler();
        MISConfig::setHttpServerURL(MISConfig::HttpServer::OpenAPI, http.baseURL() + "/apps/openapi/QlClient");
        MISConfig::setHttpServerURL(MISConfig::HttpServer::AdminWeb, kAdminWeb);
        MISConfig::setHttpServerURL(MISConfig::HttpServer::EduCloudWeb, kEduWeb);
        http.answer("/apps/openapi/QlClient/getAd2", 200, kTwoBanners);
    }

    // The tab as the root of its stack in a tab bar, its banners answered.
    void openTab() {
        campus = MISCampusViewController::create();
        stack = MISNavigationViewController::initWithRootViewController(campus);
        tabs = UITabBarController::create();
        tabs->setViewControllers({stack}, false);
        show(tabs);
        // Waiting for both banners means the first request is over when a test begins, so later
        // request counts start from one. A failed ASSERT leaves just this helper: the test is
        // marked as failed but carries on.
        ASSERT_TRUE(runUntil([&] { return campus->adInfos().count() == 2; }));
        driver.settle();
    }

    // Takes the place in the grid, not the item's number: 0 is attendance and 1 is contacts.
    std::shared_ptr<MISShortcutViewItem> item(size_t index) { return campus->shortcutView()->items()[index]; }

    // The event log is not emptied here, so a test notes its length first and reads what came
    // after. With a mark of 4 and five events logged, the result is the fifth alone.
    std::vector<std::string> eventsSince(size_t mark) const {
        const auto all = platform::sdk::Analytics::events();
        return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
    }

    // Gives an empty string when the top page is no web page or has no request yet, so comparing
    // with a real address also fails if the wrong kind of page was opened.
    std::string shownURL() const {
        auto page = std::dynamic_pointer_cast<MISWebViewController>(driver.topController());
        return page && page->request() ? page->request()->url : "";
    }

    testsupport::LoopbackHttpServer http;
    std::shared_ptr<MISSetting> setting;
    std::shared_ptr<MISContactDataHandler> contacts;
    std::shared_ptr<MISCampusViewController> campus;
    std::shared_ptr<MISNavigationViewController> stack;
    std::shared_ptr<UITabBarController> tabs;
};

// ---- Screen and banners -------------------------------------------------------------------------

TEST_F(CampusTabTest, TheTabIsAGroupedListWithTheCarouselAboveTheGridRow) {
    openTab();
    EXPECT_EQ(campus->title(), "校园");
    EXPECT_EQ(campus->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_FALSE(campus->canDragBack());
    auto table = campus->table();
    EXPECT_EQ(table->style(), UITableViewStyle::Grouped);
    // 554 points: the 667-point screen less the status bar, the navigation bar and the tab bar.
    EXPECT_EQ(table->frame(), CGRectMake(0, 0, 375, 667 - 20 - 44 - 49));
    // Two cells of 93.75, the same height as the grid the row holds.
    EXPECT_DOUBLE_EQ(table->rowHeight(), 187.5);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    auto header = table->tableHeaderView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame().size, (CGSize{375, 120}));
    EXPECT_EQ(campus->adScrollView()->superview(), header);
    EXPECT_EQ(campus->adScrollView()->frame(), CGRectMake(0, 0, 375, 120));
    ASSERT_TRUE(campus->adScrollView()->placeholderImage);
    EXPECT_EQ(campus->adScrollView()->placeholderImage->name(), "AdScrollViewBg");
    // The one row holds the grid, two cells high.
    auto cell = table->cellForRowAtIndexPath(NSIndexPath{0, 0});
    ASSERT_TRUE(cell);
    EXPECT_TRUE(campus->shortcutView()->isDescendantOfView(cell.get()));
    EXPECT_EQ(campus->shortcutView()->frame(), CGRectMake(0, 0, 375, 187.5));
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyle::None);
}

TEST_F(CampusTabTest, BannersAreAskedForAtEveryAppearanceWithTheSignedOpenAPIForm) {
    openTab();
    ASSERT_EQ(http.requestCount(), 1u);
    const auto request = http.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/apps/openapi/QlClient/getAd2");
    EXPECT_EQ(request.params.at("Operate"), "QlClient.getAd2");
    EXPECT_EQ(request.params.at("API_KEY"), "e01ead219f2ff07518ff245a3c89aaac");
    // Just their presence is checked, since a time and a signature made from the request can't be
    // written down beforehand.
    for (const char* key : {"Version", "Time", "Sign"}) EXPECT_TRUE(request.params.count(key)) << key;
    // Two pages: the strip holds copies around them and the carousel turns by itself.
    auto carousel = campus->adScrollView();
    EXPECT_EQ(carousel->pageControl()->numberOfPages(), 2);
    // 1500 points: the two pages and one copy at either end.
    EXPECT_EQ(carousel->scrollView()->contentSize().width, 4 * 375.0);
    EXPECT_TRUE(carousel->timerSource());
    EXPECT_EQ(campus->imageURLAtPageIndex(*carousel, 1), "/media/banner-2.jpg");

    // Covering the tab and uncovering it again makes it appear a second time, which must send a
    // second request.
    stack->pushViewController(UIViewController::create(), false);
    driver.settle();
    stack->popViewControllerAnimated(false);
    ASSERT_TRUE(runUntil([&] { return http.requestCount() == 2; }));
}

// One reply given to a list that already has two banners. A banners value of 2 therefore means
// that the reply was turned down and the list left alone; 0 means that it was taken and emptied
// the list.
struct BannerReplyCase {
    const char* name;
    int status;
    const char* body;
    size_t banners; // after a list of two
};

// Works on the list by itself, with no screen and no server, so replies of odd shapes can be tried
// directly.
class BannerReplyTest : public ::testing::TestWithParam<BannerReplyCase> {};

TEST_P(BannerReplyTest, OnlyStatusOneReplacesTheBanners) {
    MISBannerList list;
    ASSERT_TRUE(list.takeReply(kTwoBanners));
    ASSERT_EQ(list.count(), 2u);
    const auto& c = GetParam();
    // With a status other than 200 the && stops before takeReply(), so in the NotFound case the
    // list is never given the body.
    const bool replaced = c.status == 200 && list.takeReply(c.body);
    EXPECT_EQ(list.count(), c.banners);
    EXPECT_EQ(replaced, c.banners != 2);
}

// The status may be the number 1 or the text "1". Once it is accepted, data that is missing or
// isn't an array counts as an empty list, so StatusAsText ends with 0 banners. StatusZero and
// NoStatus keep the two, although their data is a valid empty array.
INSTANTIATE_TEST_SUITE_P(
    Replies, BannerReplyTest,
    ::testing::Values(BannerReplyCase{"EmptyData", 200, R"({"status":1,"data":[]})", 0},
                      BannerReplyCase{"DataNoArray", 200, R"({"status":1,"data":"x"})", 0},
                      BannerReplyCase{"StatusAsText", 200, R"({"status":"1"})", 0},
                      BannerReplyCase{"StatusZero", 200, R"({"status":0,"data":[]})", 2},
                      BannerReplyCase{"NoStatus", 200, R"({"data":[]})", 2},
                      BannerReplyCase{"NotJSON", 200, "<html>busy</html>", 2},
                      BannerReplyCase{"NoObject", 200, "[1,2]", 2},
                      BannerReplyCase{"NotFound", 404, "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BannerListTest, RecordsGiveTheirPictureAndPageAndNothingForMissingKeysOrIndexes) {
    MISBannerList list;
    ASSERT_TRUE(list.takeReply(R"({"status":1,"data":[{"atturl":"/a.jpg","url":"http://p/1"},{"x":1},7]})"));
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list.pictureURL(0), "/a.jpg");
    EXPECT_EQ(list.pageURL(0), "http://p/1");
    // Index 1 is a record without either key, 2 is a number instead of a record, and 3 is one past
    // the end. The first two still count as banners, so a page number on the carousel keeps
    // matching its record.
    for (size_t i : {size_t{1}, size_t{2}, size_t{3}}) {
        EXPECT_EQ(list.pictureURL(i), "") << i;
        EXPECT_EQ(list.pageURL(i), "") << i;
    }
}

TEST_F(CampusTabTest, ARefusedOrBrokenBannerReplyKeepsTheCarouselAsItWas) {
    openTab();
    // Banners nested 100,000 lists deep read as a malformed reply.
    const std::string deep = R"({"status":1,"data":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const std::pair<int, std::string> replies[] = {
        {200, R"({"status":0})"}, {200, "not json"}, {404, ""}, {200, deep}};
    for (const auto& [status, body] : replies) {
        http.answer("/apps/openapi/QlClient/getAd2", status, body);
        // Taken anew for each reply, so that requests from earlier rounds don't upset the wait for
        // this one.
        const size_t asked = http.requestCount();
        // Both callbacks below set it, because the answer to the probe may arrive as an error, as
        // with the 404.
        bool probed = false;
        campus->viewWillAppear(false);
        ASSERT_TRUE(runUntil([&] { return http.requestCount() == asked + 1; }));
        // A request of the test's own, answered after the tab's.
        MISHttpEngine::getAdWithUserId(
            0, [&](const std::string&) { probed = true; }, [&](const platform::net::HTTPError&) { probed = true; });
        ASSERT_TRUE(runUntil([&] { return probed; }));
        // A long reply can end after the probe's: a moment for it to change anything.
        runUntil([&] { return campus->adInfos().count() != 2; }, 1.0);
        driver.settle();
        // The body is cut to 40 characters because the nested one would put 200,000 brackets into
        // the failure message.
        EXPECT_EQ(campus->adInfos().count(), 2u) << body.substr(0, 40);
        EXPECT_EQ(campus->adScrollView()->pageControl()->numberOfPages(), 2) << body.substr(0, 40);
    }
    // The counterpart to the loop: an empty list with status 1 is a valid answer, so it does
    // replace the banners and leaves the carousel with no pages. It also shows that the tab was
    // still listening after the bad replies.
    http.answer("/apps/openapi/QlClient/getAd2", 200, R"({"status":1,"data":[]})");
    campus->viewWillAppear(false);
    ASSERT_TRUE(runUntil([&] { return campus->adInfos().count() == 0; }));
    driver.settle();
    EXPECT_EQ(campus->adScrollView()->pageControl()->numberOfPages(), 0);
}

// The largest banner reply the HTTP client takes (16 MB): the two banners, then five
// million of the cheapest entries. It is read off the main loop, which turns meanwhile,
// and the tab keeps the first banners only, so the carousel builds a few dozen pages.
TEST_F(CampusTabTest, TheLargestBannerReplyIsReadOffTheMainLoopAndKeepsTheFirstBanners) {
    openTab();
    std::string reply = kTwoBanners;
    // Reopens the array by cutting its closing characters, so more records can follow the two real
    // banners.
    reply.resize(reply.size() - 2); // "]}"
    // Reserving once spares the string repeated copying as it grows. The loop below asks for 5
    // free bytes before each record, 3 for ",{}" and 2 for the closing "]}", so the finished body
    // can reach kMaxReplyBytes but never pass it.
    reply.reserve(16 * 1024 * 1024);
    while (reply.size() + 5 <= platform::net::HTTPEngine::kMaxReplyBytes) reply += ",{}";
    reply += "]}";
    http.answer("/apps/openapi/QlClient/getAd2", 200, reply);
    // Held in an optional so that the test can let go halfway through with reset(). If an ASSERT
    // leaves the test early, the destructor does the same.
    std::optional<testsupport::GlobalQueueHold> held(std::in_place); // the reply's reading waits behind it
    const size_t asked = http.requestCount();
    campus->viewWillAppear(false);
    ASSERT_TRUE(runUntil([&] { return http.requestCount() == asked + 1; }));
    // The condition is never true, so this turns the loop for the full second.
    runUntil([] { return false; }, 1.0); // the reply comes in

    // The main loop turns while the reply waits to be read; the carousel is as it was.
    bool fired = false;
    platform::RunLoop::main().performAfter(1, [&] { fired = true; });
    advance(1);
    driver.settle();
    EXPECT_TRUE(fired);
    // Still the old two banners, because the reading is held back. This also shows that the main
    // loop did not read the reply itself.
    EXPECT_EQ(campus->adInfos().count(), 2u);

    // Lets the reading start; from here the banner count may change.
    held.reset();
    // Megabytes to read: slow in a sanitized build on a busy machine.
    ASSERT_TRUE(runUntil([&] { return campus->adInfos().count() != 2; }, 240));
    driver.settle();
    // The cap counts from the front of the reply: the two real banners are kept, and the rest of
    // the places go to empty records, which is why the picture at index 2 is an empty string.
    ASSERT_EQ(campus->adInfos().count(), MISBannerList::kMaxBanners);
    EXPECT_EQ(campus->adInfos().pictureURL(0), "/media/banner-1.jpg");
    EXPECT_EQ(campus->adInfos().pageURL(1), "http://pages.test/banner/2");
    EXPECT_EQ(campus->adInfos().pictureURL(2), "");
    auto carousel = campus->adScrollView();
    EXPECT_EQ(carousel->pageControl()->numberOfPages(), static_cast<int64_t>(MISBannerList::kMaxBanners));
    // One view for each page and a copy at either end. The same sum gives 2 + 2 = 4 views once the
    // normal reply has been taken, so the surplus pages must have been removed.
    EXPECT_EQ(carousel->scrollView()->subviews().size(), MISBannerList::kMaxBanners + 2);

    // A normal reply after it brings the carousel back to its two banners.
    http.answer("/apps/openapi/QlClient/getAd2", 200, kTwoBanners);
    campus->viewWillAppear(false);
    ASSERT_TRUE(runUntil([&] { return campus->adInfos().count() == 2; }));
    driver.settle();
    EXPECT_EQ(carousel->scrollView()->subviews().size(), 4u);
}

// Two replies on their way at once: the reply to the later request wins, whichever comes
// or is read first (the earlier one here is megabytes long).
TEST_F(CampusTabTest, OfTwoBannerRepliesTheOneToTheLaterRequestIsKept) {
    openTab();
    std::string big = R"({"status":1,"data":[{"atturl":"/big.jpg"})";
    // Each record adds 22 bytes, so the body comes to about 6.6 MB, enough for its reading to go
    // on while the short reply arrives.
    for (int i = 0; i < 300000; ++i) big += R"(,{"atturl":"/big.jpg"})";
    big += "]}";
    http.answer("/apps/openapi/QlClient/getAd2", 200, big);
    campus->viewWillAppear(false);
    // The server must have received this request before its answer is changed below; otherwise
    // both requests could get the short reply and there would be nothing to race. The count is 2
    // because openTab() made the first request.
    ASSERT_TRUE(runUntil([&] { return http.requestCount() == 2; }));
    http.answer("/apps/openapi/QlClient/getAd2", 200, R"({"status":1,"data":[{"atturl":"/last.jpg"}]})");
    campus->viewWillAppear(false);
    ASSERT_TRUE(runUntil([&] { return http.requestCount() == 3; }));
    ASSERT_TRUE(runUntil([&] { return campus->adInfos().pictureURL(0) == "/last.jpg"; }));
    // Gives the older reply time to do harm. Without this wait the checks could pass simply
    // because it had not been read yet.
    runUntil([] { return false; }, 1.0); // the big one's reading ends too
    EXPECT_EQ(campus->adInfos().count(), 1u);
    EXPECT_EQ(campus->adInfos().pictureURL(0), "/last.jpg");
}

TEST_F(CampusTabTest, ABannerTapOpensItsPageInTheWebAppBrowserWithTheUsersSession) {
    openTab();
    // The carousel has just been filled and stands on its first page, so the tap belongs to banner
    // 1.
    driver.tap(campus->adScrollView());
    auto page = std::dynamic_pointer_cast<MISWXWebViewController>(driver.topController());
    ASSERT_TRUE(page);
    // The expected address comes from the same function the page uses, so this test doesn't depend
    // on how the session is written into it. The next check makes sure that the function really
    // changes the address.
    EXPECT_EQ(shownURL(), MISWebViewController::requestWithURL("http://pages.test/banner/1", true).url);
    EXPECT_NE(shownURL(), "http://pages.test/banner/1");
    EXPECT_TRUE(page->showActionButton);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs->tabBar()->isHidden());
}

// ---- Shortcuts ----------------------------------------------------------------------------------

struct ShortcutCase {
    // The picture name doubles as the way to find the button to tap. The check on the opened page
    // is a function and not a type, so a case can also look at the page's list type or its
    // address.
    const char* name;
    const char* picture;
    const char* event; // "" for none
    std::function<bool(const std::shared_ptr<UIViewController>&)> opened;
};

// Accepts subclasses as well, since it relies on a dynamic cast. A null page gives false.
template <class Page>
bool isPage(const std::shared_ptr<UIViewController>& page) {
    return std::dynamic_pointer_cast<Page>(page) != nullptr;
}

class CampusShortcutTest : public CampusTabTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(CampusShortcutTest, EachShortcutSendsItsEventAndPushesItsPageWithoutTheTabBar) {
    openTab();
    const auto& c = GetParam();
    // Taken after the tab has opened, so events sent while opening it are left out.
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(Driver::byImage(c.picture));
    auto page = driver.topController();
    ASSERT_NE(page, campus);
    // A named reference gives typeid a plain object to look at, and the failure message then names
    // the page's actual class, not UIViewController.
    const auto& opened = *page;
    EXPECT_TRUE(c.opened(page)) << typeid(opened).name();
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    // The tab's own events (the pages opened may send theirs).
    std::vector<std::string> campusEvents;
    for (const auto& event : eventsSince(mark))
        if (event.starts_with("event_schoolyard_")) campusEvents.push_back(event);
    // An empty name has to become an empty list. A list holding one empty string would not equal
    // the "no events" result expected for the mall.
    EXPECT_EQ(campusEvents, std::string(c.event).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.event});
}

// Attendance and the placeholder service are absent because they have tests of their own below:
// one needs its token read, the other opens no page.
INSTANTIATE_TEST_SUITE_P(
    Items, CampusShortcutTest,
    ::testing::Values(
        ShortcutCase{"Contacts", "Campus.bundle/Contact", "event_schoolyard_contacts", isPage<MISContactsViewController>},
        ShortcutCase{"PublicAccounts", "Campus.bundle/Public", "event_schoolyard_publicoffice",
                     [](const auto& page) {
                         auto list = std::dynamic_pointer_cast<MISGroupsListViewController>(page);
                         return list && list->groupListType() == 1;
                     }},
        ShortcutCase{"Lamp", "Campus.bundle/EyeLight", "event_schoolyard_hilight", isPage<MISEyeLightViewController>},
        ShortcutCase{"ClassInvitations", "Campus.bundle/ClassInvite", "event_schoolyard_recommend",
                     [](const auto& page) {
                         auto browser = std::dynamic_pointer_cast<MISWXWebViewController>(page);
                         return browser && browser->showActionButton && browser->request() &&
                                browser->request()->url ==
                                    MISWebViewController::requestWithURL(std::string(kEduWeb) +
                                                                             "/classInfo/getUserClassList",
                                                                         true)
                                        .url;
                     }},
        ShortcutCase{"Mall", "Campus.bundle/Mall", "", isPage<MISScoreMallViewController>}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CampusTabTest, AttendanceOpensTheCheckInPageWithTheTeachersToken) {
    openTab();
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(Driver::byImage("Campus.bundle/Attendance"));
    ASSERT_TRUE(std::dynamic_pointer_cast<MISWebViewController>(driver.topController()));
    const std::string prefix = std::string(kAdminWeb) + "/QlSendMesHtml5/webs/cinAction!in.action?data=";
    const std::string url = shownURL();
    // rfind() from position 0 asks whether the address starts with the prefix. The test must stop
    // here if it doesn't, because the rest of the address is then no token, and substr() throws
    // when the address is shorter than the prefix.
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    const json token = campusToken(url.substr(prefix.size()));
    EXPECT_EQ(token.value("userMobile", ""), "13800000001");
    // The user id is a number in the settings but text in the token. value() with a text default
    // throws if the field holds a number, so the type is checked too.
    EXPECT_EQ(token.value("uid", ""), "10001");
    EXPECT_EQ(eventsSince(mark), std::vector<std::string>{"event_schoolyard_attendance"});
    EXPECT_TRUE(driver.topController()->hidesBottomBarWhenPushed());
}

TEST_F(CampusTabTest, ASelfRegisteredAccountIsRefusedAttendanceWithoutPageOrEvent) {
    // Set before the tab is made. The attendance item stays in the grid for such an account, so
    // the refusal has to come at the tap.
    setting->isRegisterUser = 1;
    openTab();
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(Driver::byImage("Campus.bundle/Attendance"));
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "注册用户不可用此功能");
    // The alert lies over the tab without being pushed, so the tab is still the top page, both
    // before and after it is dismissed.
    EXPECT_EQ(driver.topController(), campus);
    EXPECT_TRUE(eventsSince(mark).empty());
    driver.pickButton("确定");
    EXPECT_EQ(driver.topController(), campus);
}

TEST_F(CampusTabTest, ThePlaceholderServiceOnlySaysItIsComing) {
    openTab();
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(Driver::byImage("Campus.bundle/HelpGuard"));
    EXPECT_EQ(driver.topController(), campus);
    // The message is a toast on the tab's own view, and the event is sent even though no page
    // opens.
    EXPECT_EQ(testsupport::toastTexts(*campus->view()), std::vector<std::string>{"应用开发中敬请期待"});
    EXPECT_EQ(eventsSince(mark), std::vector<std::string>{"event_schoolyard_MDM"});
}

TEST_F(CampusTabTest, ItemsNeverShownOpenTheirPagesWhenAskedAndOtherNumbersNothing) {
    openTab();
    MISConfig::setHttpServerURL(MISConfig::HttpServer::CardWeb, "http://card.test");
    const size_t mark = platform::sdk::Analytics::events().size();
    // Called directly because no grid cell reports 7 or 9.
    campus->selectShortcut(7);
    driver.settle();
    auto card = std::dynamic_pointer_cast<MISWXWebViewController>(driver.topController());
    ASSERT_TRUE(card);
    // The card page opens its server's address as it is, plus a slash. The meal page below gets
    // the address that requestWithURL() makes with the session.
    EXPECT_EQ(shownURL(), "http://card.test/");
    EXPECT_TRUE(card->showActionButton);
    stack->popToRootViewControllerAnimated(false);
    campus->selectShortcut(9);
    driver.settle();
    EXPECT_EQ(shownURL(),
              MISWebViewController::requestWithURL(std::string(kEduWeb) + "/mealController/mealList", true).url);
    stack->popToRootViewControllerAnimated(false);
    // 0 and 10 lie just outside the known numbers 1 to 9. None of these may push a page, and the
    // last check shows that 7 and 9 sent no event either.
    for (int64_t other : {0, 10, -1}) campus->selectShortcut(other);
    driver.settle();
    EXPECT_EQ(driver.topController(), campus);
    EXPECT_TRUE(eventsSince(mark).empty());
}

// ---- Badge, red dot and reselection -------------------------------------------------------------

TEST_F(CampusTabTest, TheRequestCountIsTheTabsBadgeAndTheContactsItemsBadge) {
    openTab();
    EXPECT_EQ(campus->tabBarItem()->badgeValue(), std::nullopt);
    // The tab bar shows the full number while the grid's badge stops at "99+", so 100 reads
    // differently in the two places. Zero comes after 100 to show that a visible badge is taken
    // away; a negative count is treated like zero.
    const std::tuple<int64_t, std::optional<std::string>, std::optional<std::string>> steps[] = {
        {3, "3", "3"}, {100, "100", "99+"}, {0, std::nullopt, std::nullopt}, {-2, std::nullopt, std::nullopt}};
    for (const auto& [count, tab, grid] : steps) {
        // The assignment alone must bring both badges up to date: nothing is called on the tab
        // before they are read.
        contacts->applyContactsCount = count;
        EXPECT_EQ(campus->tabBarItem()->badgeValue(), tab) << count;
        EXPECT_EQ(badgeOf(item(1)), grid) << count;
        EXPECT_EQ(badgeOf(item(0)), std::nullopt) << count;
    }
}

TEST_F(CampusTabTest, RequestsStoredBeforeTheTabIsMadeShowAtOnceAndOnTheBarItemItIsGiven) {
    contacts->applyContactsCount = 2;
    // Made but never put on a screen, so the badge has to be there from creation and not from the
    // first appearance.
    campus = MISCampusViewController::create();
    EXPECT_EQ(campus->tabBarItem()->badgeValue(), "2");
    EXPECT_EQ(badgeOf(campus->shortcutView()->items()[1]), "2");
    // The main tab bar gives each tab its own item after making it.
    campus->setTabBarItem(UITabBarItem::initWithTitle("校园", nullptr, nullptr));
    EXPECT_EQ(campus->tabBarItem()->badgeValue(), "2");
}

TEST_F(CampusTabTest, ChoosingTheTabAgainGoesBackToTheTopOnlyWhileRequestsWait) {
    openTab();
    auto table = campus->table();
    // Moves the list away from the top, so that staying put and scrolling back can be told apart.
    // With no requests waiting, the first reselection must leave the 60 points alone.
    table->setContentOffset(CGPointMake(0, 60));
    campus->didSelectTabBar();
    driver.settle();
    EXPECT_EQ(table->contentOffset(), CGPointMake(0, 60));
    contacts->applyContactsCount = 1;
    campus->didSelectTabBar();
    driver.settle();
    EXPECT_EQ(table->contentOffset(), CGPointMake(0, 0));
}

// Puts the tab where the app has it, inside the main tab bar, because the red dot is laid on that
// bar. Tests here call openMain() in place of openTab().
class CampusOnMainTabBarTest : public CampusTabTest {
protected:
    void openMain() {
        // The app's window holds the main tab bar, as after a sign-in.
        app = std::make_shared<UIApplicationDelegate>();
        // The delegate and its window are set before the main tab bar is made, so they can be
        // found through the application from the start. Keeping the delegate in a member makes it
        // last as long as the test object.
        app->window = window;
        UIApplication::sharedApplication()->setDelegate(app);
        main = MISMainViewController::create();
        show(main);
        driver.settle();
        // The campus tab is the third, at index 2, and sits at the root of its own navigation
        // stack. Both casts are checked, so a change in the order of the tabs fails here and not
        // at a later null pointer.
        auto nav = std::dynamic_pointer_cast<MISNavigationViewController>(main->viewControllers()[2]);
        ASSERT_TRUE(nav);
        campus = std::dynamic_pointer_cast<MISCampusViewController>(nav->viewControllers().front());
        ASSERT_TRUE(campus);
    }
    std::shared_ptr<MISMainViewController> main;
    std::shared_ptr<UIApplicationDelegate> app;
};

TEST_F(CampusOnMainTabBarTest, TheRedDotLiesOnTheMainTabBarRightOfTheThirdTabAndStaysHidden) {
    contacts->applyContactsCount = 4;
    openMain();
    EXPECT_EQ(main->tabBar()->items()[2]->badgeValue(), "4");
    contacts->applyContactsCount = 5;
    auto dot = campus->notifyView();
    EXPECT_EQ(dot->superview(), main->tabBar());
    // 5/8 of the width is the middle of the third of four equal tabs: 234.375, and 10 points
    // further right gives x = 244.375.
    EXPECT_EQ(dot->frame(), CGRectMake(375.0 * 5 / 8 + 10, 2.5, 10, 10));
    EXPECT_TRUE(dot->isHidden());
    EXPECT_EQ(main->tabBar()->items()[2]->badgeValue(), "5");
}

// Three counts and what must come of them: the number on the tab, if there is one, and whether the
// red dot shows. No case expects both.
struct UnreadCase {
    const char* name;
    int64_t requests, notices, comments;
    std::optional<std::string> badge;
    bool dot;
};

class CampusUnreadTest : public CampusOnMainTabBarTest, public ::testing::WithParamInterface<UnreadCase> {};

TEST_P(CampusUnreadTest, RequestsComeFirstThenCommentNoticesThenTheRedDot) {
    openMain();
    const auto& c = GetParam();
    // The three counts are stored with setSilently() and then judged together by the one call to
    // updateUnReadCount(), so no half-set combination is what the test sees.
    contacts->applyContactsCount.setSilently(c.requests);
    auto notices = MISNoticeDataHandler::handler();
    notices->unReadNoticeCount.setSilently(c.notices);
    notices->unReadCommentNoticeCount.setSilently(c.comments);
    campus->updateUnReadCount();
    EXPECT_EQ(campus->tabBarItem()->badgeValue(), c.badge);
    EXPECT_EQ(campus->notifyView()->isHidden(), !c.dot);
}

// Requests win: 2, 5 and 1 give the badge "2". Without requests the notice count decides whether
// anything shows, so 0 notices with 3 comments, or -1 with 5, give neither badge nor dot. With 3
// notices, 2 comments give the badge "2", while no comments leave just the dot.
INSTANTIATE_TEST_SUITE_P(Counts, CampusUnreadTest,
                         ::testing::Values(UnreadCase{"Requests", 2, 5, 1, "2", false},
                                           UnreadCase{"Nothing", 0, 0, 3, std::nullopt, false},
                                           UnreadCase{"Comments", 0, 3, 2, "2", false},
                                           UnreadCase{"OtherNotices", 0, 3, 0, std::nullopt, true},
                                           UnreadCase{"NegativeNotices", 0, -1, 5, std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Entries nothing on the screen reaches ------------------------------------------------------

TEST_F(CampusTabTest, TheKeptWebEntriesOpenTheirServersPages) {
    openTab();
    MISConfig::setHttpServerURL(MISConfig::HttpServer::ReadingWeb, "http://read.test");
    MISConfig::setHttpServerURL(MISConfig::HttpServer::ResourceCloudWeb, "http://cloud.test");
    MISConfig::setHttpServerURL(MISConfig::HttpServer::LearnWeb, "http://learn.test");
    // Each entry is wrapped in a function so that it runs inside the loop, one at a time, with the
    // servers already set. The class and campus entries open the same address, which carries the
    // user's phone number; the last entry passes its address through requestWithURL() first.
    const std::pair<std::function<void()>, std::string> entries[] = {
        {[&] { campus->goSchoolLibrary(); }, "http://read.test/hy/userLoginHyServlet"},
        {[&] { campus->goResourceCloud(); }, "http://cloud.test/apps/growup/Index/ziyuanyun"},
        {[&] { campus->goKeepOnLearn(); }, "http://learn.test/"},
        {[&] { campus->showClassHTML(); }, std::string(kAdminWeb) + "/QlSendMesHtml5/phone/openSchoolPhone.action?mobile=13800000001"},
        {[&] { campus->showCampusHTML(); }, std::string(kAdminWeb) + "/QlSendMesHtml5/phone/openSchoolPhone.action?mobile=13800000001"},
        {[&] { campus->requestWebViewWithURL("http://any.test/x"); },
         MISWebViewController::requestWithURL("http://any.test/x", true).url},
    };
    for (const auto& [open, url] : entries) {
        open();
        driver.settle();
        EXPECT_EQ(shownURL(), url);
        EXPECT_TRUE(driver.topController()->hidesBottomBarWhenPushed()) << url;
        // Back to the tab before the next entry, so each address is read from a page opened from
        // the root and not from one stacked on the page before.
        stack->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(CampusTabTest, TheCarePageEntryPushesTheCarePage) {
    openTab();
    // Called directly, as no shortcut in the grid leads to this page.
    campus->goSecurityPage();
    driver.settle();
    auto page = std::dynamic_pointer_cast<MISSecurityViewController>(driver.topController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

TEST_F(CampusTabTest, TheClassCircleEntrySendsItsEventAndOpensTheClassList) {
    openTab();
    const size_t mark = platform::sdk::Analytics::events().size();
    campus->goClassCircle();
    driver.settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<MISClassViewController>(driver.topController()));
    // The whole list of new events is compared, so the class page must not send any of its own
    // while it opens.
    EXPECT_EQ(eventsSince(mark), std::vector<std::string>{"event_schoolyard_forum"});
}

} // namespace
