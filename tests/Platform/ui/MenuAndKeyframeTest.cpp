/*
 * Drives the edit menu, the pasteboard and keyframe animations without waiting for real time. For
 * the menu, a long press on a bubble gives it the focus, fills the shared menu and shows it; the
 * menu then asks the focused view which items it accepts and sends the picked one back to it. The
 * fixture counts hide notifications and taps on a second view to see what closing the menu causes.
 * Animations are checked through the layer and through the log, which outlives them.
 */
#include "support/UIFixture.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/CAKeyframeAnimation.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILongPressGestureRecognizer.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <any>

using namespace platform::ui;

namespace {

// A bubble that takes the focus and answers "copy" and "delete" (never "share").
class MenuBubble : public UIView, public UIMenuResponder {
public:
    std::vector<std::string> performed;
    // Needed for becomeFirstResponder to succeed; without the focus the menu would have nobody to
    // ask and would not show.
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(const std::string& action) override { return action == "copy" || action == "delete"; }
    void performMenuAction(const std::string& action) override { performed.push_back(action); }
};

} // namespace

class MenuControllerTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto vc = UIViewController::create();
        bubble = platform::ui::create<MenuBubble>();
        bubble->setFrame(CGRectMake(50, 100, 200, 60));
        vc->view()->addSubview(bubble);
        other = UIButton::create();
        other->setFrame(CGRectMake(50, 400, 100, 40));
        other->setTitle("别处", UIControlStateNormal);
        other->addTarget([this] { ++otherTaps; }, UIControlEventTouchUpInside);
        vc->view()->addSubview(other);
        bubble->addGestureRecognizer(UILongPressGestureRecognizer::initWithTarget([this](UIGestureRecognizer& g) {
            // The recognizer reports later states of the same press as well; without this check
            // they would set up and show the menu again.
            if (g.state() != UIGestureRecognizerState::Began) return;
            // Has to come before the menu is made visible, because showing it filters the items by
            // what the first responder accepts at that moment.
            bubble->becomeFirstResponder();
            auto menu = UIMenuController::sharedMenuController();
            menu->setMenuItems({{"复制", "copy"}, {"分享", "share"}, {"删除", "delete"}});
            menu->setTargetRect(bubble->bounds(), bubble);
            menu->setMenuVisible(true, true);
        }));
        // Registered under this, the same key TearDown removes it by.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, UIMenuControllerDidHideMenuNotification, [this](const platform::Notification&) { ++hides; });
        show(vc);
    }
    // The observer's lambda points into the fixture, so it is removed before the base is torn
    // down; a menu hidden later would otherwise write to a test that is gone.
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        UIFixture::TearDown();
    }
    std::shared_ptr<MenuBubble> bubble;
    std::shared_ptr<UIButton> other;
    int hides = 0, otherTaps = 0;
};

TEST_F(MenuControllerTest, ShowsOnlyTheItemsTheFirstResponderAccepts) {
    driver.longPress(bubble);
    auto menu = UIMenuController::sharedMenuController();
    EXPECT_TRUE(menu->isMenuVisible());
    EXPECT_EQ(menu->visibleItems(), (std::vector<UIMenuItem>{{"复制", "copy"}, {"删除", "delete"}}));
    EXPECT_EQ(menu->targetView(), bubble);
    // Both words stand on one line with nothing between them, so an item in the middle, where 分享
    // was set, would break the match.
    EXPECT_NE(driver.snapshot().find("\nmenu \"复制\" \"删除\"\n"), std::string::npos) << driver.snapshot();
    // An item that was filtered out cannot be picked either, although it is still among the menu
    // items that were set.
    EXPECT_THROW(driver.pickMenuItem("分享"), DriverError);
}

TEST_F(MenuControllerTest, APickPerformsTheItemAndHidesTheMenu) {
    driver.longPress(bubble);
    driver.pickMenuItem("删除");
    // The bubble gets the action's name, not the title that was tapped.
    EXPECT_EQ(bubble->performed, std::vector<std::string>{"delete"});
    EXPECT_FALSE(UIMenuController::sharedMenuController()->isMenuVisible());
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(driver.snapshot().find("menu"), std::string::npos);
    // Once hidden, the menu offers nothing, not even an item the bubble accepts.
    EXPECT_THROW(driver.pickMenuItem("复制"), DriverError);
}

TEST_F(MenuControllerTest, ATapElsewhereHidesTheMenuAndStillReachesItsView) {
    driver.longPress(bubble);
    driver.tap(other);
    EXPECT_FALSE(UIMenuController::sharedMenuController()->isMenuVisible());
    EXPECT_EQ(hides, 1);
    // The tap that closes the menu is not used up by it: the button underneath gets it too.
    EXPECT_EQ(otherTaps, 1);
    driver.tap(other); // hidden already: no second notification
    EXPECT_EQ(hides, 1);
}

TEST_F(MenuControllerTest, WithoutAFirstResponderThatAcceptsNothingShows) {
    auto menu = UIMenuController::sharedMenuController();
    menu->setMenuItems({{"复制", "copy"}});
    // No long press came before, so the bubble never took the focus. Asking for the menu then has
    // no effect, and as it never showed, no hide is announced.
    menu->setMenuVisible(true);
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_EQ(hides, 0);
}

class PasteboardTest : public testsupport::AppFixture {};

TEST_F(PasteboardTest, KeepsOneTextUntilTheAppIsReset) {
    // Each call fetches the board anew, so the text has to live in the shared board and not in
    // what one caller holds.
    UIPasteboard::generalPasteboard()->setString("抄一下");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "抄一下");
    restartApp();
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "");
}

class KeyframeAnimationTest : public testsupport::UIFixture {};

TEST_F(KeyframeAnimationTest, AnAddedAnimationIsLoggedAndGoneNextTurn) {
    auto view = UIView::initWithFrame(CGRectMake(0, 0, 10, 10));
    auto bounce = CAKeyframeAnimation::animationWithKeyPath("transform.scale");
    // Stored as doubles, which matters below: any_cast finds a value by its exact type, so an int
    // 1 here could not be read back as a double.
    bounce->values = {0.5, 1.2, 1.0};
    // Fractions of the duration, one for each value: 1.2 is reached at 0.6 × 0.4 = 0.24 seconds.
    bounce->keyTimes = {0, 0.6, 1};
    bounce->calculationMode = std::string(kCAAnimationCubic);
    bounce->duration = 0.4;
    view->layer().addAnimation(bounce, "bounce");

    auto kept = view->layer().animationForKey("bounce");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->keyTimes, (std::vector<double>{0, 0.6, 1}));
    EXPECT_EQ(kept->calculationMode, "cubic");
    // An unknown key gives null, the same answer a finished animation gives after the turn below.
    EXPECT_EQ(view->layer().animationForKey("other"), nullptr);
    auto log = AnimationLog::entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].duration, 0.4);
    EXPECT_EQ(log[0].key, "bounce");
    EXPECT_EQ(log[0].changes, std::vector<std::string>{"CALayer.transform.scale"});
    // Checked before values[1] is read, which needs at least two entries.
    ASSERT_EQ(log[0].values.size(), 3u);
    EXPECT_EQ(std::any_cast<double>(log[0].values[1]), 1.2);

    // One turn ends the animation whatever its duration, so tests need not wait 0.4 seconds. The
    // log keeps its entry, and the removal adds none.
    driver.settle();
    EXPECT_EQ(view->layer().animationForKey("bounce"), nullptr);
    EXPECT_EQ(AnimationLog::entries().size(), 1u);
}
