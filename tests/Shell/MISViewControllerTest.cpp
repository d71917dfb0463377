/*
 * Checks the left bar item that MISViewController gives a screen, what that item does, and how a
 * screen stores and shows a title. Small screens with fixed titles are put in the fixture's window
 * as a stack's first screen, as a pushed screen or with no stack, and the driver lets transitions
 * settle before the result is read. The title cases then set text from outside and read it back
 * from the screen, its navigation item and the bar.
 */
#include "support/UIFixture.h"

#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISViewController.h"

#include <ostream>
#include <string>

using namespace platform::ui;

namespace {
struct HomeScreen : MISViewController {
    void initialize() override { setTitle("首页"); }
};
// After the pushed screen goes back, the bar shows this item beside the cancel item, so both sides
// are covered by one snapshot.
struct FormScreen : MISViewController {
    void initialize() override { setTitle("填写"); }
    // A screen with an item of its own on the right.
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() override {
        return UIBarButtonItem::initWithTitle("保存", UIBarButtonItemStyle::Plain, [] {});
    }
};
struct DetailScreen : MISViewController {
    void initialize() override { setTitle("详情"); }
};

// Runs a bar item as a tap on it would.
void runItem(const std::shared_ptr<UIBarButtonItem>& item) {
    // The cast is unchecked, so the item must be one whose custom view really is a UIButton, as
    // the left items passed here are.
    std::static_pointer_cast<UIButton>(item->customView())->sendActionsForControlEvents(UIControlEventTouchUpInside);
}
} // namespace

class MISViewControllerTest : public testsupport::UIFixture {};

TEST_F(MISViewControllerTest, ThePresentedStacksFirstScreenCancelsTheStackAndAPushedScreenGoesBackOneLevel) {
    auto home = platform::ui::create<HomeScreen>();
    show(home);
    auto form = platform::ui::create<FormScreen>();
    home->presentViewController(UINavigationController::initWithRootViewController(form), true);
    driver.settle();
    form->navigationController()->pushViewController(platform::ui::create<DetailScreen>(), true);
    driver.settle();
    // The frames add up to the window: the bar starts at 20 and is 44 high, so the screen starts
    // at 64 and its 603 points end at 667.
    EXPECT_EQ(driver.snapshot({.frames = true}),
              "window 375x667\n"
              "  nav @0,0 375x667\n"
              "    navbar \"详情\" @0,20 375x44\n"
              "      button label=\"返回\" image=\"NavigationAndTabBar.bundle/NavigationButtonBack\" @8,27 30x30\n"
              "    screen (DetailScreen) \"详情\" @0,64 375x603\n");
    EXPECT_EQ(driver.topController()->view()->backgroundColor(), UIColor::rgb(247, 247, 247));

    // The first back pops the detail screen and uncovers the form, whose left item is now the
    // cancel image. The second back, from the stack's first screen, dismisses the whole presented
    // stack.
    driver.back();
    EXPECT_EQ(driver.snapshot(), "window 375x667\n"
                                 "  nav\n"
                                 "    navbar \"填写\"\n"
                                 "      button label=\"取消\" image=\"NavigationAndTabBar.bundle/NavigationButtonCancel\"\n"
                                 "      button \"保存\"\n"
                                 "    screen (FormScreen) \"填写\"\n");
    driver.back();
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_EQ(driver.topController(), home);
}

TEST_F(MISViewControllerTest, OutsideAStackTheScreenHasTheBackItemAndGoingBackDoesNothing) {
    auto home = platform::ui::create<HomeScreen>();
    show(home);
    auto detail = platform::ui::create<DetailScreen>();
    // Presented without a navigation controller, so the items are read from the screen's own
    // navigation item.
    home->presentViewController(detail, false);
    driver.settle();
    auto left = detail->navigationItem()->leftBarButtonItem();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(std::static_pointer_cast<UIButton>(left->customView())->imageForState(UIControlStateNormal)->name(),
              "NavigationAndTabBar.bundle/NavigationButtonBack");
    EXPECT_EQ(detail->navigationItem()->rightBarButtonItem(), nullptr);
    runItem(left);
    driver.settle();
    EXPECT_EQ(home->presentedViewController(), detail); // not a stack's first screen: nothing to pop, nothing dismissed
    EXPECT_EQ(driver.topController(), detail);
}

TEST_F(MISViewControllerTest, TheBackItemDoesNotKeepItsScreenAlive) {
    auto nav = UINavigationController::initWithRootViewController(platform::ui::create<HomeScreen>());
    show(nav);
    auto detail = platform::ui::create<DetailScreen>();
    nav->pushViewController(detail, false);
    // The test keeps the item past the life of its screen. If the item's action owned the screen,
    // the two would hold each other and the expiry check below would fail.
    auto left = detail->navigationItem()->leftBarButtonItem();
    nav->popViewControllerAnimated(false);
    std::weak_ptr<DetailScreen> gone = detail;
    // The pop gave up the stack's reference; this gives up the test's own, which has to happen
    // before expiry can be checked.
    detail.reset();
    driver.settle();
    EXPECT_TRUE(gone.expired());
    runItem(left); // the screen is gone: nothing happens
}

// A title from outside (a web page's, a contact's or a group's name) of any length: the
// screen keeps and shows one line of it, its start on a whole character.
struct TitleCase {
    const char* name;
    std::string title;
    std::string shown;
};
// A failing case prints as its name, not as its contents, which for one case are over a megabyte
// of title.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class ScreenTitleTest : public testsupport::UIFixture, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(ScreenTitleTest, AScreenShowsOneLineOfItsTitle) {
    auto screen = platform::ui::create<DetailScreen>();
    show(UINavigationController::initWithRootViewController(screen));
    // Set after the screen is shown, so the new title has to travel on to the navigation item and
    // the visible bar.
    screen->setTitle(GetParam().title);
    EXPECT_EQ(screen->title(), GetParam().shown);
    EXPECT_EQ(screen->navigationItem()->title(), GetParam().shown);
    // substr counts bytes. Thirty bytes are ten whole characters of the three-byte \"页\", so the
    // compared prefix never ends inside one.
    EXPECT_NE(driver.snapshot().find("navbar \"" + GetParam().shown.substr(0, 30)), std::string::npos);
}

const std::string kLetters200(200, 'T');
// 1500 * 1024 / 3 is 512,000 characters of three UTF-8 bytes each, 1,536,000 bytes in all.
const std::string kLongTitle = [] {
    std::string title;
    for (size_t i = 0; i < (1500u << 10) / 3; ++i) title += "页";
    return title;
}();
const std::string kLongTitleShown = [] {
    std::string shown;
    for (size_t i = 0; i < 200; ++i) shown += "页";
    return shown + "...";
}();
// The bound is 200 UTF-16 units, not bytes: 200 \"页\" are kept although they take 600 bytes. After
// 199 letters the emoji needs units 200 and 201, so it is dropped whole and 199 letters remain
// before the dots.
INSTANTIATE_TEST_SUITE_P(
    Titles, ScreenTitleTest,
    ::testing::Values(TitleCase{"Short", "通讯录", "通讯录"}, TitleCase{"AtTheBound", kLetters200, kLetters200},
                      TitleCase{"OnePast", kLetters200 + "U", kLetters200 + "..."},
                      TitleCase{"OfOneAndAHalfMB", kLongTitle, kLongTitleShown},
                      TitleCase{"AnEmojiAcrossTheBound", std::string(199, 'T') + "😀" + "tail",
                                std::string(199, 'T') + "..."}),
    [](const auto& info) { return std::string(info.param.name); });
