/*
 * Checks gesture recognisers, switches and segments, progress overlays and paged scrolling as a
 * user's touches drive them. The driver sends the touches, and the callbacks record what they are
 * told in lists or counters, which are then compared in full. Changes made from code are set
 * against changes made by touch, since they follow different rules. The overlay tests depend on
 * the test clock, which moves only when the driver advances it, and on the run loop that owns the
 * timers.
 */
#include "support/UIFixture.h"

#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILongPressGestureRecognizer.h"
#include "Platform/ui/UIPanGestureRecognizer.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UISegmentedControl.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

using namespace platform::ui;

class GestureAndOverlayTest : public testsupport::UIFixture {};

TEST_F(GestureAndOverlayTest, LongPressAndPanReportTheirStatesInOrder) {
    auto vc = UIViewController::create();
    auto bubble = UIView::initWithFrame(CGRectMake(20, 100, 200, 60));
    vc->view()->addSubview(bubble);
    std::vector<std::string> states;
    auto name = [](UIGestureRecognizerState s) {
        switch (s) {
        case UIGestureRecognizerState::Began: return "began";
        case UIGestureRecognizerState::Changed: return "changed";
        case UIGestureRecognizerState::Ended: return "ended";
        // An unexpected state is recorded as "other" instead of being dropped, so it makes the
        // comparison of the whole list fail.
        default: return "other";
        }
    };
    bubble->addGestureRecognizer(UILongPressGestureRecognizer::initWithTarget(
        [&](UIGestureRecognizer& g) { states.push_back(std::string("press ") + name(g.state())); }));
    auto pan = UIPanGestureRecognizer::initWithTarget([&](UIGestureRecognizer& g) {
        auto& p = static_cast<UIPanGestureRecognizer&>(g);
        // The translation is measured from where the drag began, and int() cuts off any fraction.
        states.push_back(std::string("pan ") + name(g.state()) + " " +
                         std::to_string(int(p.translationInView(nullptr).x)));
    });
    vc->view()->addGestureRecognizer(pan);
    show(vc);

    const double before = platform::Clock::now();
    driver.longPress(bubble);
    EXPECT_EQ(platform::Clock::now(), before); // the clock is untouched
    // 100 points in 2 steps gives changes at 50 and 100, and the end repeats the last translation.
    // At y 300 the drag is well below the bubble, which ends at y 160, so no press is recorded.
    driver.drag(CGPointMake(10, 300), CGPointMake(110, 300), 2);
    EXPECT_EQ(states, (std::vector<std::string>{"press began", "press ended", "pan began 0", "pan changed 50",
                                                "pan changed 100", "pan ended 100"}));
    // Once ended, the recogniser goes back to Possible, ready for another gesture.
    EXPECT_EQ(pan->state(), UIGestureRecognizerState::Possible);
}

TEST_F(GestureAndOverlayTest, SwitchesAndSegmentsChangeOnUserTapsOnly) {
    auto vc = UIViewController::create();
    auto sw = UISwitch::create();
    sw->setFrame(CGRectMake(20, 100, 51, 31));
    auto seg = UISegmentedControl::initWithItems({"家长", "学生"});
    seg->setFrame(CGRectMake(20, 200, 200, 29));
    vc->view()->addSubview(sw);
    vc->view()->addSubview(seg);
    int switched = 0, segmented = 0;
    sw->addTarget([&] { ++switched; }, UIControlEventValueChanged);
    seg->addTarget([&] { ++segmented; }, UIControlEventValueChanged);
    show(vc);
    // Both values are set from code, which must not send ValueChanged; only the driver's actions
    // below may raise the counters.
    sw->setOn(true);
    seg->setSelectedSegmentIndex(0);
    EXPECT_EQ(switched + segmented, 0);
    driver.toggle(sw);
    EXPECT_FALSE(sw->isOn());
    driver.selectSegment(seg, 1);
    driver.selectSegment(seg, 1); // the selected one again changes nothing
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(segmented, 1);
    // Brackets mark the selected segment. The line break in the searched text also checks that the
    // segments follow the switch directly, at the same level.
    EXPECT_NE(driver.snapshot().find("switch off\n    segments \"家长|[学生]\""), std::string::npos) << driver.snapshot();
    // The text of a single segment finds the whole control.
    EXPECT_EQ(driver.get(Driver::byText("学生")), seg);
}

TEST_F(GestureAndOverlayTest, AnOverlayHiddenBeforeItsMinimumTimeWaitsThenFadesAndLeaves) {
    auto host = UIView::initWithFrame(CGRectMake(0, 0, 375, 667));
    window->addSubview(host);
    auto toast = ProgressOverlay::showOverlayAddedTo(host, true);
    toast->setMode(ProgressOverlayMode::CustomView);
    toast->setCustomView(UIImageView::initWithImage(UIImage::imageNamed("HUD_info.png")));
    toast->setLabelText("已复制");
    // Has to be set before hide(), which uses it to decide whether the overlay may leave yet. No
    // clock time has passed since it was shown, so the full second is still to run.
    toast->setMinShowTime(1.0);
    toast->setRemoveFromSuperViewOnHide(true);
    toast->hide(true);
    EXPECT_TRUE(toast->isHiding());
    // Still on screen but already leaving, so a caller looking for an overlay to reuse doesn't get
    // this one.
    EXPECT_EQ(ProgressOverlay::overlayForView(host), nullptr); // lookups skip it
    // Leaves the clock alone, so the overlay stays attached however much pending work is run.
    driver.settle();
    EXPECT_EQ(toast->superview(), host);
    EXPECT_NE(driver.snapshot().find("overlay \"已复制\" image=\"HUD_info.png\""), std::string::npos) << driver.snapshot();
    driver.advance(0.99);
    EXPECT_EQ(toast->alpha(), 1);
    // Completes the second: the hide, its fade and the removal from the host all finish within
    // this step.
    driver.advance(0.01);
    EXPECT_EQ(toast->superview(), nullptr);
}

TEST_F(GestureAndOverlayTest, AnOverlayWaitingToHideIsFreedWhenItsTimerIsDropped) {
    auto host = UIView::initWithFrame(CGRectMake(0, 0, 375, 667));
    window->addSubview(host);
    auto overlay = ProgressOverlay::showOverlayAddedTo(host, false);
    overlay->hide(false, 5); // the pending timer's callback holds the overlay, which holds the timer
    std::weak_ptr<ProgressOverlay> watched = overlay;
    // Takes away the host's reference, and the reset below takes the test's own, which leaves the
    // pending timer as what keeps the overlay alive.
    overlay->removeFromSuperview();
    overlay.reset();
    // Without this check the last one would prove nothing, as the overlay might have been freed
    // before the timers were dropped.
    ASSERT_FALSE(watched.expired()) << "the pending hide keeps it until then";
    platform::RunLoop::main().reset(); // invalidates every timer
    EXPECT_TRUE(watched.expired());
}

TEST_F(GestureAndOverlayTest, ScrollViewsPageAndLetTheDelegateMoveTheTarget) {
    struct Pager : UIScrollViewDelegate {
        std::vector<std::string> calls;
        void scrollViewDidEndDecelerating(UIScrollView& s) override {
            // Page number is the offset divided by the page width: 750 / 375 gives page 2.
            calls.push_back("page " + std::to_string(int(s.contentOffset().x / s.bounds().width())));
        }
    };
    auto vc = UIViewController::create();
    auto pages = UIScrollView::initWithFrame(CGRectMake(0, 0, 375, 667));
    // Four pages of 375 make 1500, so the furthest offset is 1500 - 375 = 1125.
    pages->setContentSize(CGSizeMake(375 * 4, 667));
    pages->setPagingEnabled(true);
    auto d = std::make_shared<Pager>();
    pages->setDelegate(d);
    vc->view()->addSubview(pages);
    show(vc);
    // 600 is 1.6 pages, so paging settles on the nearest one, page 2 at 750.
    driver.scroll(pages, CGPointMake(600, 0));
    EXPECT_EQ(pages->contentOffset().x, 750);
    // Far past the end, so it stops at the last page, 1125, which the delegate hears of as page 3.
    driver.scroll(pages, CGPointMake(5000, 0));
    EXPECT_EQ(pages->contentOffset().x, 1125);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"page 2", "page 3"}));
    pages->setContentOffset(CGPointMake(-40, 0)); // code is not clamped
    EXPECT_EQ(pages->contentOffset().x, -40);
}
