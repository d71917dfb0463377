/*
 * Checks the small helpers that screens share: wait and toast overlays, action sheets answered
 * through a block, frame and scroll accessors, loading spinners, view factories, controls carrying
 * a model, and the table footer that hides spare lines. Tests that need a visible screen put an
 * empty MISViewController in the fixture's window, then act through the driver and read the result
 * from its text snapshot or from the view tree. The others work on views that are never shown.
 * Time moves by driver.advance, so an overlay's life is measured exactly and without real waiting.
 */
#include "support/UIFixture.h"

#include "Core/UIScrollView+MISCommen.h"
#include "Core/UIView+MISCommen.h"
#include "Platform/ui/TypeName.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISHUD.h"
#include "Shell/MISViewController.h"
#include "Shell/UIActionSheet+Block.h"
#include "Shell/UITableView+HiddenExtraCellLine.h"
#include "Shell/UIView+AutoLayout.h"
#include "Shell/XButton.h"
#include "Shell/XLable.h"
#include "Shell/XTextFeild.h"
#include "Shell/XTextView.h"

#include <typeinfo>

using namespace platform::ui;

namespace {
// Records the button indexes a sheet reports to its delegate, so that a test can tell whether the
// delegate or the block got the answer.
struct SheetLog : UIActionSheetDelegate {
    std::vector<int64_t> dismissed;
    void didDismissWithButtonIndex(UIActionSheet&, int64_t index) override { dismissed.push_back(index); }
};
} // namespace

class ViewHelpersTest : public testsupport::UIFixture {
protected:
    // Gives a screen whose view has no subviews, so whatever is found in it later was put there by
    // the helper under test.
    std::shared_ptr<MISViewController> showScreen() {
        auto screen = MISViewController::create();
        show(screen);
        return screen;
    }
};

TEST_F(ViewHelpersTest, HidingTheWaitWithoutAnOverlayChangesNothing) {
    auto screen = showScreen();
    // The whole snapshot is compared, so an overlay or any other visible trace left by the call
    // would show up as a difference.
    const std::string before = driver.snapshot();
    MISHUD::hideWait(*screen);
    driver.settle();
    EXPECT_EQ(driver.snapshot(), before);
    EXPECT_TRUE(screen->view()->subviews().empty());
}

TEST_F(ViewHelpersTest, ASuccessToastReplacesTheSpinnerAndStaysOneSecond) {
    auto screen = showScreen();
    // The spinner is left running on purpose: the toast must take its place without a hideWait in
    // between.
    MISHUD::showWait(*screen);
    driver.settle();
    EXPECT_EQ(driver.snapshot(), "window 375x667\n  screen (MISViewController)\n    overlay \"加载中...\" animating\n");
    MISHUD::showSucessMessage(*screen, "保存成功");
    driver.settle();
    EXPECT_EQ(driver.snapshot(), "window 375x667\n  screen (MISViewController)\n"
                                 "    overlay \"保存成功\" image=\"HUD_success\"\n");
    EXPECT_EQ(screen->view()->subviews().size(), 1u); // the spinner has left the view
    // The two steps bracket the one-second life: at 0.99 s the toast is still there, and at 0.99 +
    // 0.02 = 1.01 s it has gone, from the snapshot and from the view tree.
    driver.advance(0.99);
    EXPECT_NE(driver.snapshot().find("保存成功"), std::string::npos);
    driver.advance(0.02);
    EXPECT_EQ(driver.snapshot(), "window 375x667\n  screen (MISViewController)\n");
    EXPECT_TRUE(screen->view()->subviews().empty());
}

TEST_F(ViewHelpersTest, ASheetAnswersItsBlockAndASheetWithoutBlockKeepsItsDelegate) {
    auto screen = showScreen();
    auto log = std::make_shared<SheetLog>();
    auto plain = UIActionSheet::initWithTitle("", log, std::string("取消"), std::nullopt, {"拍照", "从相册选择"});
    // With a null block the sheet is shown but its delegate is left alone, so the pick below
    // reaches the log. "拍照" is the first of the other buttons and reports 0.
    Block::showInView(plain, screen->view(), nullptr);
    EXPECT_EQ(plain->delegate(), log);
    EXPECT_EQ(plain->shownFrom(), "view");
    driver.pickButton("拍照");
    EXPECT_EQ(log->dismissed, (std::vector<int64_t>{0}));

    std::vector<int64_t> picks;
    // This sheet has a delete button and a cancel button. The delete button takes index 0, which
    // is why picking "取消" reports 1.
    auto sheet = UIActionSheet::initWithTitle("", log, std::string("取消"), std::string("删除"));
    Block::showInView(sheet, screen->view(), [&](int64_t i) { picks.push_back(i); });
    // A block is delivered by putting another delegate on the sheet. The log therefore keeps the
    // single entry it got from the first sheet.
    EXPECT_NE(sheet->delegate(), log);
    driver.pickButton("取消");
    EXPECT_EQ(picks, (std::vector<int64_t>{1}));
    EXPECT_EQ(log->dismissed.size(), 1u); // the delegate it had hears nothing

    // Every way of showing a sheet takes the block.
    struct Way {
        const char* from;
        std::function<void(const std::shared_ptr<UIActionSheet>&, std::function<void(int64_t)>)> show;
    };
    auto item = UIBarButtonItem::initWithTitle("更多", UIBarButtonItemStyle::Plain, [] {});
    const Way ways[] = {
        {"toolbar", [&](auto& s, auto b) { Block::showFromToolbar(s, screen->view(), b); }},
        {"tabBar", [&](auto& s, auto b) { Block::showFromTabBar(s, screen->view(), b); }},
        {"rect", [&](auto& s, auto b) { Block::showFromRect(s, CGRectMake(0, 0, 10, 10), screen->view(), true, b); }},
        {"barButtonItem", [&](auto& s, auto b) { Block::showFromBarButtonItem(s, item, true, b); }},
    };
    // A new sheet and an emptied list per round keep one way's answer from passing for another's.
    // The sheets have no delegate of their own, so the pick can arrive only through the block.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.from);
        picks.clear();
        auto s = UIActionSheet::initWithTitle("", nullptr, std::string("取消"), std::nullopt, {"确定"});
        way.show(s, [&](int64_t i) { picks.push_back(i); });
        EXPECT_EQ(s->shownFrom(), way.from);
        driver.pickButton("确定");
        EXPECT_EQ(picks, (std::vector<int64_t>{0}));
    }
}

TEST_F(ViewHelpersTest, TheFrameAccessorsChangeOneComponentAndKeepTheOthers) {
    // The changes build on one another: each expected frame contains all earlier ones, so a setter
    // that disturbed another component would fail at once. The four different start values also
    // reveal a swap of two components.
    auto v = UIView::initWithFrame(CGRectMake(10, 20, 30, 40));
    MISCommen::setMis_w(*v, 300);
    EXPECT_EQ(v->frame(), CGRectMake(10, 20, 300, 40));
    MISCommen::setMis_x(*v, -5);
    EXPECT_EQ(v->frame(), CGRectMake(-5, 20, 300, 40));
    MISCommen::setMis_y(*v, 7);
    EXPECT_EQ(v->frame(), CGRectMake(-5, 7, 300, 40));
    MISCommen::setMis_h(*v, 8);
    EXPECT_EQ(v->frame(), CGRectMake(-5, 7, 300, 8));
    MISCommen::setMis_size(*v, CGSize{1, 2});
    EXPECT_EQ(v->frame(), CGRectMake(-5, 7, 1, 2));
    MISCommen::setMis_origin(*v, CGPoint{3, 4});
    EXPECT_EQ(v->frame(), CGRectMake(3, 4, 1, 2));
    EXPECT_EQ(MISCommen::mis_x(*v), 3);
    EXPECT_EQ(MISCommen::mis_y(*v), 4);
    EXPECT_EQ(MISCommen::mis_w(*v), 1);
    EXPECT_EQ(MISCommen::mis_h(*v), 2);

    auto s = UIScrollView::initWithFrame(CGRectMake(0, 0, 100, 100));
    s->setContentInset(UIEdgeInsetsMake(1, 2, 3, 4));
    s->setContentSize(CGSize{500, 600});
    // Only left and bottom are set at first. Top must still be 1 and right 4, which shows that a
    // setter reads the current insets and writes them back with one side changed.
    MISCommen::setMis_insetLeft(*s, 20);
    MISCommen::setMis_insetBottom(*s, 30);
    EXPECT_EQ(s->contentInset(), UIEdgeInsetsMake(1, 20, 30, 4));
    MISCommen::setMis_insetTop(*s, 10);
    MISCommen::setMis_insetRight(*s, 40);
    EXPECT_EQ(s->contentInset(), UIEdgeInsetsMake(10, 20, 30, 40));
    MISCommen::setMis_offsetX(*s, 50);
    MISCommen::setMis_offsetY(*s, 60);
    EXPECT_EQ(s->contentOffset(), (CGPoint{50, 60}));
    // The horizontal offset moves from 50 to 70 while the vertical one must stay at 60.
    MISCommen::setMis_offsetX(*s, 70);
    EXPECT_EQ(MISCommen::mis_offsetY(*s), 60);
    MISCommen::setMis_contentWidth(*s, 700);
    EXPECT_EQ(s->contentSize(), (CGSize{700, 600}));
    MISCommen::setMis_contentHeight(*s, 800);
    EXPECT_EQ(s->contentSize(), (CGSize{700, 800}));
    // 10 + 20 + 30 + 40 = 100. With the exact insets already checked above, the sum covers the
    // four getters in one line.
    EXPECT_EQ(MISCommen::mis_insetTop(*s) + MISCommen::mis_insetLeft(*s) + MISCommen::mis_insetBottom(*s) +
                  MISCommen::mis_insetRight(*s),
              100);
    EXPECT_EQ(MISCommen::mis_offsetX(*s), 70);
    EXPECT_EQ(MISCommen::mis_contentWidth(*s), 700);
    EXPECT_EQ(MISCommen::mis_contentHeight(*s), 800);
}

TEST_F(ViewHelpersTest, TheLoadingSpinnerIsKeptOnceAtTheBottomOfTheView) {
    // The origin is away from zero so that two centres can be told apart: in the superview's
    // coordinates it is (125, 230), inside the view itself it would be (25, 30). The spinner gets
    // the first.
    auto v = UIView::initWithFrame(CGRectMake(100, 200, 50, 60));
    auto child = UIView::create();
    v->addSubview(child);
    MISCommen::hideLoading(*v); // none yet
    MISCommen::showLoading(*v);
    auto first = MISCommen::mis_loadingView(*v);
    // A second call replaces the spinner and does not stack another one. The old one has lost its
    // superview, and the view holds two subviews: the child and the new spinner.
    MISCommen::showLoading(*v);
    auto spinner = MISCommen::mis_loadingView(*v);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(v->subviews().size(), 2u);
    // The front of the list is the lowest layer, so the spinner lies beneath the child although it
    // was added later.
    EXPECT_EQ(v->subviews().front(), spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle::Gray);
    EXPECT_EQ(spinner->center(), v->center()); // the view's own centre value, as the category does
    MISCommen::hideLoading(*v);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(spinner->superview(), nullptr);
    EXPECT_EQ(MISCommen::mis_loadingView(*v), nullptr);
}

TEST_F(ViewHelpersTest, AnimationCurvesBecomeOptionsAndOtherCodesNone) {
    // Pairs a curve code with the option bits expected for it. Codes outside 0 to 3, on either
    // side, must give 0, so that no stray bits reach an animation's options.
    const std::pair<int64_t, unsigned> cases[] = {
        {0, UIViewAnimationOptionCurveEaseInOut}, {1, UIViewAnimationOptionCurveEaseIn},
        {2, UIViewAnimationOptionCurveEaseOut},   {3, UIViewAnimationOptionCurveLinear},
        {4, 0},                                   {7, 0}, // the keyboard's curve
        {-1, 0},
    };
    for (auto [curve, options] : cases) EXPECT_EQ(MISCommen::animationOptionsForCurve(curve), options) << curve;
}

TEST_F(ViewHelpersTest, EachFactoryMakesExactlyItsClassReadyForConstraints) {
    // The type is kept as a reference because std::type_info cannot be copied; the objects typeid
    // refers to live until the program ends.
    struct Made {
        std::shared_ptr<UIView> view;
        const std::type_info& type;
    };
    const Made made[] = {
        {AutoLayout::autoLayoutView(), typeid(UIView)},
        {AutoLayout::autoLayoutLabel(), typeid(UILabel)},
        {AutoLayout::autoLayoutImageView(), typeid(UIImageView)},
        {AutoLayout::autoLayoutButton(), typeid(UIButton)},
        {AutoLayout::autoLayoutXButton(), typeid(XButton)},
        {AutoLayout::autoLayoutTextField(), typeid(UITextField)},
        {AutoLayout::autoLayoutTextView(), typeid(UITextView)},
        {AutoLayout::autoLayoutScrollView(), typeid(UIScrollView)},
        {AutoLayout::autoLayoutPlainTableView(), typeid(UITableView)},
        {AutoLayout::autoLayoutGroupedTableView(), typeid(UITableView)},
        {AutoLayout::autoLayoutSwitch(), typeid(UISwitch)},
    };
    for (const auto& m : made) {
        SCOPED_TRACE(m.type.name());
        // An exact match is needed here: XButton and UIButton have factories of their own, and a
        // mere "is a" check would not notice one returning the other's subclass.
        EXPECT_EQ(TypeName::dynamicType(*m.view), m.type);
        // With this flag on, UIKit derives constraints from the view's frame, and these would
        // conflict with the ones a caller adds.
        EXPECT_FALSE(m.view->translatesAutoresizingMaskIntoConstraints());
    }
    // Both table factories return the same class, so the loop above cannot tell them apart; the
    // style does.
    EXPECT_EQ(AutoLayout::autoLayoutPlainTableView()->style(), UITableViewStyle::Plain);
    EXPECT_EQ(AutoLayout::autoLayoutGroupedTableView()->style(), UITableViewStyle::Grouped);
    EXPECT_EQ(AutoLayout::autoLayoutPlainTableView()->frame(), CGRectZero);
}

TEST_F(ViewHelpersTest, ControlsCarryTheirModelIntoTheAction) {
    auto screen = showScreen();
    auto button = XButton::initWithFrame(CGRectMake(20, 20, 80, 40));
    button->setTitle(std::string("删除"), UIControlStateNormal);
    // The explicit std::string matters: a bare literal would be stored as const char*, and the
    // any_cast<std::string> in the action would throw.
    button->obj = std::string("topic 42");
    std::string acted;
    // The action receives the sender as a UIControl, and the cast back is valid because it is
    // attached to an XButton. The model is read at the moment of the tap, not when the action is
    // added.
    button->addTargetWithSender([&](UIControl& c) { acted = std::any_cast<std::string>(static_cast<XButton&>(c).obj); },
                                UIControlEventTouchUpInside);
    screen->view()->addSubview(button);
    driver.tap(Driver::byText("删除"));
    EXPECT_EQ(acted, "topic 42");
    EXPECT_NE(driver.snapshot().find("button (XButton) \"删除\""), std::string::npos);

    auto field = XTextFeild::create();
    field->obj = 7;
    auto text = XTextView::create();
    text->obj = 8.5;
    // The casts must name the exact stored types, int for 7 and double for 8.5; 7 + 8.5 = 15.5.
    EXPECT_EQ(std::any_cast<int>(field->obj) + std::any_cast<double>(text->obj), 15.5);

    // The label can hold the focus (for a menu over it) and give it up.
    auto label = XLable::initWithFrame(CGRectMake(20, 80, 200, 20));
    label->setText("长按复制");
    screen->view()->addSubview(label);
    EXPECT_TRUE(label->becomeFirstResponder());
    EXPECT_TRUE(label->isFirstResponder());
    EXPECT_TRUE(label->resignFirstResponder());
    // The contrast to the lines above: a plain UILabel refuses the focus, so the ability comes
    // from XLable.
    EXPECT_FALSE(UILabel::create()->becomeFirstResponder());
}

TEST_F(ViewHelpersTest, AnEmptyFooterHidesTheLinesBelowTheLastRow) {
    auto table = AutoLayout::autoLayoutPlainTableView();
    // A plain table draws separators for the empty rows below its last one until it has a footer
    // view. An empty, clear footer is enough to stop that and adds nothing visible.
    HiddenExtraCellLine::setExtraCellLineHidden(table);
    auto footer = table->tableFooterView();
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->backgroundColor(), UIColor::clearColor());
    EXPECT_TRUE(footer->subviews().empty());
    HiddenExtraCellLine::setExtraCellLineHidden(table);
    // The first footer is still held by `footer`, so its address cannot be reused and the
    // comparison really shows two objects. A call also replaces whatever footer the table had
    // before.
    EXPECT_NE(table->tableFooterView(), footer); // a new one each time
}
