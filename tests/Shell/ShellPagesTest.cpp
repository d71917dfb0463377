/*
 * Shows single pages, alerts and overlays in a simulated 375x667 window and checks them by label
 * text, printed snapshots and the page loads they request. The fixture puts a recording delegate
 * in the application's place for it, so a page that wants to move on leaves a name in a list and
 * no other page is loaded. Settings, reachability and appearance are reached through shared
 * objects or static calls, so a test sets the values it depends on before it creates or drives the
 * page.
 */
#include "support/UIFixture.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/NotificationCenter.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIAppearance.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITabBarItem.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIWindow.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISAppStyle.h"
#include "Shell/MISHUD.h"
#include "Shell/MISIntroductionPageViewController.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISSyncUserDataViewController.h"
#include "Shell/UIAlertView+Block.h"

#include <cmath>
#include <limits>

using namespace platform;
using namespace platform::ui;

namespace {
// Records the page loaders the pages ask for.
struct RecordingAppDelegate : AppDelegate {
    // Loader names in the order they were asked for. Tests compare the whole list, so a second or
    // an unexpected request fails them as well as a missing one.
    std::vector<std::string> calls;
    void loadPages() override { calls.push_back("loadPages"); }
    void loadSplashPage() override { calls.push_back("loadSplashPage"); }
    void loadLoginPage() override { calls.push_back("loadLoginPage"); }
    void loadVisitorMainPage() override { calls.push_back("loadVisitorMainPage"); }
};
} // namespace

class ShellPagesTest : public testsupport::UIFixture {
protected:
    // The delegate is installed before a test creates its page, so whatever the page asks of the
    // application's delegate reaches the recorder.
    void SetUp() override {
        UIFixture::SetUp();
        app = std::make_shared<RecordingAppDelegate>();
        app->window = window;
        UIApplication::sharedApplication()->setDelegate(app);
    }
    // Kept by the fixture so that a test can read the calls after the page has acted, and clear
    // them between cases.
    std::shared_ptr<RecordingAppDelegate> app;
};

TEST_F(ShellPagesTest, TheFirstSyncPageShowsTheTruncatedPercentage) {
    auto page = MISSyncUserDataViewController::create();
    show(page);
    // Outside 0 to 1 (a count past its total, a division by no sessions) it stays within 0 to 100.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0%"},
        {0.5f, "50%"},
        {0.999f, "99%"},
        {1.0f, "100%"},
        {std::nanf(""), "0%"},
        {-0.5f, "0%"},
        {1.5f, "100%"},
        {std::numeric_limits<float>::infinity(), "100%"},
        {-std::numeric_limits<float>::infinity(), "0%"},
    };
    for (auto [fraction, text] : cases) {
        // One page serves all cases, so the label must also fall: NaN follows 1.0 and has to bring
        // 100% back to 0%. 0.999 gives 99.9, which is cut to 99 and not rounded up to 100. NaN
        // compares false with every number, so a clamp made of plain comparisons can let it
        // through.
        page->updateProgress(fraction);
        EXPECT_EQ(page->progressLable()->text(), text) << fraction;
    }
    // The last case left the label at 0%, so a value is set again for the snapshot.
    page->updateProgress(0.999f);
    // With frames on, the layout is checked too: the image is centred, (375 - 164) / 2 = 105.5,
    // and the label starts 10 below it, 250 + 127 + 10 = 387.
    EXPECT_EQ(driver.snapshot({.allViews = false, .frames = true}),
              "window 375x667\n"
              "  screen (MISSyncUserDataViewController) @0,0 375x667\n"
              "    image \"Sync@2x\" @105.5,250 164x127\n"
              "    label \"99%\" @0,387 375x50\n");
}

TEST_F(ShellPagesTest, TheBlockOfAnAlertIsCalledOnceWithTheButtonIndex) {
    std::vector<int64_t> picks;
    auto alert = UIAlertView::initWithTitle("升级提示", "有新版本", nullptr, std::string("以后再说"), {"立即升级"});
    // The cancel title has index 0 and the other titles follow from 1, so 立即升级 reports 1. Showing
    // alone must not run the block.
    Block::showWithCompletion(alert, [&](int64_t i) { picks.push_back(i); });
    EXPECT_TRUE(picks.empty());
    driver.pickButton("立即升级");
    EXPECT_EQ(picks, (std::vector<int64_t>{1}));
    alert->show(); // shown again: the block has run already
    driver.pickButton("以后再说");
    // A block still attached would have added the cancel index, making the list 1, 0.
    EXPECT_EQ(picks, (std::vector<int64_t>{1}));

    // Without a block the alert is only shown and keeps its delegate.
    struct Keep : UIAlertViewDelegate {
        // Starts at -1 so that a dismissal with button 0 can be told from no dismissal.
        int dismissed = -1;
        void didDismissWithButtonIndex(UIAlertView&, int64_t i) override { dismissed = int(i); }
    };
    auto keep = std::make_shared<Keep>();
    auto plain = UIAlertView::initWithTitle("提示", "", keep, std::string("确定"));
    Block::showWithCompletion(plain, nullptr);
    driver.pickButton(0);
    EXPECT_EQ(keep->dismissed, 0);
}

TEST_F(ShellPagesTest, LeavingTheGuideStoresTheFlagAndAsksForSplashOrSignIn) {
    struct Case {
        bool reachable, splashShown;
        const char* expected;
    };
    // The splash page needs both a network and a splash not yet shown; without a network the
    // sign-in page is asked for even when the splash is still due.
    const Case cases[] = {{true, false, "loadSplashPage"}, {true, true, "loadLoginPage"}, {false, false, "loadLoginPage"}};
    for (auto& c : cases) {
        // The recorder outlives each pass, so the previous case's call is dropped first.
        app->calls.clear();
        net::Reachability::setSimulatedStatus(c.reachable ? net::NetworkStatus::ReachableViaWiFi
                                                          : net::NetworkStatus::NotReachable);
        MISSetting::sharedSetting()->hasShowedSplashView = c.splashShown;
        auto guide = MISIntroductionPageViewController::create();
        show(guide);
        guide->gotoMain();
        EXPECT_EQ(app->calls, (std::vector<std::string>{c.expected}));
        // The same key the sign-in tests write to start past the guide pages.
        EXPECT_TRUE(Utils::readStateWithKey("GuidePageHasShowed"));
    }
}

TEST_F(ShellPagesTest, VisitorEntryTurnsVisitorModeOnAndAsksForTheVisitorTabs) {
    auto login = MISLoginViewController::create();
    show(login);
    EXPECT_EQ(login->flow().role, 1);
    // Checked beforehand so that the later check proves doVisitorLogin made the change.
    EXPECT_FALSE(MISSetting::sharedSetting()->isVisitorLogin);
    login->doVisitorLogin();
    EXPECT_TRUE(MISSetting::sharedSetting()->isVisitorLogin);
    EXPECT_EQ(app->calls, (std::vector<std::string>{"loadVisitorMainPage"}));
}

TEST_F(ShellPagesTest, TheScreenOverlaysReplaceHideAndToastOnTheScreensView) {
    auto screen = UIViewController::create();
    show(screen);
    MISHUD::showWait(*screen);
    MISHUD::showWait(*screen);
    driver.settle();
    // The second wait took the place of the first; stacked spinners would count 2.
    EXPECT_EQ(driver.overlays().size(), 1u);
    MISHUD::showInfoMessage(*screen, "已复制");
    MISHUD::hideWait(*screen); // the spinner goes even with a toast above it
    driver.settle();
    EXPECT_EQ(driver.snapshot(), "window 375x667\n  screen (UIViewController)\n"
                                 "    overlay \"已复制\" image=\"HUD_info\"\n");
    MISHUD::showWait(*screen);
    MISHUD::showErrorMessage(*screen, "发送失败");
    driver.settle();
    // No hideWait was called this time, yet the spinner is gone: the error toast ends the wait
    // itself. The earlier toast stays, listed first.
    EXPECT_EQ(driver.snapshot(), "window 375x667\n  screen (UIViewController)\n"
                                 "    overlay \"已复制\" image=\"HUD_info\"\n"
                                 "    overlay \"发送失败\" image=\"HUD_error\"\n");
    driver.advance(1);
    EXPECT_TRUE(driver.overlays().empty());
    // The overlays must leave the view tree, not merely stop being visible.
    EXPECT_EQ(screen->view()->subviews().size(), 0u);
}

TEST_F(ShellPagesTest, TheAppStyleIsCopiedByNewBarsItemsTablesAndSwitches) {
    // Must come before the objects below are created, since they take their look from the shared
    // appearance when they are made.
    MISAppStyle::setupStyle();
    auto bar = UINavigationBar::create();
    EXPECT_EQ(bar->backgroundImage()->name(), "NavigationAndTabBar.bundle/NavigationBarBgTeacher");
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, UIColor::whiteColor());
    EXPECT_EQ(bar->titleTextAttributes().font, UIFont::boldSystemFontOfSize(20));
    EXPECT_EQ(bar->titleTextAttributes().shadow->shadowColor, UIColor::whiteColor());
    EXPECT_EQ(bar->tintColor(), UIColor::whiteColor());
    auto item = UITabBarItem::initWithTitle("互动", nullptr, nullptr);
    EXPECT_EQ(item->titleTextAttributesForState(UIControlStateSelected).foregroundColor, UIColor::rgb(73, 185, 83));
    EXPECT_EQ(item->titleTextAttributesForState(UIControlStateNormal).foregroundColor, UIColor::rgb(134, 142, 161));
    EXPECT_EQ(item->titleTextAttributesForState(UIControlStateNormal).shadow->shadowColor, UIColor::clearColor());
    // No tab bar is created here, so its image is read from the shared appearance itself.
    EXPECT_EQ(UIAppearance::shared().tabBar.backgroundImage->name(), "NavigationAndTabBar.bundle/TabBarBg");
    EXPECT_EQ(UISwitch::create()->onTintColor(), UIColor::rgb(64, 206, 84));
    auto table = UITableView::create();
    EXPECT_EQ(table->sectionIndexColor(), UIColor::grayColor());
    EXPECT_EQ(table->sectionIndexBackgroundColor(), UIColor::clearColor());
    EXPECT_EQ(table->sectionIndexTrackingBackgroundColor(), UIColor::clearColor());
}
