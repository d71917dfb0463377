// The personal page over a signed-in session: its rows from the account, the profile
// and topic count asked for at each appearance and shown once stored, the pages its rows
// open, and the message tab's settings button that opens it.
#include "Shell/SettingsTestSupport.h"

#include "Campus/MISWebViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Forum/MISUserPageViewController.h"
#include "Messaging/MISMessageViewController.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UIWebView.h"
#include "Shell/Profile/MISUserInfoViewController.h"
#include "Shell/Settings/MISMeViewController.h"
#include "Shell/Settings/MISSettingViewController.h"
#include "Shell/Settings/MISTeachInfoViewController.h"

#include <functional>

using namespace settingstest;
using namespace platform::ui;

// Opens the personal page with image loads held and analytics running, so a test can see which
// picture was asked for and which events were sent.
class PersonalPageTest : public SettingsFixture {
protected:
    void SetUp() override {
        // The base comes first, because the tests build on the session and settings it prepares.
        SettingsFixture::SetUp();
        // A held load stays in pendingURLs until a test ends it, so nothing depends on a network
        // or on timing.
        ImageLoader::setHoldsLoads(true);
        platform::sdk::Analytics::startWithAppkey("key");
    }
    std::shared_ptr<MISMeViewController> openPage() {
        page = open(MISMeViewController::create());
        return page;
    }
    // Answers the topic count request 0x1259 with its reply 0x1260. The body is the user's id as a
    // long, then the count as an int, and the 0 before it marks success, where the refusals below
    // pass 1.
    void answerTopicCount(int64_t userId, int32_t count) {
        reply(0x1260, 0, bytesOf([&](MISMessagePacket& p) {
                  p.appendLong(userId);
                  p.appendInt(count);
              }));
    }
    // The body is the account's id in eight bytes, high byte first: 0x2A is 42.
    std::string ownId() const { return requestHex(0x1237, testsupport::hex("00 00 00 00 00 00 00 2A")); }
    // The same body as the profile request, told apart by its command.
    std::string ownTopics() const { return requestHex(0x1259, testsupport::hex("00 00 00 00 00 00 00 2A")); }

    std::shared_ptr<MISMeViewController> page;
};

TEST_F(PersonalPageTest, TheRowsShowTheAccount) {
    // A count of zero is still a count: the row says \"共0条内容\" and doesn't leave its content out.
    setting->topicCount = 0;
    openPage();
    EXPECT_NE(driver.snapshot().find("navbar \"设置\""), std::string::npos) << driver.snapshot();
    EXPECT_EQ(rows(page), "cell 0.0 (MISSettingAvatarTitleSelectCell) disclosure\n"
                          "  label \"我的信息\"\n  image \"Avatar_default_small.png\"\n"
                          "cell 1.0 (MISSettingTitleContentCell)\n  label \"我的账号\"\n  label \"13800000001\"\n"
                          "cell 1.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"我的主页\"\n  label \"共0条内容\"\n"
                          "cell 1.2 (MISSettingTitleContentSelectCell) disclosure\n  label \"教学信息\"\n"
                          "cell 2.0 (MISSettingTitleContentSelectCell) disclosure\n  label \"功能设置\"\n"
                          "cell 2.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"意见反馈\"\n");
    // The avatar row is taller than the others, 80 points against 44.
    EXPECT_EQ(page->table()->rectForRowAtIndexPath(at(0, 0)).height(), 80);
    EXPECT_EQ(page->table()->rectForRowAtIndexPath(at(1, 0)).height(), 44);
    EXPECT_EQ(page->table()->style(), UITableViewStyle::Grouped);
}

TEST_F(PersonalPageTest, ARegisteredOnlyAccountHasNoTeachingRow) {
    // Each pair is the flag and the number of rows expected in the account section. Zero keeps the
    // teaching row; 1 and -4 both drop it, so the test is for non-zero and not for one.
    const std::vector<std::pair<int32_t, int64_t>> cases{{0, 3}, {1, 2}, {-4, 2}};
    for (const auto& [isRegisterUser, rowsInSection1] : cases) {
        setting->isRegisterUser = isRegisterUser;
        // The flag is set first and a new page opened for each case, so each page is built with
        // its own value.
        openPage();
        EXPECT_EQ(page->table()->numberOfRowsInSection(1), rowsInSection1) << isRegisterUser;
        // Back to the root, so that the next case's page does not stack on this one.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(PersonalPageTest, EachAppearanceAsksForTheProfileAndTheTopicCount) {
    openPage();
    // Opening the page is its first appearance, and one request of each kind goes out.
    EXPECT_EQ(requestsOf(0x1237), (std::vector<std::string>{ownId()}));
    EXPECT_EQ(requestsOf(0x1259), (std::vector<std::string>{ownTopics()}));
    // The settings as the profile's requester, so the reply is taken.
    EXPECT_TRUE(session->isCurrentUser(setting.get()));

    // Answered (refused), so that the next ask of each goes out at once.
    reply(0x1238, 1, errorText(""));
    // A refusal ends an ask just as a success does. While one is unanswered, a further appearance
    // might not send another, and the counts below would fall short.
    reply(0x1260, 1, errorText(""));
    tapRow(page, 2, 0);
    // The list grows over the whole test, so a size still at one means that the covered page sent
    // nothing.
    EXPECT_EQ(requestsOf(0x1237).size(), 1u) << "not while covered";
    driver.back();
    // Returning is a second appearance: the first request is still in the list and an equal one
    // follows it.
    EXPECT_EQ(requestsOf(0x1237), (std::vector<std::string>{ownId(), ownId()}));
    EXPECT_EQ(requestsOf(0x1259), (std::vector<std::string>{ownTopics(), ownTopics()}));
}

TEST_F(PersonalPageTest, TheStoredTopicCountAndPictureShowAtOnce) {
    // With no picture address nothing is loading at first, so the load seen later can come from
    // the change alone.
    setting->avatarURL = "";
    openPage();
    answerTopicCount(kTeacherId, 5);
    EXPECT_EQ(rowText(page, 1, 1),
              "cell 1.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"我的主页\"\n  label \"共5条内容\"\n");
    // Another user's count is not the account's.
    answerTopicCount(43, 9);
    // The reply names user 43, so its 9 is not taken and the row stays at 5.
    EXPECT_EQ(rowText(page, 1, 1),
              "cell 1.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"我的主页\"\n  label \"共5条内容\"\n");

    EXPECT_TRUE(ImageLoader::pendingURLs().empty());
    // The setting holds two addresses joined by \"#\", the big picture before it and the small one
    // after. The row loads the small one, as soon as the setting changes and without the page
    // appearing again.
    setting->avatarURL = "http://a/big2.jpg#http://a/small2.jpg";
    EXPECT_EQ(ImageLoader::pendingURLs(), (std::vector<std::string>{"http://a/small2.jpg"}));
}

TEST_F(PersonalPageTest, APictureSetBeforeTheLoadShowsAtTheLoad) {
    setting->avatarURL = "";
    // Creating the page doesn't load its view, which leaves a gap in which the setting can change.
    auto made = MISMeViewController::create();
    setting->avatarURL = "http://a/big.jpg#http://a/small.jpg";
    EXPECT_FALSE(made->isViewLoaded());
    // The change must neither start a load nor force the view to load early.
    EXPECT_TRUE(ImageLoader::pendingURLs().empty());
    page = open(made);
    // Loading the view reads the setting as it is now, so the picture set in the gap is the one
    // asked for.
    EXPECT_EQ(ImageLoader::pendingURLs(), (std::vector<std::string>{"http://a/small.jpg"}));
    // Until it arrives, and when it fails, the placeholder shows.
    ImageLoader::failLoad("http://a/small.jpg", "offline");
    driver.settle();
    EXPECT_NE(rowText(page, 0, 0).find("image \"Avatar_default_small.png\""), std::string::npos) << rowText(page, 0, 0);
}

TEST_F(PersonalPageTest, AnEmptyNumberShowsAnEmptyAccountRowThatOpensNothing) {
    setting->phoneNumber = "";
    openPage();
    // An empty content adds no second label, so the row's text ends after its title.
    EXPECT_EQ(rowText(page, 1, 0), "cell 1.0 (MISSettingTitleContentCell)\n  label \"我的账号\"\n");
    tapRow(page, 1, 0);
    EXPECT_EQ(nav->viewControllers().back(), page);
    // The account row has no page to open, and a tap on it sends no event either.
    EXPECT_TRUE(platform::sdk::Analytics::events().empty());
}

// One tappable row, with a check of the page it opens and the analytics event it sends.
struct PersonalRow {
    const char* name;
    int64_t section, row;
    // Gets the screen on top of the stack after the tap. It must accept a screen of any type and
    // answer false for the wrong one, not crash on it.
    std::function<bool(const std::shared_ptr<UIViewController>&)> opens;
    const char* event;
};
void PrintTo(const PersonalRow& r, std::ostream* os) { *os << r.name; }

// Deriving from PersonalPageTest brings its SetUp, without which no analytics session would have
// been started for the events compared here.
class PersonalPageRowTest : public PersonalPageTest, public ::testing::WithParamInterface<PersonalRow> {};

TEST_P(PersonalPageRowTest, EachRowSendsItsEventAndOpensItsPageWithTheTabBarHidden) {
    const PersonalRow& r = GetParam();
    openPage();
    tapRow(page, r.section, r.row);
    auto top = nav->viewControllers().back();
    EXPECT_TRUE(r.opens(top));
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    // The whole list is compared, so opening the page must add no event of its own and the tap
    // exactly one.
    EXPECT_EQ(platform::sdk::Analytics::events(), (std::vector<std::string>{r.event}));
    driver.back();
    EXPECT_FALSE(page->table()->indexPathForSelectedRow());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PersonalPageRowTest,
    ::testing::Values(
        PersonalRow{"Profile", 0, 0,
                    [](const auto& vc) { return std::dynamic_pointer_cast<MISUserInfoViewController>(vc) != nullptr; },
                    "event_setting_myinfo"},
        PersonalRow{"OwnHomepage", 1, 1,
                    [](const auto& vc) {
                        // The type alone would accept any user's homepage, so the id must be the
                        // account's and the title the one for one's own page.
                        auto home = std::dynamic_pointer_cast<MISUserPageViewController>(vc);
                        return home && home->userId() == kTeacherId && home->title() == "我的主页";
                    },
                    "event_setting_myhomepage"},
        PersonalRow{"TeachingInformation", 1, 2,
                    [](const auto& vc) { return std::dynamic_pointer_cast<MISTeachInfoViewController>(vc) != nullptr; },
                    "event_setting_myhomepage"},
        PersonalRow{"Settings", 2, 0,
                    [](const auto& vc) { return std::dynamic_pointer_cast<MISSettingViewController>(vc) != nullptr; },
                    "event_setting_class_info"},
        PersonalRow{"Feedback", 2, 1,
                    [](const auto& vc) {
                        // With the user's data: the session has no web session id yet.
                        auto web = std::dynamic_pointer_cast<MISWebViewController>(vc);
                        // The order matters: each step is checked for null before the next goes
                        // through it. The last condition fixes the end of the configured address
                        // itself, because comparing with feedbackPageURL() alone would follow any
                        // change made to it.
                        return web && web->webView() && web->webView()->request() &&
                               web->webView()->request()->url ==
                                   MISConfig::feedbackPageURL() + "/sid/platform:ios" &&
                               MISConfig::feedbackPageURL().ends_with("/feed/feedback");
                    },
                    "event_setting_feedback"}),
    [](const ::testing::TestParamInfo<PersonalRow>& info) { return std::string(info.param.name); });

// ---- The way in: the message tab's settings button ---------------------------------------------------------

class PersonalPageFromTheMessageTabTest : public sessiontest::SessionFixture {};

TEST_F(PersonalPageFromTheMessageTabTest, TheSettingsButtonOpensThePersonalPageWithTheTabBarHidden) {
    signedInOnTheMainPage();
    // This fixture does not run PersonalPageTest's SetUp, so analytics is started here, ahead of
    // the tap whose event is compared.
    platform::sdk::Analytics::startWithAppkey("key");
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonSetting"));
    auto top = driver.topController();
    ASSERT_NE(std::dynamic_pointer_cast<MISMeViewController>(top), nullptr) << driver.snapshot();
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    // The flag above only asks for the bar to be hidden; this checks that the tab bar really is.
    EXPECT_TRUE(top->tabBarController()->tabBar()->isHidden());
    EXPECT_EQ(platform::sdk::Analytics::events(), (std::vector<std::string>{"event_setting"}));
    // And back to the message tab with the bar.
    driver.back();
    // The pop must uncover the message screen itself, not merely take the personal page away.
    EXPECT_NE(std::dynamic_pointer_cast<MISMessageViewController>(driver.topController()), nullptr);
}
