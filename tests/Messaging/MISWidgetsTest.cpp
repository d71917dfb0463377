/*
 * Checks small messaging widgets: a numbered badge, a red dot, a search bar pulled down over a
 * list, and an alert with its own text fields. The tests set a value or simulate a finger, then
 * read back frames, labels, logged animations or rendered pixels. Constraint layout and animations
 * finish only when the driver settles, so tests that read their results settle first. The pull
 * tests share a fixture holding one bar, one list and one controller, and the controller alone
 * links the movement of the two views.
 */
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Messaging/MISBadgeView.h"
#include "Messaging/MISRedPointView.h"
#include "Messaging/Widgets/MISCustomAlertView.h"
#include "Messaging/Widgets/MISPullSearchController.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/CAKeyframeAnimation.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIViewController.h"

#include <stdexcept>

using namespace platform::ui;

// Forty plain rows for a list to pull.
struct WidgetsRows : UITableViewDataSource {
    // At the fixture's row height of 50, forty rows make 2000 points of content in a 600-point
    // table, so the list can really scroll. The section argument is ignored.
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 40; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "row");
        cell->textLabel()->setText("row " + std::to_string(ip.row));
        return cell;
    }
};

namespace {
// Compares all four channels exactly, so a blended pixel on the rounded edge doesn't count as red;
// sample well inside the shape.
bool widgetsIsBadgeRed(const testsupport::Pixel& p) { return p == testsupport::Pixel{255, 56, 36, 255}; }
} // namespace

// Shared by the badge, dot and alert tests. Tests that only read properties create a badge with no
// window; those that need layout or pixels go through hostedBadge().
class MISWidgetsTest : public testsupport::UIFixture {
protected:
    // A badge placed by constraints at (47.5, 5) of a plain screen.
    std::shared_ptr<MISBadgeView> hostedBadge() {
        auto vc = UIViewController::create();
        auto badge = MISBadgeView::autoLayoutBadgeView();
        // The badge needs its superview before the constraints are activated, because the leading
        // "|" in the format strings stands for that superview.
        vc->view()->addSubview(badge);
        const std::map<std::string, std::shared_ptr<UIView>> views{{"badge", badge}};
        // Only the left and top edges are pinned. The width and height must come from the badge
        // itself, which lets the size tests see it grow.
        for (const char* f : {"|-47.5-[badge]", "V:|-5-[badge]"})
            NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat(f, 0, {}, views));
        show(vc);
        return badge;
    }
};

// One row of the value table: the number given to a new badge, then the hidden state and label
// text expected afterwards. The name becomes the suffix of the test's name, so it must be unique
// and contain only letters and digits, hence "MinusThree" and not "-3".
struct BadgeValueCase {
    const char* name;
    int64_t value;
    bool hidden;
    std::string text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadgeValueCase. Without it a failing case would be printed as raw bytes.
inline void PrintTo(const BadgeValueCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class BadgeValueTest : public MISWidgetsTest, public ::testing::WithParamInterface<BadgeValueCase> {};

TEST_P(BadgeValueTest, ShowsTheValueUpTo99AndHidesAtZeroAndBelow) {
    auto badge = MISBadgeView::create();
    badge->setBadgeValue(GetParam().value);
    EXPECT_EQ(badge->badgeValue(), GetParam().value);
    EXPECT_EQ(badge->isHidden(), GetParam().hidden);
    EXPECT_EQ(badge->label()->text(), GetParam().text);
}

// The cases sit on both sides of the limits: 99 is shown as it is and 100 becomes "99+". The empty
// text for 0 and -3 holds because the badge is new; one that has shown a number keeps it while
// hidden.
INSTANTIATE_TEST_SUITE_P(Values, BadgeValueTest,
                         ::testing::Values(BadgeValueCase{"Zero", 0, true, ""}, BadgeValueCase{"One", 1, false, "1"},
                                           BadgeValueCase{"NinetyNine", 99, false, "99"},
                                           BadgeValueCase{"Hundred", 100, false, "99+"},
                                           BadgeValueCase{"MinusThree", -3, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISWidgetsTest, ABadgeIsMadeHiddenRedAndRoundAndKeepsItsTextWhenItHides) {
    auto badge = MISBadgeView::create();
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->backgroundColor(), UIColor::rgb(255, 56, 36));
    EXPECT_EQ(badge->layer().cornerRadius, 10);
    EXPECT_TRUE(badge->clipsToBounds());
    EXPECT_EQ(badge->label()->font().pointSize(), 14);
    badge->setBadgeValue(7);
    // A value below zero hides the badge but leaves the label alone, so the "7" from the call
    // before is still there.
    badge->setBadgeValue(-3);
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->label()->text(), "7");
}

TEST_F(MISWidgetsTest, TheSameValueTwiceChangesNothingTheSecondTime) {
    auto badge = MISBadgeView::create();
    badge->setBadgeValue(5);
    // The label and the hidden flag are altered by hand to act as markers. If the second call with
    // 5 did any work, it would put back "5" or show the badge again.
    badge->label()->setText("x");
    badge->setHidden(true);
    badge->setBadgeValue(5);
    EXPECT_EQ(badge->label()->text(), "x");
    EXPECT_TRUE(badge->isHidden());
}

TEST_F(MISWidgetsTest, AnAnimatedValuePopsTheBadgeEvenWhenUnchanged) {
    auto badge = MISBadgeView::create();
    badge->setBadgeValue(3, true);
    badge->setBadgeValue(3, true);
    // The value changes here but without animation, so it adds no log entry: three calls, two
    // entries.
    badge->setBadgeValue(4, false);
    auto entries = AnimationLog::entries();
    ASSERT_EQ(entries.size(), 2u);
    for (auto& e : entries) {
        EXPECT_EQ(e.key, "SHOW");
        // The size is asserted before indexing, and any_cast throws unless the stored type is
        // exactly double, so a float in the key values would fail the test.
        ASSERT_EQ(e.values.size(), 3u);
        EXPECT_EQ(std::any_cast<double>(e.values[0]), 0.1);
        EXPECT_EQ(std::any_cast<double>(e.values[1]), 1.0);
        EXPECT_EQ(std::any_cast<double>(e.values[2]), 1.2);
    }
    // Must be read before the settle below, which runs the animation to its end and removes it
    // from the layer.
    auto pop = badge->layer().animationForKey("SHOW");
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->keyPath, "transform.scale");
    EXPECT_EQ(pop->calculationMode, std::string(kCAAnimationLinear));
    driver.settle();
    EXPECT_FALSE(badge->layer().animationForKey("SHOW")); // it rests at its normal size
}

TEST_F(MISWidgetsTest, ABadgeIsACircleForOneDigitAndWidensWithItsText) {
    auto badge = hostedBadge();
    badge->setBadgeValue(3);
    driver.settle();
    EXPECT_EQ(badge->frame(), CGRectMake(47.5, 5, 20, 20));
    badge->setBadgeValue(100);
    driver.settle();
    EXPECT_GT(badge->frame().width(), 20);
    // The label has 5 points of room on either side, which gives the 10 added to its width in the
    // next check. With a single digit the badge is held at 20, equal to its height.
    EXPECT_EQ(badge->label()->frame().minX(), 5);
    EXPECT_EQ(badge->frame().width(), badge->label()->frame().width() + 10);
    EXPECT_EQ(badge->frame().height(), 20);
}

TEST_F(MISWidgetsTest, ABadgeIsRedInsideWithWhiteDigitsAndAClearCorner) {
    auto badge = hostedBadge();
    badge->setBadgeValue(8);
    driver.settle();
    auto picture = Renderer::view(*badge, 2);
    ASSERT_TRUE(picture);
    // Rendered at scale 2, the 20-point badge is 40 pixels wide. Pixel (6, 20) is the point (3,
    // 10), at mid-height near the left edge and clear of the digit. Pixel (0, 0) lies outside the
    // corner arc of radius 10, so its alpha is 0.
    EXPECT_TRUE(widgetsIsBadgeRed(testsupport::pixelAt(*picture, 6, 20)));
    EXPECT_EQ(testsupport::pixelAt(*picture, 0, 0)[3], 0);
    int white = 0;
    for (int y = 0; y < picture->pixelHeight(); ++y)
        for (int x = 0; x < picture->pixelWidth(); ++x)
            white += testsupport::pixelAt(*picture, x, y) == testsupport::Pixel{255, 255, 255, 255} ? 1 : 0;
    // Only pure white pixels are counted, not the smoothed edges of the digit. The low bound shows
    // that a digit was drawn without tying the test to the font's exact shape.
    EXPECT_GT(white, 10);
}

TEST_F(MISWidgetsTest, ARedDotShowsTenPointsInTheMiddleOfItsFrame) {
    auto vc = UIViewController::create();
    auto dot = MISRedPointView::create();
    dot->setFrame(CGRectMake(30, 40, 20, 20));
    vc->view()->addSubview(dot);
    show(vc);
    EXPECT_TRUE(dot->isHidden());
    dot->setHidden(false);
    driver.settle();
    ASSERT_TRUE(dot->bgView());
    // The 10-point dot is centred in the 20-point frame: (20 - 10) / 2 = 5 on both axes.
    EXPECT_EQ(dot->bgView()->frame(), CGRectMake(5, 5, 10, 10));
    EXPECT_EQ(dot->bgView()->backgroundColor(), UIColor::rgb(255, 56, 36));
    EXPECT_EQ(dot->bgView()->layer().cornerRadius, 5);
    auto picture = Renderer::view(*dot, 2);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(widgetsIsBadgeRed(testsupport::pixelAt(*picture, 20, 20)));
    // At scale 2 this is the point (2, 2), outside the dot that starts at 5, so the surrounding
    // view must be transparent.
    EXPECT_EQ(testsupport::pixelAt(*picture, 4, 4)[3], 0);
}

TEST_F(MISWidgetsTest, TheTabBarDotIsItselfTenByTenAndHidden) {
    auto dot = MISRedPointView::initForTabBar();
    EXPECT_TRUE(dot->isHidden());
    EXPECT_EQ(dot->bounds(), CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(dot->backgroundColor(), UIColor::rgb(255, 56, 36));
    EXPECT_EQ(dot->layer().cornerRadius, 5);
    EXPECT_TRUE(dot->subviews().empty());
    // Here the view paints the dot itself and has no inner view, so callers of bgView() must
    // expect null from this variant.
    EXPECT_FALSE(dot->bgView());
}

// Sets up the bar, the list and the controller that ties them together. The rows object is created
// with the fixture, before SetUp() hands it to the table, and the fixture keeps it alive for the
// whole test.
class MISPullSearchControllerTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto vc = UIViewController::create();
        // The bar starts exactly its own height above the top edge, so hidden is y = -44 and open
        // is y = 0, while the list goes from 0 to 44.
        bar = UISearchBar::initWithFrame(CGRectMake(0, -44, 375, 44));
        table = UITableView::initWithFrame(CGRectMake(0, 0, 375, 600), UITableViewStyle::Plain);
        table->setRowHeight(50);
        table->setDataSource(rows);
        vc->view()->addSubview(table);
        vc->view()->addSubview(bar);
        pull = MISPullSearchController::initWithScrollView(table, bar);
        show(vc);
    }
    // A vertical finger movement over the list by `dy` points (down is positive).
    void drag(double dy) { driver.drag(CGPointMake(187, 300), CGPointMake(187, 300 + dy), 5); }

    std::shared_ptr<UISearchBar> bar;
    std::shared_ptr<UITableView> table;
    std::shared_ptr<WidgetsRows> rows = std::make_shared<WidgetsRows>();
    std::shared_ptr<MISPullSearchController> pull;
};

TEST_F(MISPullSearchControllerTest, InitIsRefused) {
    try {
        MISPullSearchController::create();
        // Reached only if create() returns. Catching just std::logic_error lets another exception
        // type fail the test too.
        FAIL() << "init was accepted";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Must use initWithScrollView:searchBar: instead.");
    }
}

TEST_F(MISPullSearchControllerTest, PullingThirtyPointsSettlesTheBarOpen) {
    std::vector<double> barYs;
    driver.drag(CGPointMake(187, 300), CGPointMake(187, 330), 3);
    EXPECT_EQ(bar->frame().minY(), 0);
    // The list is pushed down by the bar's height and keeps its size of 600; it isn't shortened to
    // fit.
    EXPECT_EQ(table->frame().minY(), 44);
    EXPECT_EQ(table->frame().size, CGSizeMake(375, 600));
    EXPECT_TRUE(pull->isExpanded);
    EXPECT_FALSE(pull->isCollapsed);
    EXPECT_EQ(pull->lastContentOffset, 0);
    auto entries = AnimationLog::entries();
    ASSERT_FALSE(entries.empty());
    // The last logged animation is the one that settles the bar after the release.
    EXPECT_EQ(entries.back().duration, 0.2);
}

TEST_F(MISPullSearchControllerTest, TheBarAndTheListFollowTheFingerBeforeTheRelease) {
    // The release settles; the pan's own callbacks move bar and list by the finger.
    std::vector<double> ys;
    // Calls the list's first recognizer directly, so the test depends on that being the pan the
    // controller listens to. This allows checks between the moves, before a release settles the
    // views.
    auto g = table->gestureRecognizers().front();
    g->simulate(UIGestureRecognizerState::Began, CGPointMake(187, 300));
    g->simulate(UIGestureRecognizerState::Changed, CGPointMake(187, 330));
    EXPECT_EQ(bar->frame().minY(), -14);
    EXPECT_EQ(table->frame().minY(), 30);
    g->simulate(UIGestureRecognizerState::Changed, CGPointMake(187, 320));
    // Positions follow the distance from where the pan began, not from the last move: 320 - 300 =
    // 20, so the bar is at -44 + 20 = -24 and the list at 20.
    EXPECT_EQ(bar->frame().minY(), -24);
    EXPECT_EQ(table->frame().minY(), 20);
    g->simulate(UIGestureRecognizerState::Ended, CGPointMake(187, 320));
    EXPECT_EQ(bar->frame().minY(), -44);
    EXPECT_EQ(table->frame().minY(), 0);
    EXPECT_TRUE(pull->isCollapsed);
}

TEST_F(MISPullSearchControllerTest, PullingTwentyPointsHidesTheBarAgain) {
    drag(20);
    EXPECT_EQ(bar->frame().minY(), -44);
    EXPECT_EQ(table->frame().minY(), 0);
    EXPECT_TRUE(pull->isCollapsed);
    EXPECT_FALSE(pull->isExpanded);
}

TEST_F(MISPullSearchControllerTest, TheBarStaysBetweenOpenAndHidden) {
    // The finger moves 100 points but the bar travels only 44, stopping at 0.
    drag(100);
    EXPECT_EQ(bar->frame().minY(), 0);
    EXPECT_EQ(table->frame().minY(), 44);
    drag(100); // further down once open: no move
    EXPECT_EQ(bar->frame().minY(), 0);
    drag(-100);
    EXPECT_EQ(bar->frame().minY(), -44);
    EXPECT_EQ(table->frame().minY(), 0);
    drag(-100); // further up once hidden: no move
    EXPECT_EQ(bar->frame().minY(), -44);
}

TEST_F(MISPullSearchControllerTest, TheListScrollsDuringThePull) {
    drag(100);
    ASSERT_EQ(bar->frame().minY(), 0);
    EXPECT_EQ(table->contentOffset().y, 0);
    drag(-150);
    EXPECT_EQ(bar->frame().minY(), -44);
    // The whole 150 points go into scrolling, although the same drag also moves the list's frame
    // up by 44. The two movements don't share the distance.
    EXPECT_EQ(table->contentOffset().y, 150);
}

TEST_F(MISPullSearchControllerTest, NothingMovesOnceTheBarIsGone) {
    auto g = table->gestureRecognizers().front();
    bar->removeFromSuperview();
    // The superview's reference and the fixture's are both dropped before the pan starts. The
    // callbacks must then cope without a bar and leave the list where it is.
    bar.reset();
    g->simulate(UIGestureRecognizerState::Began, CGPointMake(187, 300));
    g->simulate(UIGestureRecognizerState::Changed, CGPointMake(187, 330));
    g->simulate(UIGestureRecognizerState::Ended, CGPointMake(187, 330));
    EXPECT_EQ(table->frame().minY(), 0);
}

TEST_F(MISWidgetsTest, TheCustomAlertKeepsOneOtherTitleAndMakesNewFieldsByIndex) {
    auto alert = MISCustomAlertView::initWithTitle("验证身份", "请输入", nullptr, std::string("取消"),
                                                   {"确定", "更多"});
    EXPECT_EQ(alert->title(), "验证身份");
    EXPECT_EQ(alert->message(), "请输入");
    // Two other titles were passed but only the first is kept, so the count is 2: cancel at index
    // 0 and "确定" at 1.
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");

    // Going through the base type checks that code holding a plain UIAlertView also gets the
    // custom fields.
    UIAlertView& plain = *alert;
    auto user = plain.textFieldAtIndex(0);
    auto password = plain.textFieldAtIndex(1);
    ASSERT_TRUE(user);
    ASSERT_TRUE(password);
    EXPECT_EQ(user->placeholder(), "用户名");
    EXPECT_EQ(password->placeholder(), "密码");
    for (auto& f : {user, password}) {
        EXPECT_EQ(f->frame(), CGRectMake(22, 45, 240, 36));
        EXPECT_FALSE(f->isSecureTextEntry());
        EXPECT_EQ(f->backgroundColor(), UIColor::whiteColor());
        EXPECT_EQ(f->contentVerticalAlignment(), UIControlContentVerticalAlignment::Center);
    }
    // A caller has to keep the pointer it was given, since asking again won't return the field the
    // user typed into.
    EXPECT_NE(plain.textFieldAtIndex(0), user); // a new field on every call
    EXPECT_FALSE(plain.textFieldAtIndex(2));
}

TEST_F(MISWidgetsTest, TheCustomAlertsOwnFieldsAskForNameAndCode) {
    auto alert = MISCustomAlertView::initWithTitle("t", "m", nullptr, std::nullopt, {});
    // With no cancel title and no other titles, no default button is added.
    EXPECT_EQ(alert->numberOfButtons(), 0);
    auto user = alert->userField();
    auto code = alert->vertifyField();
    EXPECT_EQ(alert->userField(), user); // made once
    EXPECT_EQ(user->placeholder(), "请输入用户名");
    EXPECT_EQ(user->frame(), CGRectMake(8, 10, 142, 30));
    EXPECT_EQ(user->keyboardType(), UIKeyboardType::NumberPad);
    EXPECT_EQ(user->clearButtonMode(), UITextFieldViewMode::WhileEditing);
    EXPECT_EQ(user->font().pointSize(), 14);
    EXPECT_EQ(code->placeholder(), "请输入验证码");
    // The code field sits below the name field with a gap of 10: 10 + 30 + 10 = 50.
    EXPECT_EQ(code->frame(), CGRectMake(8, 50, 142, 30));
    EXPECT_EQ(code->keyboardType(), UIKeyboardType::Default);
}
