// The campus tab's phone-book entries over a signed-in session on the fake message
// server: online the subscription query decides between the book and its web page,
// offline the stored subscription does; a refused query shows the server's text. Also
// the kept list row of the campus.
#include "Protocol/SessionTestSupport.h"
#include "support/OverlayTexts.h"

#include "Campus/MISCampusCell.h"
#include "Campus/MISCampusViewController.h"
#include "Campus/MISWebViewController.h"
#include "Contacts/MISPhoneBookClassListViewController.h"
#include "Contacts/MISPhoneBookViewController.h"
#include "Core/MISConfig.h"
#include "Messaging/MISBadgeView.h"
#include "Messaging/MISRedPointView.h"
#include "Shell/MISNavigationViewController.h"

#include "Platform/net/Reachability.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITabBarController.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using namespace sessiontest;

namespace {

constexpr const char* kPhoneBookAdminWeb = "http://admin.test:8089";

// What a phone-book entry led to, as read from the controller on top. Nothing means that the
// campus tab is still there.
enum class Opened { ClassBook, CampusBook, WebPage, Nothing };

// One row of the online test. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct PhoneBookCase {
    const char* name;
    int64_t book;          // 1 class, 2 campus
    int32_t userStatus;    // the query's answer
    Opened opened;
};

// Puts the campus tab in a navigation stack inside a tab bar, with a teacher signed in on the fake
// server, so that pushed pages and sent requests can both be observed.
class CampusPhoneBookTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        connectedTeacher();
        MISConfig::setHttpServerURL(MISConfig::HttpServer::AdminWeb, kPhoneBookAdminWeb);
        campus = MISCampusViewController::create();
        stack = MISNavigationViewController::initWithRootViewController(campus);
        tabs = UITabBarController::create();
        tabs->setViewControllers({stack}, false);
        show(tabs);
        driver.settle();
        // Signing in and showing the tab may send requests of their own. They are dropped after
        // settling, so the counts in the tests start at zero.
        server->clearRequests();
    }

    void open(int64_t book) {
        // Values other than the class book's go to the campus book.
        if (book == MISCampusViewController::kClassPhoneBook) campus->goClassPhonebookPage();
        else campus->goCampusPhonebookPage();
        driver.settle();
    }

    // Names the page on top and checks what that kind of page must have: a hidden bottom bar for
    // pushed pages, the title for the campus book and the full address for the web page.
    Opened opened() const {
        auto top = driver.topController();
        if (top == campus) return Opened::Nothing;
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        if (std::dynamic_pointer_cast<MISPhoneBookClassListViewController>(top)) return Opened::ClassBook;
        if (auto book = std::dynamic_pointer_cast<MISPhoneBookViewController>(top)) {
            EXPECT_EQ(book->title(), "校园电话本");
            return Opened::CampusBook;
        }
        if (auto page = std::dynamic_pointer_cast<MISWebViewController>(top)) {
            EXPECT_TRUE(page->request());
            // EXPECT_TRUE does not stop the function, so the request is tested again before it is
            // dereferenced.
            if (page->request()) {
                EXPECT_EQ(page->request()->url,
                          std::string(kPhoneBookAdminWeb) + "/QlSendMesHtml5/phone/openSchoolPhone.action?mobile=" +
                              kTeacherPhone);
            }
            return Opened::WebPage;
        }
        // An unknown page fails the test here, because returning Nothing alone would look like no
        // page at all.
        ADD_FAILURE() << "an unexpected page";
        return Opened::Nothing;
    }

    // The tab's own wait (a book opened shows its own while it fetches).
    bool waits() {
        driver.settle();
        // The text alone is not enough, as a book's own overlay may use it too. The overlay must
        // also lie on the campus view.
        for (const auto& overlay : driver.overlays())
            if (overlay->labelText() == "加载中..." && overlay->superview() == campus->view()) return true;
        return false;
    }

    std::shared_ptr<MISCampusViewController> campus;
    std::shared_ptr<MISNavigationViewController> stack;
    std::shared_ptr<UITabBarController> tabs;
};

class CampusPhoneBookOnlineTest : public CampusPhoneBookTest, public ::testing::WithParamInterface<PhoneBookCase> {};

TEST_P(CampusPhoneBookOnlineTest, TheSubscriptionQueryDecidesWhatOpens) {
    const auto& c = GetParam();
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::ReachableViaWiFi);
    // The event list may already hold entries, so its length is noted and the entry at that index
    // is the first one the tap adds.
    const size_t mark = platform::sdk::Analytics::events().size();
    open(c.book);
    EXPECT_EQ(platform::sdk::Analytics::events().at(mark),
              c.book == 1 ? "event_schoolyard_class_book" : "event_schoolyard_school_book");
    EXPECT_TRUE(waits());
    // The query's bytes are the same for both books, so the controller has to remember which one
    // was chosen until the answer arrives.
    EXPECT_EQ(campus->pbSelectType(), c.book);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x5107) == 1; }));
    EXPECT_EQ(testsupport::toHex(server->requestsWithCode(0x5107)[0].bytes), requestHex(0x5107, {0, 0, 0, 1}));
    // The request has gone out but nothing is pushed before the answer.
    EXPECT_EQ(driver.topController(), campus);
    // The answer's body is two integers. The first is the user's status, which varies with the
    // case; the second is 1 in all of them.
    reply(0x5108, 0, bytesOf([&](MISMessagePacket& p) {
              p.appendInt(c.userStatus);
              p.appendInt(1);
          }));
    EXPECT_FALSE(waits());
    EXPECT_EQ(opened(), c.opened);
}

// Only a status of 1 opens a book. Both 0 and 3 lead to the web page, so a non-zero status alone
// does not count as subscribed.
INSTANTIATE_TEST_SUITE_P(Answers, CampusPhoneBookOnlineTest,
                         ::testing::Values(PhoneBookCase{"ClassSubscribed", 1, 1, Opened::ClassBook},
                                           PhoneBookCase{"ClassNotSubscribed", 1, 0, Opened::WebPage},
                                           PhoneBookCase{"ClassOtherState", 1, 3, Opened::WebPage},
                                           PhoneBookCase{"CampusSubscribed", 2, 1, Opened::CampusBook},
                                           PhoneBookCase{"CampusNotSubscribed", 2, 0, Opened::WebPage}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CampusPhoneBookTest, ARefusedQueryShowsTheServersTextAndOpensNothing) {
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::ReachableViaWiFi);
    open(MISCampusViewController::kCampusPhoneBook);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x5107) == 1; }));
    // A non-zero result code carries the server's text instead of the two integers. The wait must
    // end here too, or the tab would stay covered.
    reply(0x5108, 4, errorText("查询失败"));
    EXPECT_FALSE(waits());
    EXPECT_EQ(testsupport::toastTexts(*campus->view()), std::vector<std::string>{"查询失败"});
    EXPECT_EQ(driver.topController(), campus);
}

TEST_F(CampusPhoneBookTest, OfflineTheStoredSubscriptionDecidesWithoutAsking) {
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
    const std::tuple<int64_t, bool, Opened> cases[] = {{1, true, Opened::ClassBook},
                                                       {1, false, Opened::WebPage},
                                                       {2, true, Opened::CampusBook},
                                                       {2, false, Opened::WebPage}};
    for (const auto& [book, ordered, expected] : cases) {
        SCOPED_TRACE(std::to_string(book) + (ordered ? " ordered" : " not ordered"));
        // One stored flag serves both books, so the chosen book decides just which page opens when
        // the flag is set.
        setting->hasOrderedPB = ordered;
        open(book);
        EXPECT_FALSE(waits());
        EXPECT_EQ(opened(), expected);
        // Returns to the campus tab, because the next round's opened() judges by the controller on
        // top.
        stack->popToRootViewControllerAnimated(false);
        driver.settle();
    }
    // Pending traffic is let through before counting, so that a query sent late would still show
    // up.
    settleIO();
    EXPECT_EQ(server->requestCount(0x5107), 0u);
}

TEST_F(CampusPhoneBookTest, TheCampusRowLaysItsPartsOutAcrossTheRow) {
    auto cell = platform::ui::create<MISCampusCell>(UITableViewCellStyle::Default, std::string("campus"));
    cell->setFrame(CGRectMake(0, 0, 375, MISCampusCell::heightForCell()));
    cell->titleLabel()->setText("校园电话本");
    cell->badgeView()->setBadgeValue(3);
    // The title and the badge value are set before the layout runs, since the dot's place depends
    // on where the title ends.
    cell->layoutIfNeeded();
    // The side margin is a share of the row's width: 0.045 * 375 = 16.875. The icon starts there
    // and the title at 16.875 + 40 + 10 = 66.875.
    const double margin = 0.045 * 375;
    const CGRect icon = cell->avatarImageView()->frame();
    EXPECT_DOUBLE_EQ(MISCampusCell::heightForCell(), 55);
    // The icon is centred in the row's height: (55 - 40) / 2 = 7.5.
    EXPECT_EQ(icon, CGRectMake(margin, (55 - 40) / 2.0, 40, 40));
    const CGRect title = cell->titleLabel()->frame();
    EXPECT_DOUBLE_EQ(title.origin.x, margin + 40 + 10);
    EXPECT_DOUBLE_EQ(title.midY(), 27.5);
    const CGRect dot = cell->notifyRedView()->frame();
    EXPECT_DOUBLE_EQ(dot.origin.x, title.maxX() + 10);
    EXPECT_DOUBLE_EQ(dot.size.width, 20);
    // The dot gets its frame even while hidden, so showing it later needs no new place.
    EXPECT_TRUE(cell->notifyRedView()->isHidden());
    const CGRect badge = cell->badgeView()->frame();
    // The badge is measured from the content view's right edge, not the cell's, because the
    // disclosure indicator can make the content view narrower.
    EXPECT_DOUBLE_EQ(badge.maxX(), cell->contentView()->bounds().width() - margin);
    EXPECT_DOUBLE_EQ(badge.midY(), 27.5);
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_DOUBLE_EQ(cell->titleLabel()->font().pointSize(), 15);
    EXPECT_DOUBLE_EQ(cell->avatarImageView()->layer().cornerRadius, 2);
}

} // namespace
