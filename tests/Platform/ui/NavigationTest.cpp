/*
 * Drives navigation stacks, modal presentation, tabs and bar tints through the fixture's driver
 * and checks which callbacks the screens get and in what order. Screen and NavDelegate append to
 * the shared g_log, so comparing one vector checks the calls of screens and delegate as they
 * interleave. A typical test shows a stack, clears the log, acts and compares; after an animated
 * change it calls driver.settle() and compares again, since the "did" half arrives only then. The
 * parameterised suite runs one body over a table of ways to take a screen off, with LeavingScreen
 * keeping its own record instead of using the log.
 */
#include "support/UIFixture.h"

#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UITabBarItem.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIWindow.h"

#include <functional>

using namespace platform::ui;

namespace {
// Shared by the tests that use Screen; only NavigationTest's set-up empties it.
// MovingFromParentTest fills it through its Screens but never reads it.
std::vector<std::string> g_log;

class Screen : public UIViewController {
public:
    explicit Screen(std::string n) : name(std::move(n)) {}
    // With an empty title setTitle is not called, so the screen keeps whatever title a new
    // controller has.
    static std::shared_ptr<Screen> make(const std::string& name, const std::string& title = "") {
        auto s = platform::ui::create<Screen>(name);
        if (!title.empty()) s->setTitle(title);
        return s;
    }
    void viewDidLoad() override { g_log.push_back(name + " load"); }
    void viewWillAppear(bool) override { g_log.push_back(name + " willAppear"); }
    void viewDidAppear(bool) override { g_log.push_back(name + " didAppear"); }
    void viewWillDisappear(bool) override { g_log.push_back(name + " willDisappear"); }
    void viewDidDisappear(bool) override { g_log.push_back(name + " didDisappear"); }
    // Logs when the last owner lets go, so a comparison also checks ownership: a local handle left
    // in a test holds this line back.
    ~Screen() override { g_log.push_back(name + " released"); }
    std::string name;
};

// Both callbacks cast without a check, so this delegate may only be given to a stack whose
// controllers are Screens.
struct NavDelegate : UINavigationControllerDelegate {
    void willShowViewController(UINavigationController&, const std::shared_ptr<UIViewController>& vc, bool) override {
        g_log.push_back("willShow " + std::static_pointer_cast<Screen>(vc)->name);
    }
    void didShowViewController(UINavigationController&, const std::shared_ptr<UIViewController>& vc, bool) override {
        g_log.push_back("didShow " + std::static_pointer_cast<Screen>(vc)->name);
    }
};
} // namespace

class NavigationTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Cleared as the last step of set-up: screens destroyed at the end of an earlier test log
        // "released" after that test's last comparison, and those lines must not count here.
        g_log.clear();
    }
};

TEST_F(NavigationTest, PushAndPopRunTheLifeCycleInOrderWithTheFinishOnTheNextTurn) {
    auto a = Screen::make("A", "首页");
    auto nav = UINavigationController::initWithRootViewController(a);
    auto d = std::make_shared<NavDelegate>();
    nav->setDelegate(d);
    show(nav);
    // The delegate was set before show(), yet no willShow or didShow is expected for the root's
    // first appearance.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A load", "A willAppear", "A didAppear"}));

    g_log.clear();
    auto b = Screen::make("B", "详情");
    nav->pushViewController(b, true);
    // Leaves the stack as B's only owner; with this handle alive, "B released" could not be logged
    // by the pop below.
    b.reset();
    // Before the turn ends, only the "will" half of an animated push has run: the view is loaded,
    // then the delegate hears, then the old top, then the new one.
    EXPECT_EQ(g_log, (std::vector<std::string>{"B load", "willShow B", "A willDisappear", "B willAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 2u); // the stack changed at once
    driver.settle();
    EXPECT_EQ(g_log, (std::vector<std::string>{"B load", "willShow B", "A willDisappear", "B willAppear",
                                               "A didDisappear", "B didAppear", "didShow B"}));
    // The navbar line carries the top screen's title, and the nested button is the back button
    // with the title of the screen below.
    EXPECT_NE(driver.snapshot().find("navbar \"详情\"\n      button \"首页\""), std::string::npos) << driver.snapshot();

    g_log.clear();
    driver.back(); // the back button titled after the screen below
    // No settle() is needed here: both halves are in the log when back() returns. B goes last,
    // after didShow, so it is still alive during all of its callbacks.
    EXPECT_EQ(g_log, (std::vector<std::string>{"willShow A", "B willDisappear", "A willAppear", "B didDisappear",
                                               "A didAppear", "didShow A", "B released"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, PopToRootCallsOnlyTheOldAndNewTopAndOffScreenStacksChangeSilently) {
    auto a = Screen::make("A");
    auto nav = UINavigationController::initWithRootViewController(a);
    nav->pushViewController(Screen::make("B"), false); // not on screen yet: silent
    nav->pushViewController(Screen::make("C"), false);
    // A pushed screen's view is loaded even off screen, but the root beneath was never needed and
    // has not loaded.
    EXPECT_EQ(g_log, (std::vector<std::string>{"B load", "C load"}));
    show(nav);
    g_log.clear();
    // The returned vector owns B and C, so neither can be released until it is cleared; their
    // "released" lines therefore close the log.
    auto popped = nav->popToRootViewControllerAnimated(false);
    ASSERT_EQ(popped.size(), 2u);
    popped.clear();
    // A loads only now, when it first comes to the top. B was covered throughout, so it gets no
    // appearance calls, only its release.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A load", "C willDisappear", "A willAppear", "C didDisappear",
                                               "A didAppear", "B released", "C released"}));
}

TEST_F(NavigationTest, PushingTheSameControllerTwiceIsRefusedWithAnError) {
    auto a = Screen::make("A");
    auto nav = UINavigationController::initWithRootViewController(a);
    show(nav);
    nav->pushViewController(a, false);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The refusal is reported as one counted error, not as an exception, and the stack keeps its
    // single entry.
    EXPECT_EQ(takeUIErrors(), 1u);
}

TEST_F(NavigationTest, PresentAndDismissCoverTheWindowAndRunTheCompletionOnce) {
    auto root = Screen::make("Root");
    show(UINavigationController::initWithRootViewController(root));
    g_log.clear();
    int done = 0;
    auto modal = Screen::make("Modal", "弹出");
    auto modalNav = UINavigationController::initWithRootViewController(modal);
    // The completion holds done by reference and runs later, during settle(), so done has to
    // outlive the presentation.
    root->presentViewController(modalNav, true, [&] { ++done; });
    EXPECT_EQ(done, 0);
    driver.settle();
    EXPECT_EQ(done, 1);
    // The callbacks reach the screens on top of the two stacks, although it is a navigation
    // controller that is presented.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Modal load", "Root willDisappear", "Modal willAppear",
                                               "Root didDisappear", "Modal didAppear"}));
    // The driver looks through the presented navigation controller to the screen on its top.
    EXPECT_EQ(driver.topController(), modal);
    std::string snap = driver.snapshot();
    EXPECT_EQ(snap.find("Root"), std::string::npos) << snap; // covered
    EXPECT_NE(snap.find("screen (Screen) \"弹出\""), std::string::npos) << snap;

    // A second presentation from the same stack is refused.
    root->presentViewController(Screen::make("Other"), false);
    EXPECT_EQ(takeUIErrors(), 1u);

    // Also drops anything the refused "Other" screen logged, such as its release.
    g_log.clear();
    modal->dismissViewControllerAnimated(false, [&] { ++done; }); // a child asks its presenter
    EXPECT_EQ(done, 2);
    // Without animation both halves and the completion have run by the time the call returns. No
    // "Modal released" follows, since this test still holds modal.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Modal willDisappear", "Root willAppear", "Modal didDisappear",
                                               "Root didAppear"}));
    EXPECT_EQ(driver.topController(), root);
}

TEST_F(NavigationTest, TabsSelectWithCallbacksAndHideTheBarForScreensPushedWithoutIt) {
    struct TabDelegate : UITabBarControllerDelegate {
        bool refuse = false;
        std::vector<std::string> calls;
        // Answers with a definite yes or no and notes that it was asked, so a refused tap leaves
        // "should" with no "did" after it.
        std::optional<bool> shouldSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) override {
            calls.push_back("should");
            return !refuse;
        }
        void didSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) override {
            calls.push_back("did");
        }
    };
    auto one = Screen::make("One", "精选"), two = Screen::make("Two", "互动");
    auto nav1 = UINavigationController::initWithRootViewController(one);
    auto nav2 = UINavigationController::initWithRootViewController(two);
    auto tabs = UITabBarController::create();
    auto d = std::make_shared<TabDelegate>();
    tabs->setDelegate(d);
    tabs->setViewControllers({nav1, nav2});
    // Selecting in code does not ask or tell the delegate: after the first tap its calls hold only
    // that tap's pair. Being done before show(), it also means that Two loads first and One not
    // until its tab is tapped.
    tabs->setSelectedIndex(1);
    // The badge is set on the inner screen's item and still shows on the tab, whose controller is
    // nav2.
    two->tabBarItem()->setBadgeValue(std::string("3"));
    show(tabs);
    EXPECT_NE(driver.snapshot().find("tab \"互动\" selected badge=\"3\""), std::string::npos) << driver.snapshot();
    EXPECT_EQ(two->view()->frame(), CGRectMake(0, 0, 375, 667)); // extended under the bars by default

    g_log.clear();
    driver.tapTab("精选");
    EXPECT_EQ(d->calls, (std::vector<std::string>{"should", "did"}));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Two willDisappear", "One load", "One willAppear", "Two didDisappear",
                                               "One didAppear"}));
    d->refuse = true;
    driver.tapTab("互动");
    EXPECT_EQ(tabs->selectedIndex(), 0u);

    auto detail = Screen::make("Detail");
    detail->setHidesBottomBarWhenPushed(true);
    // With no extended edges the view starts below the bars at 64. As the tab bar is hidden, it
    // reaches the bottom: 667 - 64 = 603.
    detail->setEdgesForExtendedLayout(UIRectEdgeNone);
    nav1->pushViewController(detail, false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(detail->view()->frame(), CGRectMake(0, 64, 375, 603));
    EXPECT_THROW(driver.tapTab("互动"), DriverError); // a hidden tab bar takes no taps
    // Going back to a screen that does not hide the bar brings the tab bar back.
    driver.back();
    EXPECT_FALSE(tabs->tabBar()->isHidden());

    nav1->pushViewController(Screen::make("Another"), false);
    d->refuse = false;
    driver.tapTab("精选"); // the selected tab again: back to its root, animated
    driver.settle();
    EXPECT_EQ(nav1->viewControllers().size(), 1u);
    // The refused tap had left "should" as the last entry, so "did" here proves that tapping the
    // tab already selected is reported too.
    EXPECT_EQ(d->calls.back(), "did");
    one->setEdgesForExtendedLayout(UIRectEdgeNone);
    // The tab bar is visible now and takes 49 from the height: 667 - 64 - 49 = 554. The new frame
    // is there without a settle().
    EXPECT_EQ(one->view()->frame(), CGRectMake(0, 64, 375, 554));
}

TEST_F(NavigationTest, ALeftBarItemReplacesTheBackButtonAndAPoppedScreensFieldResigns) {
    auto a = Screen::make("A", "首页");
    auto nav = UINavigationController::initWithRootViewController(a);
    show(nav);
    auto b = Screen::make("B", "编辑");
    int cancels = 0;
    // Set before the push, so the bar shows this item instead of a back button as soon as B
    // arrives.
    b->navigationItem()->setLeftBarButtonItem(
        UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStyle::Plain, [&] { ++cancels; }));
    auto field = UITextField::initWithFrame(CGRectMake(10, 100, 200, 30));
    b->view()->addSubview(field);
    nav->pushViewController(b, false);
    driver.tap(field);
    EXPECT_TRUE(driver.keyboardVisible());
    // Presses the button at the left of the bar, which here is the cancel item: its action runs
    // and B stays on top, so the pop below has to be made in code.
    driver.back();
    EXPECT_EQ(cancels, 1);
    nav->popViewControllerAnimated(false);
    // The test still holds both b and the field, so it is the pop that takes the focus away, not
    // their destruction.
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(driver.keyboardVisible());
}

TEST_F(NavigationTest, PopToAControllerCallsOnlyTheOldAndNewTopAndReleasesThePopped) {
    auto a = Screen::make("A", "首页");
    auto nav = UINavigationController::initWithRootViewController(a);
    auto d = std::make_shared<NavDelegate>();
    nav->setDelegate(d);
    show(nav);
    auto b = Screen::make("B", "班级");
    nav->pushViewController(b, false);
    // C and D are passed as temporaries, leaving the stack as their owner, so their release can be
    // seen in the log.
    nav->pushViewController(Screen::make("C"), false);
    nav->pushViewController(Screen::make("D"), false);
    g_log.clear();

    auto popped = nav->popToViewController(b, true);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(nav->viewControllers().size(), 2u); // the stack changed at once
    // Gives up the test's hold on C and D in mid-animation. The next comparison has no "released"
    // line, so both are kept until the transition ends.
    popped.clear();
    EXPECT_EQ(g_log, (std::vector<std::string>{"willShow B", "D willDisappear", "B willAppear"}));
    driver.settle();
    // C was covered and gets no appearance calls. The popped screens are released only after
    // didShow, in stack order.
    EXPECT_EQ(g_log, (std::vector<std::string>{"willShow B", "D willDisappear", "B willAppear", "D didDisappear",
                                               "B didAppear", "didShow B", "C released", "D released"}));
    EXPECT_NE(driver.snapshot().find("navbar \"班级\"\n      button \"首页\""), std::string::npos) << driver.snapshot();

    // A controller that is not in the stack is misuse: logged, and nothing changes.
    EXPECT_TRUE(nav->popToViewController(Screen::make("X"), false).empty());
    EXPECT_EQ(takeUIErrors(), 1u);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

namespace {
// Records, in each disappearance callback, whether the screen is leaving its stack.
class LeavingScreen : public UIViewController {
public:
    void viewWillDisappear(bool) override { seen.push_back(std::string("will ") + (isMovingFromParentViewController() ? "leaves" : "stays")); }
    void viewDidDisappear(bool) override { seen.push_back(std::string("did ") + (isMovingFromParentViewController() ? "leaves" : "stays")); }
    std::vector<std::string> seen;
};

// One row of the table: an action that takes the screen off and the record it should leave.
struct LeaveRoad {
    const char* name;
    // When true, the test also checks that only the first callback has come before the turn ends.
    bool animated;
    // Takes the screen under test (on top of root → middle → screen) off the screen.
    std::function<void(UINavigationController&, UIViewController& root, const std::shared_ptr<UIViewController>& middle)> act;
    // Must not be empty, as the animated check takes its front().
    std::vector<std::string> seen;
};
// googletest finds this by argument-dependent lookup, so it must stay in LeaveRoad's namespace;
// failures then print the name rather than raw bytes.
void PrintTo(const LeaveRoad& road, std::ostream* os) { *os << road.name; }

class MovingFromParentTest : public testsupport::UIFixture, public ::testing::WithParamInterface<LeaveRoad> {};
} // namespace

TEST_P(MovingFromParentTest, OnlyAControllerLeavingItsStackIsToldSoAndOnlyInItsDisappearance) {
    const LeaveRoad& road = GetParam();
    auto root = Screen::make("Root");
    auto middle = Screen::make("Middle");
    auto nav = UINavigationController::initWithRootViewController(root);
    nav->pushViewController(middle, false);
    auto screen = platform::ui::create<LeavingScreen>();
    nav->pushViewController(screen, false);
    show(nav);
    EXPECT_FALSE(screen->isMovingFromParentViewController());

    road.act(*nav, *root, middle);
    if (road.animated) {
        // Compares the whole vector, so a "did" arriving early fails as surely as a missing
        // "will".
        EXPECT_EQ(screen->seen, std::vector<std::string>{road.seen.front()}); // the did-callback comes next turn
    }
    driver.settle();
    EXPECT_EQ(screen->seen, road.seen);
    EXPECT_FALSE(screen->isMovingFromParentViewController());
}

// In the first five rows the screen leaves its stack; in the last three it is only covered and
// remains in it. Names become part of the test names, so they must be unique and contain only
// characters googletest accepts.
INSTANTIATE_TEST_SUITE_P(
    Roads, MovingFromParentTest,
    ::testing::Values(
        LeaveRoad{"PopAnimated", true, [](UINavigationController& nav, UIViewController&, const auto&) { nav.popViewControllerAnimated(true); },
                  {"will leaves", "did leaves"}},
        LeaveRoad{"Pop", false, [](UINavigationController& nav, UIViewController&, const auto&) { nav.popViewControllerAnimated(false); },
                  {"will leaves", "did leaves"}},
        LeaveRoad{"PopToRoot", true, [](UINavigationController& nav, UIViewController&, const auto&) { nav.popToRootViewControllerAnimated(true); },
                  {"will leaves", "did leaves"}},
        LeaveRoad{"PopToController", false,
                  [](UINavigationController& nav, UIViewController&, const auto& middle) { nav.popToViewController(middle, false); },
                  {"will leaves", "did leaves"}},
        LeaveRoad{"SetControllersWithoutIt", false,
                  [](UINavigationController& nav, UIViewController& root, const auto&) {
                      // The action gets root as a plain reference, while the stack needs an owning
                      // pointer to it.
                      nav.setViewControllers({root.shared_from_this()}, false);
                  },
                  {"will leaves", "did leaves"}},
        LeaveRoad{"PushOverIt", true,
                  [](UINavigationController& nav, UIViewController&, const auto&) { nav.pushViewController(Screen::make("Next"), true); },
                  {"will stays", "did stays"}},
        LeaveRoad{"SetControllersKeepingItUnderANewTop", false,
                  [](UINavigationController& nav, UIViewController& root, const auto&) {
                      // A copy of the stack with one more on top: the screen goes out of sight but
                      // is still a member, so it must report "stays".
                      auto kept = nav.viewControllers();
                      kept.push_back(Screen::make("Next"));
                      nav.setViewControllers(kept, false);
                      (void)root;
                  },
                  {"will stays", "did stays"}},
        LeaveRoad{"PresentOverIt", true,
                  [](UINavigationController& nav, UIViewController&, const auto&) {
                      nav.presentViewController(Screen::make("Modal"), true);
                  },
                  {"will stays", "did stays"}}),
    [](const ::testing::TestParamInfo<LeaveRoad>& info) { return std::string(info.param.name); });

// A system button draws its title in the tint of the views it lies in, as the bar's tint
// colours the text items and the back button of every screen; alone it is system blue,
// and a colour set on the button wins.
TEST_F(NavigationTest, TextItemsOfATintedBarTakeTheBarsTint) {
    auto a = Screen::make("A", "照片");
    auto nav = UINavigationController::initWithRootViewController(a);
    nav->navigationBar()->setTintColor(UIColor::whiteColor());
    show(nav);
    auto b = Screen::make("B", "相机胶卷");
    b->navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStyle::Plain, [] {}));
    nav->pushViewController(b, false);
    driver.settle();
    // Searches only the bar's direct subviews. A missing title records a failure and yields
    // nullopt, which then also fails the comparison with a colour.
    auto titleColourOf = [&](const std::string& title) -> std::optional<UIColor> {
        for (const auto& v : nav->navigationBar()->subviews())
            if (auto button = std::dynamic_pointer_cast<UIButton>(v); button && button->currentTitle() == title)
                return button->titleLabel()->textColor();
        ADD_FAILURE() << "no button " << title << " in the bar";
        return std::nullopt;
    };
    EXPECT_EQ(titleColourOf("取消"), UIColor::whiteColor());
    // The back button carries the title of A, the screen below B.
    EXPECT_EQ(titleColourOf("照片"), UIColor::whiteColor());

    auto alone = UIButton::buttonWithType(UIButtonType::System);
    alone->setTitle("完成", UIControlStateNormal);
    EXPECT_EQ(alone->titleLabel()->textColor(), UIColor::colorWithRed(0, 122 / 255.0, 1));
    auto holder = UIView::create();
    holder->setTintColor(UIColor::redColor());
    holder->addSubview(alone);
    // The title is recoloured by being added to a tinted parent; nothing is set on the button
    // itself.
    EXPECT_EQ(alone->titleLabel()->textColor(), UIColor::redColor());
    alone->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    EXPECT_EQ(alone->titleLabel()->textColor(), UIColor::blackColor());
}
