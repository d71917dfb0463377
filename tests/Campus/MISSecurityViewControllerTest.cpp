// The care page in a tab's navigation stack against a loopback open API: its rows by
// account, the refused and the opened attendance page, the disclaimer before the safe-use
// page (kept hidden by its toggle), the banners asked for on every appearance, the left
// item of a signed-out user, and the school choice of the location service.
#include "support/DemoSchool.h"
#include "support/FakeMessageServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/OverlayTexts.h"
#include "support/UIFixture.h"

#include "Campus/SafeServiceTestSupport.h"

#include "Campus/MISSafeStatementController.h"
#include "Campus/MISSecurityCell.h"
#include "Campus/MISSecurityUseViewController.h"
#include "Campus/MISSecurityViewController.h"
#include "Campus/MISWXWebViewController.h"
#include "Campus/MISWebViewController.h"
#include "Core/AppDelegate.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Protocol/Chat/MISPushSystemMessageProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISNavigationViewController.h"

#include "Platform/Bundle.h"
#include "Platform/NotificationCenter.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIWindow.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace platform::ui;

namespace {

// Tests the care page as the root of a tab's stack, with a loopback server answering its banner
// requests. SetUp() directs the page to test addresses and prepares a reply that brings no
// banners; open() then shows the page and waits for its first request. A test that needs other
// banners, another account or a signed-out user therefore changes these before open(). Later
// replies are awaited with waitForBanners() when the list is to change and with
// waitForUnchangedBanners() when it is not. Other tests follow taps to the attendance, disclaimer,
// safe-use and banner pages, or call the school choice directly.
constexpr const char* kCareBannerPages[] = {"http://care.test/banner/1", "http://care.test/banner/2"};

// The data may be any JSON value, which lets a test send a string where the page expects a list.
std::string careBannerReply(int status, const nlohmann::json& data) {
    return nlohmann::json{{"status", status}, {"data", data}}.dump();
}

nlohmann::json careTwoBanners() {
    // The list is built with array() outright, so the outer level stays an array, while each inner
    // list of key and value pairs becomes an object.
    return nlohmann::json::array({{{"atturl", "http://care.test/pic/1.png"}, {"url", kCareBannerPages[0]}},
                                  {{"atturl", "http://care.test/pic/2.png"}, {"url", kCareBannerPages[1]}}});
}

// An application delegate that only counts the sign-in pages asked for.
struct CareLoginRecorder : AppDelegate {
    // A count and not a flag, so that a sign-in page asked for twice would show.
    int loginPages = 0;
    void loadLoginPage() override { ++loginPages; }
};

} // namespace

class MISSecurityViewControllerTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Image loads are held back, so the made-up picture addresses of the banners play no part
        // in the tests.
        ImageLoader::setHoldsLoads(true);
        // The server is a member and so already exists here. Its address must be in place before a
        // page is shown, because the page asks for its banners as it appears.
        MISConfig::setHttpServerURL(MISConfig::HttpServer::CareOpenAPI, http.baseURL());
        MISConfig::setHttpServerURL(MISConfig::HttpServer::AdminWeb, "http://admin.test:8089");
        // Status 0 leaves the page's list as it is, so unless a test changes this answer the page
        // stays without banners.
        http.answer("/getAd4", 200, careBannerReply(0, nlohmann::json::array()));
        setting = MISSetting::sharedSetting();
        // An id other than 0 stands for a signed-in user. The sign-in test sets it back to 0.
        setting->userId = 10001;
        setting->phoneNumber = "13800000001";
    }
    // The care page as the root of a tab's stack, its first banner request answered.
    void open() {
        care = MISSecurityViewController::create();
        stack = MISNavigationViewController::initWithRootViewController(care);
        tabs = UITabBarController::create();
        tabs->setViewControllers({stack}, false);
        show(tabs);
        // The count tells that the request has arrived, not that the page has used the reply.
        // Tests that look at the banners therefore wait once more with waitForBanners().
        ASSERT_TRUE(runUntil([&] { return http.requestCount("/getAd4") >= 1; }));
        driver.settle();
    }
    // Waits until the page has asked for its banners `count` times and, for a reply that
    // changes nothing, until a request of the test's own sent afterwards is answered.
    void waitForUnchangedBanners(size_t count) {
        ASSERT_TRUE(runUntil([&] { return http.requestCount("/getAd4") >= count; }));
        bool answered = false;
        // An ignored reply leaves nothing to wait for. This second list sends a request of its own
        // after the page's request has arrived, and once its callback has run, the page's earlier
        // reply is taken to have had its turn.
        MISBannerList probe;
        // The probe has its own path, so it does not add to the count of /getAd4 requests that the
        // tests compare.
        http.answer("/probe", 200, careBannerReply(1, nlohmann::json::array()));
        probe.fetch("QlClient.getAd4", "/probe", MISConfig::HttpServer::CareOpenAPI, [&] { answered = true; });
        ASSERT_TRUE(runUntil([&] { return answered; }));
        driver.settle();
    }
    // Waits until the page has asked for its banners `count` times and holds `banners`.
    void waitForBanners(size_t count, size_t banners) {
        // Both conditions are needed. The request is counted before its reply is used, and the
        // list may have the wanted size from an earlier reply: with two banners already held,
        // waiting for two alone would end at once.
        ASSERT_TRUE(runUntil([&] { return http.requestCount("/getAd4") >= count && care->adInfos().count() == banners; }));
        driver.settle();
    }
    // Reads the titles from the cells the table shows. A row without a cell, or with one of
    // another kind, is left out, so it turns up as a list that is too short.
    std::vector<std::string> rowTitles() {
        std::vector<std::string> titles;
        auto table = care->table();
        for (int64_t row = 0; row < table->numberOfRowsInSection(0); ++row)
            if (auto cell = std::dynamic_pointer_cast<MISSecurityCell>(table->cellForRowAtIndexPath({0, row})))
                titles.push_back(cell->titleLabel()->text());
        return titles;
    }
    std::shared_ptr<MISSafeStatementController> presentedStatement() const {
        auto presented = std::dynamic_pointer_cast<UINavigationController>(tabs->presentedViewController());
        // An empty stack is ruled out before front(), which is undefined on an empty vector.
        // Nothing presented, a controller of another kind or another first page all come out as
        // null, so tests need only compare with that.
        if (!presented || presented->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<MISSafeStatementController>(presented->viewControllers().front());
    }
    // Counts one event over the whole log, so other events in between do not matter. Tests compare
    // it with a count taken before the tap.
    size_t eventCount(const std::string& event) const {
        size_t n = 0;
        for (const auto& e : platform::sdk::Analytics::events())
            if (e == event) ++n;
        return n;
    }

    // Declared first and so destroyed last among these members, after the fixture has let go of
    // the page that sends requests to it.
    testsupport::LoopbackHttpServer http;
    std::shared_ptr<MISSetting> setting;
    std::shared_ptr<MISSecurityViewController> care;
    std::shared_ptr<MISNavigationViewController> stack;
    std::shared_ptr<UITabBarController> tabs;
};

// ---- The list ----------------------------------------------------------------------------------------

TEST_F(MISSecurityViewControllerTest, APlainListAboveTheTabBarWithTheCarouselAsItsHeader) {
    open();
    EXPECT_EQ(care->title(), "关爱");
    auto table = care->table();
    EXPECT_EQ(table->style(), UITableViewStyle::Plain);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyle::SingleLine);
    // The height is 667 - 113 = 554. The safe-use page gets 603 on the same screen, and the 49
    // between them is the tab bar, which is visible here and hidden there.
    EXPECT_EQ(table->frame(), (CGRect{{0, 0}, {375, 667 - 20 - 44 - 49}}));
    EXPECT_EQ(table->rowHeight(), 60);
    EXPECT_EQ(MISSecurityCell::heightForCell(), 60);
    auto header = table->tableHeaderView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->frame().size, (CGSize{375, 120}));
    auto carousel = care->adScrollView();
    EXPECT_EQ(carousel->superview(), header);
    EXPECT_EQ(carousel->frame(), (CGRect{{0, 0}, {375, 120}}));
    ASSERT_NE(carousel->placeholderImage, nullptr);
    EXPECT_EQ(carousel->placeholderImage->name(), "AdScrollViewBg");
    // The delegate is held weakly, since the page holds the carousel and a strong link back would
    // keep both alive. The page is cast to the interface first, because the address of a base may
    // differ from that of the whole object.
    EXPECT_EQ(carousel->delegate.lock().get(), static_cast<MISAdScrollViewDelegate*>(care.get()));
    // Signed in, the page has no left item of its own.
    EXPECT_EQ(care->navigationItem()->leftBarButtonItem(), nullptr);
}

struct CareRowsCase {
    const char* name;
    const char* phoneNumber;
    // In row order, as the list is compared as a whole and a swapped pair fails too.
    std::vector<std::string> titles;
};

class MISSecurityViewControllerRowsTest : public MISSecurityViewControllerTest,
                                          public ::testing::WithParamInterface<CareRowsCase> {};

TEST_P(MISSecurityViewControllerRowsTest, TheDemonstrationAccountSeesOnlyTheAttendanceRow) {
    // Replaces the number from SetUp() before open(), so that the page is built for the account of
    // the case.
    setting->phoneNumber = GetParam().phoneNumber;
    open();
    EXPECT_EQ(rowTitles(), GetParam().titles);
}

INSTANTIATE_TEST_SUITE_P(Accounts, MISSecurityViewControllerRowsTest,
                         ::testing::Values(CareRowsCase{"Demonstration", "13800000000", {"学生考勤"}},
                                           CareRowsCase{"Teacher", "13800000001", {"学生考勤", "孩子在哪儿"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISSecurityViewControllerTest, EachRowIsANewCellWithItsIconAndBoldTitle) {
    open();
    auto table = care->table();
    // Asks the page itself and not the table. The table would hand back the cell it already shows,
    // while the page makes a new one on each call, which the comparison further down relies on.
    auto first = std::dynamic_pointer_cast<MISSecurityCell>(care->cellForRowAtIndexPath(*table, {0, 0}));
    auto second = std::dynamic_pointer_cast<MISSecurityCell>(care->cellForRowAtIndexPath(*table, {0, 1}));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, care->cellForRowAtIndexPath(*table, {0, 0}));
    EXPECT_EQ(first->iconImageView()->image()->name(), "CheckIn");
    EXPECT_EQ(second->iconImageView()->image()->name(), "Location");
    auto icon = first->iconImageView();
    EXPECT_EQ(icon->frame(), (CGRect{{10, 5}, {50, 50}}));
    EXPECT_EQ(icon->layer().cornerRadius, 2);
    EXPECT_EQ(icon->contentMode(), UIViewContentMode::ScaleAspectFill);
    EXPECT_TRUE(icon->clipsToBounds());
    auto title = first->titleLabel();
    // The title starts at 10 + 50 + 10 = 70, the icon's left edge, its width and a gap. In the row
    // of 60 the icon is centred by 5 + 50 + 5 and the title by 15 + 30 + 15.
    EXPECT_EQ(title->frame(), (CGRect{{70, 15}, {160, 30}}));
    EXPECT_EQ(title->font(), UIFont::boldSystemFontOfSize(15));
    EXPECT_EQ(title->textColor(), UIColor::blackColor());
    EXPECT_EQ(title->textAlignment(), NSTextAlignment::Left);
    // The rows are on screen as cells of the page's own kind.
    EXPECT_NE(driver.query(Driver::byImage("CheckIn")), nullptr);
    EXPECT_NE(driver.query(Driver::byText("孩子在哪儿")), nullptr);
}

// ---- Attendance ----------------------------------------------------------------------------------------

TEST_F(MISSecurityViewControllerTest, ASelfRegisteredAccountIsRefusedAttendance) {
    // Only this mark sets the account apart from the one in the next test, where the same tap
    // opens the page.
    setting->isRegisterUser = 1;
    open();
    driver.tap(Driver::byText("学生考勤"));
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->title(), "提示");
    EXPECT_EQ(driver.topAlert()->message(), "注册用户不可用此功能");
    // One controller is the care page alone. The count is checked with the alert up and again
    // after it is closed, so a push that merely waits for the button would be found.
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    driver.pickButton("确定");
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    // The selection is cleared although no page was opened, so a refused row does not stay
    // highlighted.
    EXPECT_EQ(care->table()->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(MISSecurityViewControllerTest, AttendanceOpensTheCheckInPageOfTheAdministratorsServer) {
    open();
    driver.tap(Driver::byText("学生考勤"));
    auto page = std::dynamic_pointer_cast<MISWebViewController>(driver.topController());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->request());
    const std::string prefix = "http://admin.test:8089/QlSendMesHtml5/webs/cinAction!in.action?data=";
    // With position 0 rfind() can match only at the start, so a result of 0 means that the URL
    // begins with the prefix. What follows "data=" is not compared; the next check only requires
    // that there is something.
    EXPECT_EQ(page->request()->url.rfind(prefix, 0), 0u) << page->request()->url;
    EXPECT_GT(page->request()->url.size(), prefix.size());
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_TRUE(driver.dialogs().empty());
    driver.back();
    EXPECT_EQ(driver.topController(), care);
    // Coming back must leave no row selected, just as after a refusal.
    EXPECT_EQ(care->table()->indexPathForSelectedRow(), std::nullopt);
}

// ---- The location row: the disclaimer, then the safe-use page -----------------------------------------

TEST_F(MISSecurityViewControllerTest, TheLocationRowShowsTheDisclaimerAndItsAcceptanceOpensTheSafeUsePage) {
    open();
    const size_t alerts = eventCount("event_safe_alter");
    driver.tap(Driver::byText("孩子在哪儿"));
    // The event belongs to the tap on the row and not to the disclaimer: the test with the hidden
    // disclaimer finds it as well.
    EXPECT_EQ(eventCount("event_safe_alter"), alerts + 1);
    auto statement = presentedStatement();
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(driver.topController(), statement);
    EXPECT_EQ(statement->title(), "免责声明");
    EXPECT_EQ(statement->textView()->text(), MISSafeStatementController::statementText());
    driver.tap(Driver::byText("好的，我知道了"));
    // Acceptance first closes the presented stack and then pushes the safe-use page on the tab's
    // own stack, so both changes have to be over before the top controller is read.
    driver.settle();
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    auto safeUse = std::dynamic_pointer_cast<MISSecurityUseViewController>(driver.topController());
    ASSERT_NE(safeUse, nullptr);
    // The care page and the safe-use page. The disclaimer had a stack of its own and leaves
    // nothing behind in this one.
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_TRUE(safeUse->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs->tabBar()->isHidden());
}

TEST_F(MISSecurityViewControllerTest, TheCancelItemOfTheDisclaimerClosesItAndOpensNothing) {
    open();
    driver.tap(Driver::byText("孩子在哪儿"));
    ASSERT_NE(presentedStatement(), nullptr);
    driver.back(); // the cancel item of the presented stack's first page
    driver.settle();
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_EQ(driver.topController(), care);
    // Cancelling must not store the choice, or the next tap would skip a disclaimer that was never
    // accepted.
    EXPECT_FALSE(setting->isHidenSafeStatement());
}

TEST_F(MISSecurityViewControllerTest, OnceHiddenTheDisclaimerIsSkippedAlsoAfterARestart) {
    open();
    driver.tap(Driver::byText("孩子在哪儿"));
    // The toggle is tapped before accepting, while the page is still up; the choice is stored at
    // once and does not wait for acceptance.
    driver.tap(Driver::byText("下次不再显示"));
    EXPECT_TRUE(setting->isHidenSafeStatement());
    driver.tap(Driver::byText("好的，我知道了"));
    driver.settle();
    ASSERT_NE(std::dynamic_pointer_cast<MISSecurityUseViewController>(driver.topController()), nullptr);
    // Back to the care page, so that the same row can be tapped a second time in the same run.
    driver.back();
    EXPECT_EQ(driver.topController(), care);

    const size_t alerts = eventCount("event_safe_alter");
    driver.tap(Driver::byText("孩子在哪儿"));
    EXPECT_EQ(eventCount("event_safe_alter"), alerts + 1);
    // Nothing is presented this time, and the tap alone leads to the safe-use page.
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MISSecurityUseViewController>(driver.topController()), nullptr);

    // The choice lives in the user defaults.
    restartApp();
    // Fetched anew and not read through the member, which was taken before the restart.
    EXPECT_TRUE(MISSetting::sharedSetting()->isHidenSafeStatement());
}

// ---- Banners -------------------------------------------------------------------------------------------

TEST_F(MISSecurityViewControllerTest, TheBannersAreAskedForWithTheCarePagesOperationAndKey) {
    // Replaces the empty answer from SetUp() and has to stand before open(), which already sets
    // off the first request.
    http.answer("/getAd4", 200, careBannerReply(1, careTwoBanners()));
    open();
    const auto requests = http.requestsTo("/getAd4");
    // A single appearance gives a single request. The assertion also guards the access to the
    // first element.
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.params.at("Operate"), "QlClient.getAd4");
    EXPECT_EQ(request.params.at("API_KEY"), "e01ead219f2ff07518ff245a3c89aaac");
    // Only their presence is checked and not their values, of which the time at least changes from
    // run to run.
    for (const char* signed_ : {"Version", "Time", "Sign"}) EXPECT_EQ(request.params.count(signed_), 1u) << signed_;
    // Nothing of the campus tab's list goes to the care page's server.
    EXPECT_EQ(http.requestCount("/getAd2"), 0u);
}

TEST_F(MISSecurityViewControllerTest, AReplyWithStatusOneFillsTheCarouselAndABannerTapOpensItsPage) {
    http.answer("/getAd4", 200, careBannerReply(1, careTwoBanners()));
    open();
    // open() returns once the request has arrived, so the two banners themselves have to be waited
    // for.
    waitForBanners(1, 2);
    auto carousel = care->adScrollView();
    EXPECT_EQ(care->numberOfPagesInAdScrollView(*carousel), 2);
    EXPECT_EQ(care->imageURLAtPageIndex(*carousel, 1), "http://care.test/pic/2.png");
    // Two pages and their two copies, advancing by themselves.
    size_t pageViews = 0;
    // Other subviews of the scroll view are told apart by their tags, as those of the pages start
    // at kPageTagBase. Two banners and a copy of each make four.
    for (const auto& view : carousel->scrollView()->subviews())
        if (view->tag() >= MISAdScrollView::kPageTagBase) ++pageViews;
    EXPECT_EQ(pageViews, 4u);
    EXPECT_NE(carousel->timerSource(), nullptr);

    // The offset from the tag base is the page index, so 0 is the first banner and must open the
    // first address.
    driver.tap(Driver::byTag(MISAdScrollView::kPageTagBase + 0));
    auto page = std::dynamic_pointer_cast<MISWXWebViewController>(driver.topController());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->request());
    // Compared by its start, so whatever the page adds after the banner's address does not matter.
    EXPECT_EQ(page->request()->url.rfind(kCareBannerPages[0], 0), 0u) << page->request()->url;
    EXPECT_TRUE(page->showActionButton);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

TEST_F(MISSecurityViewControllerTest, EveryAppearanceAsksAgainAndOnlyStatusOneChangesTheBanners) {
    http.answer("/getAd4", 200, careBannerReply(1, careTwoBanners()));
    open();
    waitForBanners(1, 2);

    // One reply and the number of banners the page must hold after it; for an ignored reply that
    // is the number it held before.
    struct Step {
        const char* name;
        int status;
        std::string body;
        size_t banners;
    };
    // The order matters, as each step starts from the result of the last. The first three replies
    // are ignored and must keep the two banners. Status 1 without an array empties the list, the
    // next reply fills it again, and so the last one has something to clear. From the two of
    // open() the counts run 2, 2, 2, 0, 2, 0.
    const Step steps[] = {
        {"status 0", 200, careBannerReply(0, nlohmann::json::array()), 2},
        {"not JSON", 200, "<html>busy</html>", 2},
        {"not found", 404, "", 2},
        {"status 1, no array", 200, careBannerReply(1, "x"), 0},
        {"status 1, two again", 200, careBannerReply(1, careTwoBanners()), 2},
        {"status 1, empty", 200, careBannerReply(1, nlohmann::json::array()), 0},
    };
    // The request made during open() is the first one.
    size_t asked = 1;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The new answer is in place before the page appears again, since that appearance sends
        // the request.
        http.answer("/getAd4", step.status, step.body);
        // Another page over the care page and back: the care page appears again.
        stack->pushViewController(MISViewController::create(), false);
        driver.settle();
        driver.back();
        ++asked;
        // A reply that is to change the banners is waited for by its change.
        if (step.banners == care->adInfos().count())
            waitForUnchangedBanners(asked);
        else
            waitForBanners(asked, step.banners);
        // The waits accept a count of at least this size. Equality shows that one appearance sends
        // exactly one request.
        EXPECT_EQ(http.requestCount("/getAd4"), asked);
        EXPECT_EQ(care->adInfos().count(), step.banners);
        // The carousel's container stays the table's header even when the list has been emptied.
        EXPECT_EQ(care->table()->tableHeaderView(), care->adScrollView()->superview());
    }
}

TEST_F(MISSecurityViewControllerTest, TheDemoSchoolGivesTheCarePageOneBanner) {
    testsupport::FakeMessageServer messages;
    testsupport::LoopbackHttpServer demoWeb;
    testsupport::DemoSchool school;
    school.serve(messages, demoWeb);
    // Replaces the address from SetUp(), so the fixture's own server gets no banner request here.
    // That is why the page is built by hand: open() would wait for a request at that server in
    // vain.
    MISConfig::setHttpServerURL(MISConfig::HttpServer::CareOpenAPI, demoWeb.baseURL());
    care = MISSecurityViewController::create();
    stack = MISNavigationViewController::initWithRootViewController(care);
    tabs = UITabBarController::create();
    tabs->setViewControllers({stack}, false);
    show(tabs);
    ASSERT_TRUE(runUntil([&] { return care->adInfos().count() == 1; }));
    driver.settle();
    // The picture's address must begin with that of the demo server, so the school hands out links
    // to itself and not to a fixed host.
    EXPECT_EQ(care->adInfos().pictureURL(0).rfind(demoWeb.baseURL() + "/media/", 0), 0u);
    driver.tap(Driver::byTag(MISAdScrollView::kPageTagBase));
    auto page = std::dynamic_pointer_cast<MISWXWebViewController>(driver.topController());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->request());
    EXPECT_EQ(page->request()->url.rfind(care->adInfos().pageURL(0), 0), 0u);
}

// ---- Signed out ------------------------------------------------------------------------------------------

TEST_F(MISSecurityViewControllerTest, SignedOutTheBackItemLeadsToTheSignInPage) {
    auto app = std::make_shared<CareLoginRecorder>();
    UIApplication::sharedApplication()->setDelegate(app);
    // Has to be 0 before open(), because the left item depends on it: for a signed-in user there
    // is none.
    setting->userId = 0;
    open();
    auto item = care->navigationItem()->leftBarButtonItem();
    ASSERT_NE(item, nullptr);
    driver.back();
    EXPECT_EQ(app->loginPages, 1);
    // The application object is shared, so the recorder is taken out again before the test ends.
    UIApplication::sharedApplication()->setDelegate(nullptr);
}

// ---- The school choice -------------------------------------------------------------------------------

TEST_F(MISSecurityViewControllerTest, WithoutASchoolTheLocationServiceDoesNothing) {
    open();
    setting->hasSafeNotice = true;
    care->queryEcCode();
    driver.settle();
    EXPECT_TRUE(setting->hasSafeNotice.get());
    EXPECT_EQ(driver.topSheet(), nullptr);
    // Here a missing school passes in silence, whereas the safe-use page shows a toast. The whole
    // window is searched, so a toast placed outside the page's view would be found too.
    EXPECT_TRUE(testsupport::toastTexts(*window).empty());
    EXPECT_TRUE(stack->navigationBar()->isTranslucent());
}

TEST_F(MISSecurityViewControllerTest, OneSchoolGoesStraightOnAndMakesTheBarsOpaque) {
    open();
    setting->hasSafeNotice = true;
    // With a single school there is nothing to choose, so it is taken without a sheet.
    setting->ecCodeInfos = {safeservicetest::school("阳光实验小学", "EC01")};
    care->queryEcCode();
    driver.settle();
    EXPECT_EQ(driver.topSheet(), nullptr);
    EXPECT_FALSE(setting->hasSafeNotice.get());
    EXPECT_FALSE(stack->navigationBar()->isTranslucent());
    EXPECT_FALSE(tabs->tabBar()->isTranslucent());
    EXPECT_EQ(driver.topController(), care); // no page opens
}

TEST_F(MISSecurityViewControllerTest, BeforeSystemSevenTheBarsStayAsTheyAre) {
    // Set before the page is built. The notice is still cleared below, so the version decides only
    // about the bars and not about going on with the school.
    platform::Device::setSystemVersion("6.1");
    open();
    setting->hasSafeNotice = true;
    setting->ecCodeInfos = {safeservicetest::school("阳光实验小学", "EC01")};
    care->queryEcCode();
    EXPECT_FALSE(setting->hasSafeNotice.get());
    EXPECT_TRUE(stack->navigationBar()->isTranslucent());
    EXPECT_TRUE(tabs->tabBar()->isTranslucent());
}

TEST_F(MISSecurityViewControllerTest, TwoSchoolsAreOfferedOnASheetAndThePickedOneGoesOn) {
    open();
    setting->hasSafeNotice = true;
    setting->ecCodeInfos = {safeservicetest::school("阳光实验小学", "EC01"), safeservicetest::school("明德中学", "EC02")};
    care->queryEcCode();
    driver.settle();
    auto sheet = driver.topSheet();
    ASSERT_NO_FATAL_FAILURE(safeservicetest::expectTwoSchoolSheet(sheet));
    // The two schools take buttons 0 and 1, so cancel is 2. A school's button index is thus also
    // its index in the list.
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->shownFrom(), "view");
    driver.pickButton("取消");
    EXPECT_TRUE(setting->hasSafeNotice.get());
    // After cancelling the bar is unchanged, which leaves the second round to show the effect of a
    // real choice.
    EXPECT_TRUE(stack->navigationBar()->isTranslucent());

    care->queryEcCode();
    driver.settle();
    // Button 1, the second school, so a page that went on only for the first button would fail.
    driver.pickButton("明德中学");
    EXPECT_FALSE(setting->hasSafeNotice.get());
    EXPECT_FALSE(stack->navigationBar()->isTranslucent());
    EXPECT_FALSE(tabs->tabBar()->isTranslucent());
}

TEST_F(MISSecurityViewControllerTest, ASheetOfAnotherTagOrASchoolListThatChangedMeanwhileChangesNothing) {
    open();
    setting->hasSafeNotice = true;
    setting->ecCodeInfos = {safeservicetest::school("阳光实验小学", "EC01"), safeservicetest::school("明德中学", "EC02")};
    // A sheet the page did not put up, handed straight to its delegate method. Button 0 would be a
    // valid school here, so only the check of the tag keeps the notice from being cleared.
    auto other = UIActionSheet::initWithTitle("其他", nullptr, std::nullopt, std::nullopt, {"甲", "乙"});
    other->setTag(1001);
    care->didDismissWithButtonIndex(*other, 0);
    EXPECT_TRUE(setting->hasSafeNotice.get());

    // The list loses a school while the sheet is up: its second button is no school now.
    care->queryEcCode();
    driver.settle();
    // One school is left, so button 1 now lies past the end of the list. The index has to be
    // checked against the list as it is at dismissal, not as it was when the sheet was built.
    setting->ecCodeInfos.pop_back();
    driver.pickButton("明德中学");
    EXPECT_TRUE(setting->hasSafeNotice.get());

    // The list gains a school while the sheet is up: cancel stays cancel.
    setting->ecCodeInfos = {safeservicetest::school("阳光实验小学", "EC01"), safeservicetest::school("明德中学", "EC02")};
    care->queryEcCode();
    driver.settle();
    // With three schools the cancel button's index 2 is also the index of the new school. A check
    // against the length of the list alone would take cancel for that choice, so the cancel index
    // has to be told apart first.
    setting->ecCodeInfos.push_back(safeservicetest::school("育才小学", "EC03"));
    driver.pickButton("取消");
    EXPECT_TRUE(setting->hasSafeNotice.get());
}

// ---- System messages -------------------------------------------------------------------------------------

TEST_F(MISSecurityViewControllerTest, ThePageListensForSystemMessagesWhileItLives) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Others may be listening as well, so the count is compared with this one and not with 0 or 1.
    const size_t before = center.observerCount(MISPushSystemMessageNotify);
    {
        // This is the only reference the test holds to the page, so the end of the block destroys
        // it. The count after the block shows that the observer went with it.
        auto page = MISSecurityViewController::create();
        EXPECT_EQ(center.observerCount(MISPushSystemMessageNotify), before + 1);
        auto message = MISPushSystemMessageProtocol::create();
        message->notify_content = "孩子已到校";
        center.postNotificationName(MISPushSystemMessageNotify, message);
        // Objects of another kind, or none, are passed over.
        center.postNotificationName(MISPushSystemMessageNotify, std::string("text"));
        center.postNotificationName(MISPushSystemMessageNotify);
        // Reading the title shows that the page is still whole after a proper message, a string
        // and no object at all.
        EXPECT_EQ(page->title(), "关爱");
    }
    EXPECT_EQ(center.observerCount(MISPushSystemMessageNotify), before);
}
