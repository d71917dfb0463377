/*
 * Solves small view trees and compares the resulting frames with sums done by hand. Views are hung
 * under a root of 375 × 667, constraints are added through the maker calls or visual formats, and
 * reading a frame through the fixture first settles the driver so that the layout has run. Text
 * sizes enter the sums as well, since labels and images bring their own size where no constraint
 * gives one. Constraints that cannot be used are expected as logged UI errors, which the tests
 * collect with takeUIErrors, while the rest of the layout goes on.
 */
#include "support/UIFixture.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UIWindow.h"

using namespace platform::ui;

namespace {
// With the translation left on, the view's zero frame would itself count as constraints and fight
// those the test adds by hand.
std::shared_ptr<UIView> autoLayoutView() {
    auto v = UIView::create();
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    return v;
}
} // namespace

class LayoutTest : public testsupport::UIFixture {
protected:
    // The root sits at the window's origin, so frames read in window coordinates equal positions
    // inside the root.
    void SetUp() override {
        UIFixture::SetUp();
        root = UIView::initWithFrame(CGRectMake(0, 0, 375, 667));
        window->addSubview(root);
    }
    // Settling comes first because constraints change no frame until a layout pass has run.
    CGRect frameOf(const std::shared_ptr<UIView>& v) {
        driver.settle();
        return Snapshot::frameInWindow(*v);
    }
    std::shared_ptr<UIView> root;
};

TEST_F(LayoutTest, TheMakerPlacesViewsByEdgesCentresSizesAndIntrinsicSizes) {
    auto icon = UIImageView::initWithImage(UIImage::placeholder("logo", CGSizeMake(80, 80)));
    auto title = UILabel::create();
    title->setText("登录");
    title->setFont(UIFont::systemFontOfSize(16));
    auto box = UIView::create();
    // The casts give the braces one common element type, without which the loop would not compile.
    for (auto v : {std::static_pointer_cast<UIView>(icon), std::static_pointer_cast<UIView>(title), box})
        root->addSubview(v);
    makeConstraints(icon, {icon->top() == root->top() + 100, icon->centerX() == root->centerX()});
    // The title hangs from the icon, not from the root: 100 + 80 + 40 = 220. The centre is passed
    // on too: (375 − 80) / 2 = 147.5 for the icon, (375 − 32) / 2 = 171.5 for the title.
    makeConstraints(title, {title->top() == icon->bottom() + 40, title->centerX() == icon->centerX()});
    // The top follows the title's own height, which no constraint names: 220 + 20 + 10 = 250. Half
    // of 375 is 187.5.
    makeConstraints(box, {box->top() == title->bottom() + 10, box->left() == root->left() + 20,
                          box->width() == root->width() * 0.5, box->height() == 44});
    EXPECT_EQ(frameOf(icon), CGRectMake(147.5, 100, 80, 80));
    EXPECT_EQ(frameOf(title), CGRectMake(171.5, 220, 32, 20)); // "登录" at 16: 32 × 20
    EXPECT_EQ(frameOf(box), CGRectMake(20, 250, 187.5, 44));
}

TEST_F(LayoutTest, VisualFormatsPinToTheEdgesWithStandardAndGivenSpacing) {
    auto page = autoLayoutView(), dots = autoLayoutView(), enter = autoLayoutView();
    for (auto v : {page, dots, enter}) root->addSubview(v);
    // The keys are the names the formats use in brackets; a name that is not here makes its format
    // fail.
    std::map<std::string, std::shared_ptr<UIView>> views{{"pageScrollView", page}, {"pageView", dots},
                                                         {"gotoMainButton", enter}};
    for (auto f : {"H:|[pageScrollView]|", "V:|[pageScrollView]|", "H:|[pageView]|", "V:[pageView(60)]|",
                   "H:|[gotoMainButton]|", "V:[gotoMainButton(80)]-20-|"})
        root->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(f, 0, {}, views));
    EXPECT_EQ(frameOf(page), CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(frameOf(dots), CGRectMake(0, 607, 375, 60));
    // Counted up from the bottom: 667 − 20 − 80 = 567. It overlaps the dots at 607, which is fine,
    // as nothing relates the two.
    EXPECT_EQ(frameOf(enter), CGRectMake(0, 567, 375, 80));

    auto a = autoLayoutView(), b = autoLayoutView();
    root->addSubview(a);
    root->addSubview(b);
    root->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(
        "H:|-[a(==gap)]-[b(>=50@750)]-(side)-|", NSLayoutFormatAlignAllCenterY, {{"gap", 100}, {"side", 15}},
        {{"a", a}, {"b", b}}));
    root->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:|-30-[a(40)]", 0, {}, {{"a", a}}));
    // A bare dash is 20 to the parent's edge and 8 between siblings. So a runs from 20 to 120, b
    // starts at 128 and ends at 375 − 15 = 360. Nothing places b vertically but the alignment
    // option, which gives it a's centre, 30 + 40 / 2 = 50.
    EXPECT_EQ(frameOf(a), CGRectMake(20, 30, 100, 40));
    EXPECT_EQ(frameOf(b).minX(), 128);
    EXPECT_EQ(frameOf(b).maxX(), 360);
    EXPECT_EQ(frameOf(b).midY(), 50);
}

TEST_F(LayoutTest, BadVisualFormatsAreLoggedAndGiveNoConstraints) {
    auto a = autoLayoutView();
    root->addSubview(a);
    // In turn: a bracket left open, a view not in the map, a metric not in the map, and a spacing
    // with no view to hold. Each gives an empty list and one error, hence the 4 below.
    const char* bad[] = {"H:|-[a", "H:|-[nobody]-|", "V:[a(==unknownMetric)]", "H:|-10-|"};
    for (auto f : bad) EXPECT_TRUE(NSLayoutConstraint::constraintsWithVisualFormat(f, 0, {}, {{"a", a}}).empty()) << f;
    EXPECT_EQ(takeUIErrors(), 4u);
}

TEST_F(LayoutTest, LowerPrioritiesGiveWayToRequiredConstraintsAndHold) {
    auto v = UIView::create();
    root->addSubview(v);
    makeConstraints(v, {(v->left() == root->left() + 30) | 750, v->left() >= root->left() + 50,
                        v->width() == 100, (v->width() == 200) | 250, v->top() == root->top(), v->height() == 10});
    // The left edge wants 30 at priority 750 but must be at least 50, so it stops at the nearest
    // allowed place, 50. The wish for a width of 200 at 250 loses to the required 100. Neither is
    // an error.
    EXPECT_EQ(frameOf(v), CGRectMake(50, 0, 100, 10));
}

TEST_F(LayoutTest, HuggingAndCompressionDecideWhichLabelGrowsOrShrinks) {
    auto name = UILabel::create(), time = UILabel::create();
    name->setText("王老师");
    time->setText("10:30");
    name->setFont(UIFont::systemFontOfSize(10));
    time->setFont(UIFont::systemFontOfSize(10));
    root->addSubview(name);
    root->addSubview(time);
    // name | time, filling 200 points: the name (low hugging) takes the room.
    name->setContentHuggingPriority(200, UILayoutConstraintAxis::Horizontal);
    makeConstraints(name, {name->left() == root->left(), name->top() == root->top()});
    // Both ends are fixed, so the two widths must add up to 200 and one label has to grow past its
    // text.
    makeConstraints(time, {time->left() == name->right(), time->right() == root->left() + 200,
                           time->top() == root->top()});
    // The time keeps its natural 25, and the name gets 200 − 25 = 175 although its three
    // characters need 30.
    EXPECT_EQ(frameOf(time).width(), 25);
    EXPECT_EQ(frameOf(name).width(), 175);
    EXPECT_EQ(frameOf(name).height(), 12);
}

TEST_F(LayoutTest, MultiLineLabelsTakeTheirHeightAtTheSolvedWidth) {
    auto label = UILabel::create();
    // 0 lifts the limit on lines. No height is constrained, so it has to come from wrapping the
    // text at the width the solver found.
    label->setNumberOfLines(0);
    label->setFont(UIFont::systemFontOfSize(10));
    label->setText("一二三四五六七八九十");
    root->addSubview(label);
    makeConstraints(label, {label->left() == root->left() + 10, label->width() == 40, label->top() == root->top()});
    EXPECT_EQ(frameOf(label), CGRectMake(10, 0, 40, 36)); // 4 per line, 3 lines of 12
}

TEST_F(LayoutTest, ConflictingRequiredConstraintsAreLoggedAndTheNewestBreaks) {
    auto v = UIView::create();
    root->addSubview(v);
    makeConstraints(v, {v->width() == 100, v->height() == 10, v->left() == root->left(), v->top() == root->top()});
    // This second call adds to the first instead of replacing it, so two required widths now
    // contradict each other.
    makeConstraints(v, {v->width() == 120});
    EXPECT_EQ(frameOf(v).width(), 100);
    // At least one, since how often the conflict is logged is not part of what is promised.
    EXPECT_GE(takeUIErrors(), 1u);
}

TEST_F(LayoutTest, UpdateChangesConstantsAndRemakeReplacesTheMakersConstraints) {
    auto v = UIView::create();
    root->addSubview(v);
    makeConstraints(v, {v->top() == root->top() + 10, v->left() == root->left(), v->width() == 10, v->height() == 10});
    EXPECT_EQ(frameOf(v).minY(), 10);
    // The new top is matched with the one already there, and just its constant goes from 10 to 30.
    auto updated = updateConstraints(v, {v->top() == root->top() + 30});
    ASSERT_EQ(updated.size(), 1u);
    // Top and left relate the view to the root and are kept by the root; width and height concern
    // the view alone and are not counted here.
    EXPECT_EQ(root->constraints().size(), 2u); // no constraint added
    EXPECT_EQ(frameOf(v).minY(), 30);
    remakeConstraints(v, {edges(v) == edges(root).inset(UIEdgeInsetsMake(5, 6, 7, 8))});
    // Insets go top, left, bottom, right: 375 − 6 − 8 = 361 and 667 − 5 − 7 = 655. The old width
    // and height of 10 must be gone, or they would conflict with these edges.
    EXPECT_EQ(frameOf(v), CGRectMake(6, 5, 361, 655));
    v->removeFromSuperview();
    EXPECT_TRUE(root->constraints().empty()); // the root's constraints naming it went with it
}

TEST_F(LayoutTest, AScrollViewsContentSizeFollowsTheConstraintsOfWhatIsInside) {
    auto scroll = UIScrollView::create();
    auto content = UIView::create();
    root->addSubview(scroll);
    scroll->addSubview(content);
    makeConstraints(scroll, {edges(scroll) == edges(root)});
    // Edges tied to a scroll view set the size of its content, not of the inner view. The view
    // therefore needs a width and height from elsewhere: the scroll view's 375 and a fixed 1000.
    makeConstraints(content, {edges(content) == edges(scroll), content->width() == scroll->width(),
                              content->height() == 1000});
    driver.settle();
    EXPECT_EQ(scroll->frame(), CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(375, 1000));
    EXPECT_EQ(content->frame(), CGRectMake(0, 0, 375, 1000));
}

TEST_F(LayoutTest, FittingSizeSolvesTheSubtreeWithItsOwnSizeFree) {
    auto cell = UIView::initWithFrame(CGRectMake(0, 0, 320, 44));
    auto text = UILabel::create();
    text->setNumberOfLines(0);
    text->setFont(UIFont::systemFontOfSize(10));
    text->setText("一二三四五六七八九十");
    cell->addSubview(text);
    makeConstraints(text, {edges(text) == edges(cell).inset(UIEdgeInsetsMake(8, 10, 8, 10))});
    text->setPreferredMaxLayoutWidth(40);
    // At 40 points wide the ten characters wrap 4, 4 and 2, three lines of 12. With the insets
    // that makes 10 + 40 + 10 = 60 by 8 + 36 + 8 = 52. The cell's present 320 × 44 must not count
    // as a limit.
    EXPECT_EQ(cell->systemLayoutSizeFittingSize(CGSizeZero), CGSizeMake(60, 52));
    EXPECT_EQ(cell->frame().size, CGSizeMake(320, 44)); // fitting changes nothing
}

TEST_F(LayoutTest, ConstraintsMixingAxesAreRefused) {
    auto v = UIView::create();
    root->addSubview(v);
    // The pair of width and height is refused and logged by itself; the other three still hold, so
    // the height comes out as 10.
    makeConstraints(v, {v->width() == v->height(), v->left() == root->left(), v->top() == root->top(),
                        v->height() == 10});
    driver.settle();
    EXPECT_GE(takeUIErrors(), 1u);
    EXPECT_EQ(v->frame().height(), 10);
}
