// The guide pages, swiped and left as a person does it, on the UI stand-in; and a launch
// that finds the guide not yet gone through.
#include "support/AppFixture.h"
#include "support/UIFixture.h"

#include "Core/AppDelegate.h"
#include "Core/Utils.h"
#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Platform/PropertyList.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/PageControl.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISIntroductionPageViewController.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISSplashViewController.h"

#include <nlohmann/json.hpp>

using namespace platform::ui;

// Checks the guide's pictures, page indicator and enter button in two ways. The first fixture puts
// the controller straight into a window and drives it with swipes, taps and direct calls, so a
// single rule such as the page arithmetic can be tested alone. The second launches the whole
// application and restarts it, so the flag stored by the enter button decides which root
// controller appears. In both, the button has to be reached by three swipes before it can be
// tapped.
class GuidePageTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        app = std::make_shared<AppDelegate>();
        app->window = window;
        // The delegate holds the same window the tests inspect, so a root controller swapped in by
        // the enter button can be read from `window`.
        UIApplication::sharedApplication()->setDelegate(app);
        guide = MISIntroductionPageViewController::create();
        show(guide);
    }
    // The names of the pictures in the scroll view, left to right.
    std::vector<std::string> pictures() const {
        // An image view without an image yields "-" rather than being skipped, so a missing
        // picture keeps its place in the list. Subviews of other kinds are left out.
        std::vector<std::string> names;
        for (const auto& v : guide->pageScrollView()->subviews())
            if (auto picture = std::dynamic_pointer_cast<UIImageView>(v))
                names.push_back(picture->image() ? picture->image()->name() : "-");
        return names;
    }
    // Only full opacity counts as shown, so false means "not fully visible" and does not by itself
    // prove an alpha of 0.
    bool indicatorShown() const { return guide->pageView()->alpha() == 1; }
    bool enterShown() const { return guide->gotoMainButton()->alpha() == 1; }

    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<MISIntroductionPageViewController> guide;
};

TEST_F(GuidePageTest, FourPicturesOfTheScreensSizeSideBySideWithTheIndicatorAtTheBottom) {
    EXPECT_EQ(pictures(), (std::vector<std::string>{
                              "1-667h@2x", "2-667h@2x",
                              "3-667h@2x", "4-667h@2x"}));
    auto scroll = guide->pageScrollView();
    // Four pages of 375 points make 1500, and the fourth picture therefore starts at 3 * 375 =
    // 1125.
    EXPECT_EQ(scroll->contentSize(), (CGSize{1500, 667}));
    EXPECT_TRUE(scroll->isPagingEnabled());
    EXPECT_FALSE(scroll->showsHorizontalScrollIndicator());
    EXPECT_FALSE(scroll->showsVerticalScrollIndicator());
    EXPECT_EQ(scroll->subviews()[3]->frame(), (CGRect{{1125, 0}, {375, 667}}));
    EXPECT_EQ(scroll->subviews()[3]->contentMode(), UIViewContentMode::ScaleAspectFill);
    EXPECT_EQ(*guide->view()->backgroundColor(), UIColor::whiteColor());

    auto indicator = guide->pageView();
    // The key string has one letter per page, so four letters stand for four dots, all drawn with
    // the images registered for 'a'.
    EXPECT_EQ(indicator->keyString(), "aaaa");
    EXPECT_EQ(indicator->imageForKey('a')->name(), "IntroductionPages.bundle/InActiveImage");
    EXPECT_EQ(indicator->currentImageForKey('a')->name(), "IntroductionPages.bundle/ActiveImage");
    // The indicator lies over the bottom 60 points of the scroll view, and must let a swipe that
    // begins there through.
    EXPECT_FALSE(indicator->isUserInteractionEnabled());
    EXPECT_EQ(guide->gotoMainButton()->imageForState(UIControlStateHighlighted)->name(),
              "IntroductionPages.bundle/EnterAppN");
    EXPECT_EQ(Snapshot::frameInWindow(*guide->gotoMainButton()), (CGRect{{0, 567}, {375, 80}}));
    // This snapshot lists only what can be seen: pictures two to four lie outside the window and
    // the enter button is still transparent, so none of them appears.
    EXPECT_EQ(driver.snapshot({.allViews = false, .frames = true}),
              "window 375x667\n"
              "  screen (MISIntroductionPageViewController) @0,0 375x667\n"
              "    scroll @0,0 375x667\n"
              "      image \"1-667h@2x\" @0,0 375x667\n"
              "    pages 1/4 @0,607 375x60\n");
}

TEST_F(GuidePageTest, SwipingToTheLastPictureSwapsTheIndicatorForTheEnterButtonAndBack) {
    auto scroll = guide->pageScrollView();
    driver.swipePage(scroll, 1);
    driver.swipePage(scroll, 1);
    // Pages count from zero, so two swipes from the first picture give 2, the third of four, where
    // the indicator must still be showing.
    EXPECT_EQ(guide->pageView()->currentPage(), 2);
    EXPECT_TRUE(indicatorShown());
    EXPECT_FALSE(enterShown());

    driver.swipePage(scroll, 1);
    EXPECT_EQ(guide->pageView()->currentPage(), 3);
    EXPECT_FALSE(indicatorShown());
    EXPECT_TRUE(enterShown());
    // The last recorded animation is the swap just made: 0.25 s towards the button, and 0.15 s on
    // the way back below.
    EXPECT_EQ(driver.animations().back().duration, 0.25);
    EXPECT_EQ(driver.snapshot(), "window 375x667\n"
                                 "  screen (MISIntroductionPageViewController)\n"
                                 "    scroll\n"
                                 "      image \"4-667h@2x\"\n"
                                 "    button label=\"立即体验\" image=\"IntroductionPages.bundle/EnterAppN\"\n");

    driver.swipePage(scroll, -1);
    EXPECT_EQ(guide->pageView()->currentPage(), 2);
    EXPECT_TRUE(indicatorShown());
    EXPECT_FALSE(enterShown());
    EXPECT_EQ(driver.animations().back().duration, 0.15);
    EXPECT_EQ(driver.snapshot(), "window 375x667\n"
                                 "  screen (MISIntroductionPageViewController)\n"
                                 "    scroll\n"
                                 "      image \"3-667h@2x\"\n"
                                 "    pages 3/4\n");
}

TEST_F(GuidePageTest, ThePageIsTheOffsetOverTheWidthTruncatedAndNoWidthReadsTheFirst) {
    auto scroll = guide->pageScrollView();
    // The values sit on both sides of a page boundary: 374 / 375 is just under 1 and gives 0, and
    // 749.9 / 375 is just under 2 and gives 1. Rounding to the nearest page would give 1 and 2
    // instead.
    const std::pair<double, int64_t> cases[] = {{0, 0}, {374, 0}, {375, 1}, {749.9, 1}, {1125, 3}};
    for (auto [offset, page] : cases) {
        scroll->setContentOffset(CGPoint{offset, 0});
        // The offset was set in code, not by a drag, so the end of the movement is reported by
        // hand to make the guide work out its page.
        guide->scrollViewDidEndDecelerating(*scroll);
        EXPECT_EQ(guide->pageView()->currentPage(), page) << offset;
        EXPECT_EQ(enterShown(), page == 3) << offset;
    }

    // A guide whose scroll view was never laid out has no width to divide by.
    auto unlaid = MISIntroductionPageViewController::create();
    auto unlaidScroll = unlaid->pageScrollView();
    ASSERT_EQ(unlaidScroll->frame().width(), 0);
    // Moves the guide to the last page first. Without this, the checks below would also pass if
    // the callback did nothing, since a new guide starts on page 0.
    unlaid->updatePageView(3);
    // With a width of 375 this offset would mean page 2, so a result of 0 can only come from the
    // zero-width rule.
    unlaidScroll->setContentOffset(CGPoint{750, 0});
    unlaid->scrollViewDidEndDecelerating(*unlaidScroll);
    EXPECT_EQ(unlaid->pageView()->currentPage(), 0);
    EXPECT_EQ(unlaid->gotoMainButton()->alpha(), 0);
    EXPECT_EQ(unlaid->pageView()->alpha(), 1);
}

TEST_F(GuidePageTest, ThePicturesAreNamedByTheScreenSize) {
    const std::tuple<CGSize, const char*, const char*> cases[] = {
        {{320, 480}, "1@2x", "4@2x"},
        {{320, 568}, "1-568h@2x", "4-568h@2x"},
        {{375, 667}, "1-667h@2x", "4-667h@2x"},
        {{414, 736}, "1-736h@3x", "4-736h@3x"},
    };
    for (auto [size, first, last] : cases) {
        // The screen size is read at each load, so the one guide from SetUp serves all the cases
        // without being rebuilt.
        UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, size});
        // The bundle's drawn pages, named after their files, the screen's size in points.
        EXPECT_EQ(guide->loadImageWithIndex(0)->name(), first);
        // Indexes start at zero and file names at one, so index 3 loads the picture whose name
        // begins with "4".
        EXPECT_EQ(guide->loadImageWithIndex(3)->name(), last);
        EXPECT_EQ(guide->loadImageWithIndex(3)->size(), size);
    }
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {375, 812}});
    EXPECT_EQ(guide->loadImageWithIndex(0), nullptr); // no picture: the page stays empty
    // The main screen is a shared object, so the size the fixture's window was built for is put
    // back.
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {375, 667}});
}

TEST_F(GuidePageTest, TheEnterButtonStoresTheFlagThenShowsTheSplashOrTheSignIn) {
    for (bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "reachable" : "offline");
        platform::net::Reachability::setSimulatedStatus(reachable ? platform::net::NetworkStatus::ReachableViaWiFi
                                                                  : platform::net::NetworkStatus::NotReachable);
        // Each round needs a new guide, because the tap in the round before replaced the window's
        // root controller.
        guide = MISIntroductionPageViewController::create();
        show(guide);
        for (int i = 0; i < 3; ++i) driver.swipePage(guide->pageScrollView(), 1);
        driver.tap(Driver::byImage("IntroductionPages.bundle/EnterAppN"));
        const auto flags = platform::plist::readFile(Utils::usersFilePath("appInfo.plist"));
        // Stops here if the file could not be read, since the next line dereferences the result.
        ASSERT_TRUE(flags);
        // Compares the whole file, so a second round that added another key would fail too.
        EXPECT_EQ(*flags, (nlohmann::json{{"GuidePageHasShowed", 1}}));
        if (reachable)
            EXPECT_TRUE(std::dynamic_pointer_cast<MISSplashViewController>(window->rootViewController()));
        else
            EXPECT_TRUE(std::dynamic_pointer_cast<MISLoginViewController>(window->rootViewController()));
    }
}

// ---- At launch --------------------------------------------------------------------------------------

class GuideLaunchTest : public testsupport::AppFixture {
protected:
    void TearDown() override {
        // Released here because fixture members are otherwise destroyed only after TearDown, when
        // the base class has already cleaned up.
        app.reset();
        AppFixture::TearDown();
    }
    void launch() {
        app = std::make_shared<AppDelegate>();
        MISImagePickerManager::load(); // as the program's entry does before launching
        // A failed assertion returns from this helper only; the calling test continues with its
        // next line.
        ASSERT_TRUE(UIApplication::sharedApplication()->launch(app, {}));
        driver.settle();
    }
    std::shared_ptr<AppDelegate> app;
    Driver driver;
};

TEST_F(GuideLaunchTest, TheGuideShowsAgainUntilItsEnterButtonIsTapped) {
    launch();
    ASSERT_TRUE(std::dynamic_pointer_cast<MISIntroductionPageViewController>(app->window->rootViewController()));
    auto guide = std::static_pointer_cast<MISIntroductionPageViewController>(app->window->rootViewController());
    for (int i = 0; i < 3; ++i) driver.swipePage(guide->pageScrollView(), 1);
    // Both references are dropped before the restart, so that the test keeps no object of the
    // ended run alive.
    guide.reset();
    app.reset();
    restartApp(); // the user left on the last picture without entering

    launch();
    ASSERT_TRUE(std::dynamic_pointer_cast<MISIntroductionPageViewController>(app->window->rootViewController()));
    guide = std::static_pointer_cast<MISIntroductionPageViewController>(app->window->rootViewController());
    // The page reached in the earlier run is not remembered: the guide begins again at its first
    // picture.
    EXPECT_EQ(guide->pageView()->currentPage(), 0);
    for (int i = 0; i < 3; ++i) driver.swipePage(guide->pageScrollView(), 1);
    driver.tap(Driver::byImage("IntroductionPages.bundle/EnterAppN"));
    guide.reset();
    app.reset();
    restartApp();

    launch();
    // Only the guide's absence is checked here; which page replaces it is left open.
    EXPECT_FALSE(std::dynamic_pointer_cast<MISIntroductionPageViewController>(app->window->rootViewController()));
}
