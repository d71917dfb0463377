/*
 * Drives taps, held touches and view queries through the fixture's driver, and checks which view
 * gets the touch or why the driver refuses to send it. The tests build a small view tree, put it
 * on screen with show(), act through the driver and compare counters raised by the views' own
 * callbacks. A refused tap arrives as a DriverError and leaves those counters as they were. Views
 * are given to the driver by pointer or by a Driver query, where get() throws unless it can settle
 * on one match and query() may answer null.
 */
#include "support/UIFixture.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UITouch.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

namespace drivertaptest {
using namespace platform::ui;

namespace {
// A screen with a panel holding a button, a label in the button's way, and a tap counter.
struct Screen {
    std::shared_ptr<UIViewController> vc = UIViewController::create();
    // In the coordinates of the controller's view the panel spans x 20 to 220 and y 100 to 200, so
    // the button inside it spans x 30 to 130 and y 110 to 150.
    std::shared_ptr<UIView> panel = UIView::initWithFrame(CGRectMake(20, 100, 200, 100));
    std::shared_ptr<UIButton> button = UIButton::initWithFrame(CGRectMake(10, 10, 100, 40));
    int taps = 0;
    Screen() {
        button->setTitle(std::string("登录"), UIControlStateNormal);
        // The target captures `this`, so a Screen has to stay where it was built: taps on the
        // button of a copy would still count in the original.
        button->addTarget([this] { ++taps; }, UIControlEventTouchUpInside);
        vc->view()->addSubview(panel);
        panel->addSubview(button);
    }
};
} // namespace

class DriverTapTest : public testsupport::UIFixture {};

TEST_F(DriverTapTest, ATapReachesTheTargetOnlyWhenAPersonCouldReachIt) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> arrange;
        bool reaches;
        const char* reason; // part of the error
    };
    // Each row changes one thing in a fresh Screen. An alpha of 0.005 is above zero yet still
    // counts as not visible.
    const Case cases[] = {
        {"plain", [](Screen&) {}, true, ""},
        {"hidden", [](Screen& s) { s.button->setHidden(true); }, false, "not visible"},
        {"parent hidden", [](Screen& s) { s.panel->setHidden(true); }, false, "not visible"},
        {"transparent", [](Screen& s) { s.button->setAlpha(0.005); }, false, "not visible"},
        {"disabled", [](Screen& s) { s.button->setEnabled(false); }, false, "disabled"},
        {"parent not interactive", [](Screen& s) { s.panel->setUserInteractionEnabled(false); }, false,
         "user interaction"},
        {"outside its parent", [](Screen& s) { s.button->setFrame(CGRectMake(250, 10, 100, 40)); }, false,
         "outside its parent"},
        {"clipped away", [](Screen& s) {
             // Same frame as in the row before: the button starts at x 250 in a panel 200 wide.
             // Clipping alone changes the reason, because the button is then not drawn at all
             // instead of drawn where its parent can't pass on a touch.
             s.panel->setClipsToBounds(true);
             s.button->setFrame(CGRectMake(250, 10, 100, 40));
         }, false, "not visible"},
        {"covered by a sibling", [](Screen& s) {
             // Added after the button, so it lies in front. A plain view takes touches even with
             // no target or recogniser of its own, which is enough to block the tap.
             s.panel->addSubview(UIView::initWithFrame(CGRectMake(0, 0, 200, 100)));
         }, false, "covered"},
        {"a non-interactive label on top", [](Screen& s) {
             // Exactly over the button, but a label takes no touches by default, so the tap goes
             // through to the button.
             auto l = UILabel::initWithFrame(CGRectMake(10, 10, 100, 40));
             l->setText("on top");
             s.panel->addSubview(l);
         }, true, ""},
        {"a wait overlay", [](Screen& s) { ProgressOverlay::showOverlayAddedTo(s.vc->view(), false); }, false,
         "covered by overlay"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        c.arrange(s);
        show(s.vc);
        try {
            driver.tap(s.button);
            // Reached only if tap() did not throw, so a row that should be refused fails here.
            EXPECT_TRUE(c.reaches);
            EXPECT_EQ(s.taps, 1);
        } catch (const DriverError& e) {
            EXPECT_FALSE(c.reaches) << e.what();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
            // The refusal has to come before any touch is delivered; a tap that fired the target
            // and then threw would be caught here.
            EXPECT_EQ(s.taps, 0);
            EXPECT_NE(e.snapshot().find("window 375x667"), std::string::npos);
        }
    }
}

TEST_F(DriverTapTest, AControlWinsOverItsAncestorsTapRecognisersWhichOtherwiseCancelTheTouch) {
    Screen s;
    int panelTaps = 0;
    // The recogniser sits on the panel, the parent of both the button and the label, so either tap
    // could set it off.
    s.panel->addGestureRecognizer(UITapGestureRecognizer::initWithTarget([&](UIGestureRecognizer&) { ++panelTaps; }));
    // Starts at x 120, clear of the button's right edge at 110, so the two taps below can't land
    // on the same view.
    auto label = UILabel::initWithFrame(CGRectMake(120, 10, 60, 40));
    label->setText("旁边");
    s.panel->addSubview(label);
    show(s.vc);

    driver.tap(s.button);
    EXPECT_EQ(s.taps, 1);
    EXPECT_EQ(panelTaps, 0);
    // The label takes no touches itself, so the touch lands on the panel and its recogniser fires.
    driver.tap(driver.get(Driver::byText("旁边")));
    EXPECT_EQ(panelTaps, 1);

    // A tap at a point of the panel: on the button it is the button's, beside it the panel's.
    driver.tapAt(s.panel, CGPoint{20, 20});
    EXPECT_EQ(s.taps, 2);
    EXPECT_EQ(panelTaps, 1);
    // Points are in the panel's own coordinates. The button covers x 10 to 110 and y 10 to 50, so
    // (20, 20) above is on it, while (50, 80) is below its bottom edge and on bare panel.
    driver.tapAt(s.panel, CGPoint{50, 80});
    EXPECT_EQ(s.taps, 2);
    EXPECT_EQ(panelTaps, 2);
    EXPECT_THROW(driver.tapAt(s.panel, CGPoint{250, 80}), DriverError); // outside it
}

TEST_F(DriverTapTest, QueriesFindVisibleViewsByTextIdTagAndKind) {
    Screen s;
    s.button->setAccessibilityIdentifier("login");
    s.button->setTag(7);
    auto hidden = UILabel::initWithFrame(CGRectMake(0, 300, 100, 20));
    // Its text starts with the button's title, so a search for part of the text matches both views
    // once hidden ones are included.
    hidden->setText("登录帮助");
    hidden->setHidden(true);
    s.vc->view()->addSubview(hidden);
    show(s.vc);

    EXPECT_EQ(driver.get(Driver::byText("登录")), s.button);
    EXPECT_EQ(driver.get(Driver::byId("login")), s.button);
    EXPECT_EQ(driver.get(Driver::byTag(7)), s.button);
    EXPECT_EQ(driver.get<UIButton>(Driver::byKind<UIButton>()), s.button);
    // A hidden view is left out unless the query asks for it, and query() reports that as null
    // where get() would throw.
    EXPECT_EQ(driver.query(Driver::byText("登录帮助")), nullptr);
    EXPECT_EQ(driver.get(Driver::byText("登录帮助").includingHidden()), hidden);
    EXPECT_EQ(driver.all(Driver::byText("登录").contains().includingHidden()).size(), 2u);
    // Two views match, and get() throws rather than pick one.
    EXPECT_THROW(driver.get(Driver::byText("登录").contains().includingHidden()), DriverError);
    // index() counts from 0. The label was added after the panel that holds the button, so it is
    // the second match.
    EXPECT_EQ(driver.get(Driver::byText("登录").contains().includingHidden().index(1)), hidden);
    // The search is limited to the label's subtree, and the button lies outside it.
    EXPECT_EQ(driver.query(Driver::byText("登录").within(hidden)), nullptr);
    EXPECT_THROW(driver.get(Driver::byText("没有")), DriverError);
}

TEST_F(DriverTapTest, QueriesFindViewsByThePictureNameTheSnapshotPrints) {
    Screen s;
    // Without a title the button can be recognised by its picture only.
    s.button->setTitle(std::nullopt, UIControlStateNormal);
    s.button->setBackgroundImage(UIImage::imageNamed("Pages.bundle/Enter"), UIControlStateNormal);
    auto picture = UIImageView::initWithImage(UIImage::imageNamed("Pages.bundle/1"));
    picture->setFrame(CGRectMake(0, 300, 100, 100));
    s.vc->view()->addSubview(picture);
    auto caption = UILabel::initWithFrame(CGRectMake(0, 450, 200, 20));
    caption->setText("Pages.bundle/1"); // a text is no picture
    s.vc->view()->addSubview(caption);
    show(s.vc);

    EXPECT_EQ(driver.get(Driver::byImage("Pages.bundle/Enter")), s.button);
    EXPECT_EQ(driver.get(Driver::byImage("Pages.bundle/1")), picture);
    // The button and the image view match; the caption holds the same characters as text and would
    // make it three if text counted.
    EXPECT_EQ(driver.all(Driver::byImage("Pages.bundle/").contains()).size(), 2u);
    // Without contains() the whole name has to match, and this is only the beginning of two names.
    EXPECT_EQ(driver.query(Driver::byImage("Pages.bundle/")), nullptr);
    s.button->setImage(UIImage::imageNamed("Pages.bundle/EnterHL"), UIControlStateNormal); // the image before the background
    EXPECT_EQ(driver.get(Driver::byImage("Pages.bundle/EnterHL")), s.button);
    picture->setHidden(true);
    EXPECT_EQ(driver.query(Driver::byImage("Pages.bundle/1")), nullptr);
    driver.tap(Driver::byImage("Pages.bundle/EnterHL"));
    EXPECT_EQ(s.taps, 1);
}

TEST_F(DriverTapTest, HeldTouchesSendDragAndUpEventsInOrder) {
    Screen s;
    std::vector<std::string> events;
    // The inner lambda copies `name`, since the parameter is gone once rec returns. It holds a
    // bare pointer, which is fine for the string literals passed below.
    auto rec = [&](const char* name, unsigned e) { s.button->addTarget([&events, name] { events.push_back(name); }, e); };
    rec("down", UIControlEventTouchDown);
    rec("exit", UIControlEventTouchDragExit);
    rec("enter", UIControlEventTouchDragEnter);
    rec("upInside", UIControlEventTouchUpInside);
    rec("upOutside", UIControlEventTouchUpOutside);
    show(s.vc);

    driver.touchDown(s.button);
    // The highlight follows the finger: on while it is inside the button, off once it has been
    // dragged out.
    EXPECT_TRUE(s.button->isHighlighted());
    driver.dragExit();
    EXPECT_FALSE(s.button->isHighlighted());
    driver.dragEnter();
    driver.dragExit();
    // The finger is outside after the second exit, so the release must arrive as upOutside. The
    // upInside target is registered to show that it stays silent.
    driver.touchUp(false);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "enter", "exit", "upOutside"}));
}

TEST_F(DriverTapTest, APictureThatTakesNoTouchesPassesATapToTheButtonUnderItButNotToOneInFront) {
    auto vc = UIViewController::create();
    int taps = 0;
    auto under = UIButton::initWithFrame(CGRectMake(20, 100, 100, 100));
    under->addTarget([&] { ++taps; }, UIControlEventTouchUpInside);
    // Lies wholly within the button's frame and in front of it, so every point of the picture has
    // the button beneath.
    auto picture = UIImageView::initWithFrame(CGRectMake(30, 110, 80, 80));
    picture->setImage(UIImage::imageNamed("Photo"));
    vc->view()->addSubview(under);
    vc->view()->addSubview(picture);
    show(vc);
    driver.tap(Driver::byImage("Photo"));
    EXPECT_EQ(taps, 1);

    // A button in front of the picture covers it.
    auto front = UIButton::initWithFrame(CGRectMake(20, 100, 100, 100));
    vc->view()->addSubview(front);
    EXPECT_THROW(driver.tap(Driver::byImage("Photo")), DriverError);
    EXPECT_EQ(taps, 1);
}

namespace {
// A view that counts the touches that end on it.
struct TouchCounter : UIView {
    int ended = 0;
    // Counts calls, not touches: several touches ending together in one call add one.
    void touchesEnded(const std::vector<UITouch>&) override { ++ended; }
};
} // namespace

// A caption standing out of its item (the item's bounds end above the caption's middle)
// lies on the view that holds the item: a finger on it touches that view, which lies
// under it, and nothing covers the caption.
TEST_F(DriverTapTest, ALabelStandingOutOfItsItemPassesATapToTheViewHoldingIt) {
    auto vc = UIViewController::create();
    auto holder = platform::ui::create<TouchCounter>();
    holder->setFrame(CGRectMake(0, 100, 375, 300));
    auto item = UIView::initWithFrame(CGRectMake(20, 20, 90, 70));
    // The item is 70 high and the caption runs from y 60 to 90 in it, so only the caption's top 10
    // points lie within the item.
    auto caption = UILabel::initWithFrame(CGRectMake(0, 60, 90, 30));
    caption->setText("扫描");
    item->addSubview(caption);
    holder->addSubview(item);
    vc->view()->addSubview(holder);
    show(vc);

    // y 20 in the caption is y 80 in the item, past its height of 70, so the holder gets the
    // touch. On the next line y 5 is y 65, still inside.
    EXPECT_EQ(driver.touchedAt(caption, CGPoint{45, 20}), holder); // out of the item
    EXPECT_EQ(driver.touchedAt(caption, CGPoint{45, 5}), item);    // in it
    driver.tap(caption);
    EXPECT_EQ(holder->ended, 1);

    // A view in front of the caption still covers it.
    auto cover = UIView::initWithFrame(CGRectMake(0, 60, 375, 60));
    holder->addSubview(cover);
    // The cover spans y 60 to 120 in the holder and the caption y 80 to 110, so it hides the
    // caption fully. A covered point gives null, not the covering view.
    EXPECT_EQ(driver.touchedAt(caption, CGPoint{45, 20}), nullptr);
    EXPECT_THROW(driver.tap(caption), DriverError);
    EXPECT_EQ(holder->ended, 1);
}

} // namespace drivertaptest
