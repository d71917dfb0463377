// The safe-use page pushed over a tab's page: one section per partner safety app, the
// button that opens an installed app or its store page in the app's colour, the row's
// layout, and the location service behind the disclaimer with its school choice.
#include "support/OverlayTexts.h"
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Campus/SafeServiceTestSupport.h"

#include "Campus/MISSafeStatementController.h"
#include "Campus/MISSecurityUseCell.h"
#include "Campus/MISSecurityUseViewController.h"
#include "Core/MISSetting.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Shell/MISNavigationViewController.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UIWindow.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using testsupport::Pixel;

namespace {

// Tests the safe-use page as it is met in use, pushed over a tab's root page with the tab bar
// hidden. SetUp() fills the shared setting with an account, and open() builds the tabs, the stack
// and the page, so whatever the page must find on opening is set before that call. One part goes
// through the combinations of installed partner apps and taps each button. The other follows the
// location service from showStatementPage() through the disclaimer to queryEcCode() and the choice
// of a school. There the tests set hasSafeNotice to true and then look whether it was cleared,
// which happens once a school is settled on.
constexpr const char* kGuardScheme = "wxc4a91e0b7f3d6a58:";
// The colon belongs to the URL that is opened; where a test says which schemes can be opened, the
// same name stands without it.
constexpr const char* kWalkScheme = "wx8d2e7c1a4b9f06e3:";

} // namespace

class MISSecurityUseViewControllerTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        // gtest calls only this override, so the base fixture's set-up has to be called from here,
        // before the setting is filled.
        UIFixture::SetUp();
        setting = MISSetting::sharedSetting();
        setting->userId = 10001;
        setting->phoneNumber = "13800000001";
    }
    // The page pushed, the tab bar hidden, over the root of a tab's stack.
    void open() {
        root = MISViewController::create();
        stack = MISNavigationViewController::initWithRootViewController(root);
        tabs = UITabBarController::create();
        tabs->setViewControllers({stack}, false);
        show(tabs);
        page = MISSecurityUseViewController::create();
        // Has to come before the push, because the bar is hidden as part of pushing the page.
        page->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(page, false);
        driver.settle();
    }
    // Asks the live table, so the cell is the one on screen. A missing row or a cell of another
    // kind gives null, which callers assert against first.
    std::shared_ptr<MISSecurityUseCell> row(int64_t section) {
        return std::dynamic_pointer_cast<MISSecurityUseCell>(page->table()->cellForRowAtIndexPath({section, 0}));
    }
    // Expects the row to exist, so the test asserts the cell beforehand. A button without a
    // background image gives a default pixel, so that the colour comparison fails instead of a
    // null image being read.
    Pixel buttonColour(int64_t section) {
        auto background = row(section)->jumpButton()->backgroundImageForState(UIControlStateNormal);
        return background ? testsupport::pixelAt(*background, 0, 0) : Pixel{};
    }
    // Returns a copy of the whole log. Tests take its size before an action and compare
    // afterwards, so events logged earlier do not disturb them.
    std::vector<std::string> events() const { return platform::sdk::Analytics::events(); }
    // An empty log gives an empty string, since back() on an empty vector is undefined.
    std::string lastEvent() const {
        const auto all = events();
        return all.empty() ? std::string() : all.back();
    }

    std::shared_ptr<MISSetting> setting;
    std::shared_ptr<MISViewController> root;
    std::shared_ptr<MISNavigationViewController> stack;
    std::shared_ptr<UITabBarController> tabs;
    std::shared_ptr<MISSecurityUseViewController> page;
};

// ---- The partner apps ----------------------------------------------------------------------------------

struct SafeUseAppCase {
    const char* name;
    bool guardInstalled, walkInstalled;
};

// Adds only the parameter. The page is still built by open() in the test body, which leaves room
// to set the schemes first.
class MISSecurityUseAppsTest : public MISSecurityUseViewControllerTest,
                               public ::testing::WithParamInterface<SafeUseAppCase> {};

TEST_P(MISSecurityUseAppsTest, AnOpenableSchemeGivesAnOrangeOpenButtonElseABlueDownloadButton) {
    const auto& c = GetParam();
    // Both schemes are set before open(), so that the rows are built knowing which apps can be
    // opened.
    UIApplication::sharedApplication()->setCanOpenScheme("wxc4a91e0b7f3d6a58", c.guardInstalled);
    UIApplication::sharedApplication()->setCanOpenScheme("wx8d2e7c1a4b9f06e3", c.walkInstalled);
    open();
    // What one section must show and do. The title, the colour and the URL are all derived from
    // the same installed flag, so a case cannot expect an open button that leads to the store.
    struct Expected {
        const char* name;
        const char* icon;
        bool installed;
        const char* opened;
        const char* event;
    };
    // The array is in section order. In the case OnlyTheFirst, section 0 expects "打开" and the
    // opening of its scheme, while section 1 expects "下载" and its store page.
    const Expected apps[] = {
        {"平安守护", "Security.bundle/GuardApp", c.guardInstalled,
         c.guardInstalled ? kGuardScheme : "https://apps.mis-teacher.example/store/guard", "event_safe_shouhu"},
        {"童行卫士", "Security.bundle/WalkApp", c.walkInstalled,
         c.walkInstalled ? kWalkScheme : "https://apps.mis-teacher.example/store/walk", "event_safe_anxin"},
    };
    for (int64_t section = 0; section < 2; ++section) {
        SCOPED_TRACE(section);
        const auto& app = apps[section];
        auto cell = row(section);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->titleLabel()->text(), app.name);
        ASSERT_NE(cell->iconImageView()->image(), nullptr);
        EXPECT_EQ(cell->iconImageView()->image()->name(), app.icon);
        EXPECT_EQ(cell->jumpButton()->titleForState(UIControlStateNormal), app.installed ? "打开" : "下载");
        EXPECT_EQ(buttonColour(section), app.installed ? (Pixel{253, 129, 33, 255}) : (Pixel{44, 184, 232, 255}));

        // Both marks are taken anew in each round, so one tap must add exactly one event and one
        // URL, also in the second round, when the first app's entries are already in the logs.
        const size_t mark = events().size();
        const size_t opened = driver.openedURLs().size();
        driver.tap(cell->jumpButton());
        ASSERT_EQ(events().size(), mark + 1);
        EXPECT_EQ(lastEvent(), app.event);
        ASSERT_EQ(driver.openedURLs().size(), opened + 1);
        EXPECT_EQ(driver.openedURLs().back(), app.opened);
    }
    EXPECT_EQ(driver.topController(), page); // nothing else opens
}

// The case name becomes the last part of the test's name, so it has to be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Installed, MISSecurityUseAppsTest,
                         ::testing::Values(SafeUseAppCase{"Neither", false, false}, SafeUseAppCase{"Both", true, true},
                                           SafeUseAppCase{"OnlyTheFirst", true, false},
                                           SafeUseAppCase{"OnlyTheSecond", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISSecurityUseViewControllerTest, TwoSectionsOfOneRowFillTheViewUnderTheTitle) {
    open();
    EXPECT_EQ(page->title(), "安全使用");
    auto table = page->table();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(table->frame(), page->view()->bounds());
    // The line before ties the table to the view, this one ties both to numbers: 603 high, with
    // nothing taken off for the tab bar, as it is hidden.
    EXPECT_EQ(table->frame().size, (CGSize{375, 667 - 64}));
    EXPECT_EQ(table->rowHeight(), 60);
    EXPECT_EQ(MISSecurityUseCell::heightForCell(), 60);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    // Each row is made anew.
    EXPECT_NE(page->cellForRowAtIndexPath(*table, {0, 0}), page->cellForRowAtIndexPath(*table, {0, 0}));
}

TEST_F(MISSecurityUseViewControllerTest, TheRowReadsIconNameAndButtonCentredWithMarginsOfTheScreensWidth) {
    open();
    auto cell = row(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->backgroundColor(), UIColor::whiteColor());
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::None);
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyle::None);
    // The margin is 16.875 on this screen. The name therefore starts at 16.875 + 40 + 16.875 =
    // 73.75 and the button at 375 - 16.875 - 80 = 278.125. Vertically the icon is centred by 10 +
    // 40 + 10 and the button by 15 + 30 + 15, both 60.
    const double m = 375 * 0.045;
    EXPECT_EQ(cell->frame().height(), 60);
    EXPECT_EQ(cell->iconImageView()->frame(), (CGRect{{m, 10}, {40, 40}}));
    EXPECT_EQ(cell->titleLabel()->frame(), (CGRect{{m + 40 + m, 0}, {80, 60}}));
    EXPECT_EQ(cell->jumpButton()->frame(), (CGRect{{375 - m - 80, 15}, {80, 30}}));

    auto icon = cell->iconImageView();
    EXPECT_EQ(icon->layer().cornerRadius, 5);
    EXPECT_TRUE(icon->clipsToBounds());
    EXPECT_EQ(icon->contentMode(), UIViewContentMode::ScaleAspectFill);
    EXPECT_EQ(icon->backgroundColor(), UIColor::clearColor());
    auto title = cell->titleLabel();
    EXPECT_EQ(title->font(), UIFont::boldSystemFontOfSize(15));
    EXPECT_EQ(title->textColor(), UIColor::blackColor());
    EXPECT_EQ(title->textAlignment(), NSTextAlignment::Left);
    EXPECT_EQ(title->backgroundColor(), UIColor::clearColor());
    auto button = cell->jumpButton();
    EXPECT_EQ(button->titleLabel()->font(), UIFont::boldSystemFontOfSize(15));
    EXPECT_EQ(button->titleColorForState(UIControlStateNormal), UIColor::whiteColor());
    EXPECT_EQ(button->layer().cornerRadius, 5);
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_EQ(takeUIErrors(), 0u); // the row's constraints agree
}

// ---- The location service ------------------------------------------------------------------------------

TEST_F(MISSecurityUseViewControllerTest, WithoutASchoolTheServiceSaysThereIsNoSafetyInformation) {
    open();
    // Set by hand as a tell-tale: going on with a school clears it, so a value still true at the
    // end means that the service stopped.
    setting->hasSafeNotice = true;
    const size_t mark = events().size();
    page->queryEcCode();
    driver.settle();
    // The event is logged although there is no school, so it belongs to the asking and not to its
    // success.
    ASSERT_EQ(events().size(), mark + 1);
    EXPECT_EQ(lastEvent(), "event_safe_pingan");
    EXPECT_EQ(testsupport::toastTexts(*page->view()), (std::vector<std::string>{"没有安全信息"}));
    EXPECT_TRUE(setting->hasSafeNotice.get());
    EXPECT_EQ(driver.topSheet(), nullptr);
}

TEST_F(MISSecurityUseViewControllerTest, OneSchoolGoesStraightOnAndMakesTheBarsOpaque) {
    open();
    setting->hasSafeNotice = true;
    // Filled after open(), which shows that the list is read when the service is asked for and not
    // when the page is built.
    setting->ecCodeInfos = {safeservicetest::school("阳光实验小学", "EC01")};
    page->queryEcCode();
    driver.settle();
    EXPECT_EQ(lastEvent(), "event_safe_pingan");
    EXPECT_EQ(driver.topSheet(), nullptr);
    EXPECT_TRUE(testsupport::toastTexts(*page->view()).empty());
    EXPECT_FALSE(setting->hasSafeNotice.get());
    EXPECT_FALSE(stack->navigationBar()->isTranslucent());
    EXPECT_FALSE(tabs->tabBar()->isTranslucent());
    EXPECT_EQ(driver.topController(), page);
}

TEST_F(MISSecurityUseViewControllerTest, TwoSchoolsAreOfferedOnASheetAndOnlyASchoolGoesOn) {
    open();
    setting->hasSafeNotice = true;
    setting->ecCodeInfos = {safeservicetest::school("阳光实验小学", "EC01"), safeservicetest::school("明德中学", "EC02")};
    page->queryEcCode();
    driver.settle();
    auto sheet = driver.topSheet();
    // A fatal failure in a helper function ends only that helper. The wrapper ends this test as
    // well, before a button is picked on a sheet that is not there.
    ASSERT_NO_FATAL_FAILURE(safeservicetest::expectTwoSchoolSheet(sheet));
    driver.pickButton("取消");
    EXPECT_TRUE(setting->hasSafeNotice.get());
    // Also the starting point for the second half: the bar is still translucent here, so its later
    // change comes from picking a school.
    EXPECT_TRUE(stack->navigationBar()->isTranslucent());

    // Cancelling is not final, so asking again brings the sheet up once more.
    page->queryEcCode();
    driver.settle();
    driver.pickButton("阳光实验小学");
    EXPECT_FALSE(setting->hasSafeNotice.get());
    EXPECT_FALSE(stack->navigationBar()->isTranslucent());
    EXPECT_FALSE(tabs->tabBar()->isTranslucent());
}

TEST_F(MISSecurityUseViewControllerTest, TheDisclaimerComesFirstAndItsAcceptanceAsksForTheSchools) {
    open();
    setting->hasSafeNotice = true;
    setting->ecCodeInfos = {safeservicetest::school("阳光实验小学", "EC01")};
    page->showStatementPage();
    driver.settle();
    // The disclaimer's stack is looked for as the one presented by the tab bar controller, and the
    // cast gives null if nothing or something else is presented.
    auto presented = std::dynamic_pointer_cast<UINavigationController>(tabs->presentedViewController());
    ASSERT_NE(presented, nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<MISSafeStatementController>(presented->viewControllers().front()), nullptr);
    // The notice is still set while the disclaimer is up, so the schools are not asked for before
    // acceptance.
    EXPECT_TRUE(setting->hasSafeNotice.get());
    driver.tap(Driver::byText("好的，我知道了"));
    driver.settle();
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_EQ(lastEvent(), "event_safe_pingan");
    EXPECT_FALSE(setting->hasSafeNotice.get());
}

TEST_F(MISSecurityUseViewControllerTest, WithTheDisclaimerHiddenTheSchoolsAreAskedForAtOnce) {
    // Stored before the page is asked for its statement; the path then ends in the same state as
    // an accepted disclaimer, without a presented stack in between.
    setting->setIsHidenSafeStatement(true);
    open();
    setting->hasSafeNotice = true;
    setting->ecCodeInfos = {safeservicetest::school("阳光实验小学", "EC01")};
    page->showStatementPage();
    driver.settle();
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_EQ(lastEvent(), "event_safe_pingan");
    EXPECT_FALSE(setting->hasSafeNotice.get());
}

TEST_F(MISSecurityUseViewControllerTest, CancellingTheDisclaimerAsksForNothing) {
    open();
    setting->hasSafeNotice = true;
    setting->ecCodeInfos = {safeservicetest::school("阳光实验小学", "EC01")};
    // Taken before the disclaimer is shown, so an unchanged count proves that neither showing nor
    // cancelling it reached queryEcCode(), which would have logged its event.
    const size_t mark = events().size();
    page->showStatementPage();
    driver.settle();
    driver.back();
    driver.settle();
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_EQ(events().size(), mark);
    EXPECT_TRUE(setting->hasSafeNotice.get());
}
