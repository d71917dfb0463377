/*
 * Drives a navigation stack through pushes, pops and finger drags, and checks that its list of
 * pictures stays in step with its screens. A stack of n screens has n − 1 entries, bottom first: a
 * push adds a capture of the screen being covered, and leaving a screen drops the entry for the
 * one below it. Tests build a stack with showStack, move it with dragFrom or with recognizer
 * states sent by hand, then compare picture names, frames and driver snapshots. The expected
 * numbers rest on a window of 375 by 667 points.
 */
#include "support/UIFixture.h"

#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIPanGestureRecognizer.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UITabBarItem.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISNavigationViewController.h"
#include "Shell/MISViewController.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {
// Screens of distinct classes: a window capture is named after the screen it shows.
struct FirstScreen : MISViewController {
    // The titles of this struct and the next are spelled out in the expected snapshots, so they
    // have to change together.
    void initialize() override { setTitle("首页"); }
};
struct SecondScreen : MISViewController {
    void initialize() override { setTitle("第二页"); }
};
struct ThirdScreen : MISViewController {
    void initialize() override { setTitle("第三页"); }
};
struct FourthScreen : MISViewController {
    void initialize() override { setTitle("第四页"); }
};

// Lists the entries bottom first. An entry is null for a screen that was covered without a push;
// it is kept as "none" so that the count can still be compared with the stack.
std::vector<std::string> pictureNames(const MISNavigationViewController& nav) {
    std::vector<std::string> names;
    for (auto& p : nav.screenShotsList()) names.push_back(p ? p->name() : "none");
    return names;
}

// A pop leaves the view without an image, which reads as "none"; after a drag that springs back,
// the last picture is still there.
std::string shownPicture(MISNavigationViewController& nav) {
    auto image = nav.lastScreenShotView()->image();
    return image ? image->name() : "none";
}
} // namespace

class MISNavigationViewControllerTest : public testsupport::UIFixture {
protected:
    // A shown stack of the first screen and `depth` − 1 pushed ones.
    std::shared_ptr<MISNavigationViewController> showStack(size_t depth) {
        auto nav = MISNavigationViewController::initWithRootViewController(platform::ui::create<FirstScreen>());
        show(nav);
        // These three bound the depth: more.at throws std::out_of_range for a depth above 4.
        const std::vector<std::shared_ptr<UIViewController>> more = {
            platform::ui::create<SecondScreen>(), platform::ui::create<ThirdScreen>(),
            platform::ui::create<FourthScreen>()};
        // Written as i + 1 < depth because depth is unsigned: depth − 1 would wrap to a huge
        // number for 0. Depth 2 pushes one screen, depth 1 none.
        for (size_t i = 0; i + 1 < depth; ++i) {
            nav->pushViewController(more.at(i), false);
            driver.settle();
        }
        return nav;
    }
    // A finger put down at x, moved `distance` to the right and lifted.
    void dragFrom(double x, double distance) { driver.drag(CGPoint{x, 333}, CGPoint{x + distance, 333}); }
};

TEST_F(MISNavigationViewControllerTest, TheRootAddsNoPictureAndEachPushAddsTheCaptureOfTheScreenBelow) {
    auto nav = showStack(1);
    EXPECT_TRUE(nav->screenShotsList().empty());
    nav->pushViewController(platform::ui::create<SecondScreen>(), true);
    driver.settle();
    // Not settled before the check, so the capture has to be in the list as soon as the push
    // returns.
    nav->pushViewController(platform::ui::create<ThirdScreen>(), false);
    EXPECT_EQ(pictureNames(*nav), (std::vector<std::string>{"capture:FirstScreen", "capture:SecondScreen"}));
    // The size is in points: at scale 2 the picture of 375 by 667 covers 750 by 1334 pixels.
    EXPECT_EQ(nav->screenShotsList()[0]->scale(), 2);
    EXPECT_EQ(nav->screenShotsList()[0]->size(), (CGSize{375, 667}));

    // A refused push (the screen is already on the stack) keeps no picture.
    nav->pushViewController(nav->viewControllers()[1], false);
    // The refusal counts as one UI error. Three screens must still have two entries, or later
    // drags would show the wrong picture.
    EXPECT_EQ(takeUIErrors(), 1u);
    EXPECT_EQ(nav->screenShotsList().size(), 2u);
}

// One drag on a fresh stack: startX and distance are in points, depth is the number of screens
// before the drag.
struct DragCase {
    const char* name;
    double startX, distance;
    size_t depth;
    // Popped: the top screen left. SprangBack: a drag began but the stack is unchanged. Nothing:
    // no drag began, so the background was not even put into the window.
    enum { Popped, SprangBack, Nothing } result;
};

// Both limits are tried from either side. A touch at 43 begins a drag and one at 44 does not; 51
// points pop while exactly 50 spring back, so the distance must be greater than 50. A root has no
// screen below it to go back to.
TEST_F(MISNavigationViewControllerTest, ADragFromTheLeftEdgePopsOnlyBeyondFiftyPoints) {
    const DragCase cases[] = {
        {"starting at 43, released 51 to the right", 43, 51, 2, DragCase::Popped},
        {"starting at 44", 44, 100, 2, DragCase::Nothing},
        {"released exactly 50 to the right", 10, 50, 2, DragCase::SprangBack},
        {"on the root screen", 10, 100, 1, DragCase::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stack for each case: a background put into the window by an earlier drag would
        // break the superview check under Nothing.
        auto nav = showStack(c.depth);
        // At depth 2 this is the screen directly below the top, the one a pop must uncover.
        auto below = nav->viewControllers().front();
        dragFrom(c.startX, c.distance);
        EXPECT_FALSE(nav->isMoving());
        EXPECT_EQ(nav->view()->frame().origin.x, 0);
        switch (c.result) {
        case DragCase::Popped:
            EXPECT_EQ(nav->viewControllers().size(), c.depth - 1);
            EXPECT_EQ(driver.topController(), below);
            EXPECT_TRUE(nav->screenShotsList().empty());
            EXPECT_EQ(shownPicture(*nav), "none");
            EXPECT_TRUE(nav->backgroundView()->isHidden());
            break;
        case DragCase::SprangBack:
            EXPECT_EQ(nav->viewControllers().size(), c.depth);
            // Springing back hides the background but leaves it in the window, unlike the Nothing
            // case.
            EXPECT_TRUE(nav->backgroundView()->isHidden());
            EXPECT_EQ(nav->backgroundView()->superview(), window);
            break;
        case DragCase::Nothing:
            EXPECT_EQ(nav->viewControllers().size(), c.depth);
            EXPECT_EQ(nav->backgroundView()->superview(), nullptr); // never shown
            break;
        }
        window->setRootViewController(nullptr);
    }
}

// The states are sent by hand because driver.drag runs a whole gesture, and these checks look
// between its steps.
TEST_F(MISNavigationViewControllerTest, DuringADragThePageStaysOnScreenOverTheGrowingPictureAndTheFadingMask) {
    auto nav = showStack(2);
    auto pan = nav->recognizer();
    pan->simulate(UIGestureRecognizerState::Began, CGPoint{10, 300});
    EXPECT_TRUE(nav->isMoving());
    EXPECT_EQ(shownPicture(*nav), "capture:FirstScreen");
    EXPECT_EQ(window->subviews().front(), nav->backgroundView()); // behind everything
    // The picture starts at 95 % around its centre: 375 × 0.95 = 356.25 and 667 × 0.95 = 633.65,
    // which leaves 9.375 at the left and 16.675 at the top, printed with two decimals. It comes
    // before the nav because it lies behind it.
    EXPECT_EQ(driver.snapshot({.frames = true}),
              "window 375x667\n"
              "  image \"capture:FirstScreen\" @9.38,16.68 356.25x633.65\n"
              "  nav (MISNavigationViewController) @0,0 375x667\n"
              "    navbar \"第二页\" @0,20 375x44\n"
              "      button label=\"返回\" image=\"NavigationAndTabBar.bundle/NavigationButtonBack\" @8,27 30x30\n"
              "    screen (SecondScreen) \"第二页\" @0,64 375x603\n");

    // pageX is the touch's distance from the start at x = 10, kept within 0 and 375, and the
    // mask's alpha is 0.5 − pageX / 800. Touch 210 gives 200 and 0.25; touch 500 gives 490, cut to
    // 375, and 0.03125; touch 0 gives −10, raised to 0.
    struct Step {
        double touchX;
        double pageX, maskAlpha;
    };
    const Step steps[] = {
        {10, 0, 0.5},                                  // where it began
        {210, 200, 0.25},                              // 200 points on
        {500, 375, 0.5 - 375.0 / 800},                 // never beyond the width
        {0, 0, 0.5},                                   // never left of 0
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.touchX);
        pan->simulate(UIGestureRecognizerState::Changed, CGPoint{s.touchX, 300});
        EXPECT_DOUBLE_EQ(nav->view()->frame().origin.x, s.pageX);
        EXPECT_DOUBLE_EQ(nav->blackMask()->alpha(), s.maskAlpha);
        // Runs from 0.95 to 1 across the width, as 375 / 7500 = 0.05; at page 200 it is about
        // 0.9767.
        const double scale = 0.95 + s.pageX / 7500; // 375 points at scale 2
        EXPECT_DOUBLE_EQ(nav->lastScreenShotView()->transform().a, scale);
        EXPECT_DOUBLE_EQ(nav->lastScreenShotView()->transform().d, scale);
    }
    pan->simulate(UIGestureRecognizerState::Changed, CGPoint{110, 300});
    EXPECT_NE(driver.snapshot({.frames = true}).find("  nav (MISNavigationViewController) @100,0 375x667\n"), std::string::npos);

    // Cancelled: back to 0, then the background hides.
    pan->simulate(UIGestureRecognizerState::Cancelled, CGPoint{110, 300});
    pan->resetInternal();
    // The frame reads 0 at once while the animation still runs, so isMoving, not the frame, tells
    // when the page has come to rest.
    EXPECT_EQ(nav->view()->frame().origin.x, 0);
    EXPECT_TRUE(nav->isMoving());
    driver.settle();
    EXPECT_FALSE(nav->isMoving());
    EXPECT_TRUE(nav->backgroundView()->isHidden());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(driver.animations().back().duration, 0.3);

    // On a scale-3 screen the picture reaches only about 98.3 % at the full width.
    UIScreen::mainScreen()->setScale(3);
    // Called directly, with no drag running. The divisor grows with the screen scale, from 7500 at
    // 2 to 11250 at 3, so the full width adds 1/30 instead of 1/20.
    nav->moveViewWithX(375);
    EXPECT_DOUBLE_EQ(nav->lastScreenShotView()->transform().a, 0.95 + 1.0 / 30);
}

// Drags of 100, 30 and 100 points take the stack from 3 screens to 2, 2 and 1. If a pop left its
// entry behind, the next drag would show the screen just removed.
TEST_F(MISNavigationViewControllerTest, AfterADragBackTheNextDragShowsTheScreenBelowTheNewTop) {
    auto nav = showStack(3);
    dragFrom(10, 100);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(pictureNames(*nav), (std::vector<std::string>{"capture:FirstScreen"}));
    dragFrom(10, 30); // springs back, keeping the picture it showed
    EXPECT_EQ(shownPicture(*nav), "capture:FirstScreen");
    dragFrom(10, 100);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(nav->screenShotsList().empty());
}

TEST_F(MISNavigationViewControllerTest, PoppingSeveralScreensOrReplacingTheStackKeepsOnePicturePerScreenBelowTheTop) {
    auto nav = showStack(4);
    EXPECT_EQ(nav->screenShotsList().size(), 3u);
    // Index 1 is the second screen, so two screens go at once and two of the three pictures with
    // them.
    nav->popToViewController(nav->viewControllers()[1], true);
    driver.settle();
    EXPECT_EQ(pictureNames(*nav), (std::vector<std::string>{"capture:FirstScreen"}));
    dragFrom(10, 30);
    EXPECT_EQ(shownPicture(*nav), "capture:FirstScreen"); // not the third screen, which is gone

    nav->popToRootViewControllerAnimated(false);
    EXPECT_TRUE(nav->screenShotsList().empty());

    // A new stack: screens that came without a push have no picture; a drag over one
    // shows none and still pops.
    nav->setViewControllers({nav->viewControllers()[0], platform::ui::create<SecondScreen>(),
                             platform::ui::create<ThirdScreen>()});
    driver.settle();
    // Null entries hold the places of the two covered screens, so the next push adds its capture
    // at the index of the screen it covers.
    EXPECT_EQ(pictureNames(*nav), (std::vector<std::string>{"none", "none"}));
    nav->pushViewController(platform::ui::create<FourthScreen>(), false);
    EXPECT_EQ(pictureNames(*nav), (std::vector<std::string>{"none", "none", "capture:ThirdScreen"}));
    // The first drag removes the fourth screen over a picture, the second removes the third over a
    // null entry.
    dragFrom(10, 100);
    dragFrom(10, 100);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(pictureNames(*nav), (std::vector<std::string>{"none"}));
    nav->setViewControllers({nav->viewControllers()[0]});
    EXPECT_TRUE(nav->screenShotsList().empty());
}

TEST_F(MISNavigationViewControllerTest, TappingTheSelectedTabDropsThePicturesOfThePoppedScreens) {
    // Built without showStack, since the stack has to sit inside the tab bar controller before it
    // is shown.
    auto nav = MISNavigationViewController::initWithRootViewController(platform::ui::create<FirstScreen>());
    nav->setTabBarItem(UITabBarItem::initWithTitle("互动", nullptr, nullptr));
    auto tabs = UITabBarController::create();
    tabs->setViewControllers({nav});
    show(tabs);
    nav->pushViewController(platform::ui::create<SecondScreen>(), false);
    nav->pushViewController(platform::ui::create<ThirdScreen>(), false);
    driver.settle();
    EXPECT_EQ(nav->screenShotsList().size(), 2u);
    driver.tapTab("互动");
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(nav->screenShotsList().empty());

    // Inside the tab bar the background goes behind the tab bar controller's content.
    nav->pushViewController(platform::ui::create<SecondScreen>(), false);
    driver.settle();
    nav->recognizer()->simulate(UIGestureRecognizerState::Began, CGPoint{10, 300});
    EXPECT_EQ(tabs->view()->subviews().front(), nav->backgroundView());
    // Ends 100 − 10 = 90 points to the right with no Changed state between, so the end position
    // alone is enough to pass the limit and pop.
    nav->recognizer()->simulate(UIGestureRecognizerState::Ended, CGPoint{100, 300});
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(MISNavigationViewControllerTest, PopWithoutPicturesRemovesNothingAndLogsNothing) {
    auto nav = showStack(1);
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
    EXPECT_TRUE(nav->screenShotsList().empty());
    // Two screens set at once give one null entry. The first pop takes it away with its screen;
    // the second meets the root and must change nothing.
    nav->setViewControllers({nav->viewControllers()[0], platform::ui::create<SecondScreen>()});
    nav->popViewControllerAnimated(false);
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(nav->screenShotsList().empty());
}

TEST_F(MISNavigationViewControllerTest, TheConsoleDragsBackAsAPersonWould) {
    // The result is not kept: the stack lives on through the window.
    showStack(2);
    DriverConsole console;
    std::string out;
    console.execute("dragback 30", out);
    // 30 points spring back, so the second screen stays on top, and the picture is absent because
    // the background is hidden again.
    EXPECT_EQ(out, "window 375x667\n"
                   "  nav (MISNavigationViewController)\n"
                   "    navbar \"第二页\"\n"
                   "      button label=\"返回\" image=\"NavigationAndTabBar.bundle/NavigationButtonBack\"\n"
                   "    screen (SecondScreen) \"第二页\"\n");
    // Emptied so that the next comparison covers the second command's text alone.
    out.clear();
    console.execute("dragback 80", out);
    EXPECT_EQ(out, "window 375x667\n"
                   "  nav (MISNavigationViewController)\n"
                   "    navbar \"首页\"\n"
                   "      button label=\"取消\" image=\"NavigationAndTabBar.bundle/NavigationButtonCancel\"\n"
                   "    screen (FirstScreen) \"首页\"\n");
}
