// The evaluation introduction by itself: its panel and texts, one set of parts however
// often it lays out, and its close button as the only way to take it away.
#include "support/UIFixture.h"

#include "Notices/MISEvaluationBriefView.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIWindow.h"

using namespace platform::ui;

namespace {

// Puts the view over the whole window, as a dimmed layer with the panel in its middle, and lets it
// settle before each test.
class EvaluationBriefViewTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        brief = MISEvaluationBriefView::initWithFrame(window->bounds());
        brief->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
        window->addSubview(brief);
        driver.settle();
    }
    std::shared_ptr<MISEvaluationBriefView> brief;
};

TEST_F(EvaluationBriefViewTest, RepeatedLayoutPassesKeepOneSetOfParts) {
    for (int pass = 0; pass < 5; ++pass) {
        brief->setNeedsLayout();
        // Marking the view first makes each turn a real layout pass; without the mark this call
        // would have nothing to do.
        brief->layoutIfNeeded();
    }
    // The panel is the only direct child and the twelve parts sit inside it, so parts added again
    // by a later pass would show up in one of the two counts.
    ASSERT_EQ(brief->subviews().size(), 1u);
    EXPECT_EQ(brief->subviews().front(), brief->contentView());
    EXPECT_EQ(brief->contentView()->subviews().size(), 12u);
}

TEST_F(EvaluationBriefViewTest, ThePanelIsCentredWithItsTextsAndPictures) {
    const CGRect w = window->bounds();
    // On a 375 by 667 window this puts the panel at (35, 133.5).
    EXPECT_EQ(brief->contentView()->frame(), (CGRect{{(w.width() - 305) / 2, (w.height() - 400) / 2}, {305, 400}}));
    EXPECT_EQ(brief->contentView()->image()->name(), "EvaluationIconBundle.bundle/MISEvaluationBriefBack");
    EXPECT_EQ(brief->titleLabel()->text(), "功能介绍");
    EXPECT_EQ(brief->titleLabel()->frame(), (CGRect{{0, 25}, {305, 21}}));
    EXPECT_EQ(brief->subTitleLabel()->text(), "如果您想表扬或者激励您的学生只要");
    EXPECT_EQ(brief->stepOneLabel()->text(), "1.选择你要表扬的学生");
    EXPECT_EQ(brief->stepOneLabel()->frame().minX(), 80);
    EXPECT_EQ(brief->stepTwoLabel()->text(), "2.选择萌萌哒的表扬图片");
    // Step three breaks after "就" and its second line starts with a space.
    EXPECT_EQ(brief->stepThreeLabel()->text(), "3.选择“发布”，学生和家长就\n 可以看到您的评价了");
    EXPECT_EQ(brief->stepThreeLabel()->numberOfLines(), 2);
    // Two lines of 21 points, the height the title has for its one line.
    EXPECT_EQ(brief->stepThreeLabel()->frame().height(), 42);
    EXPECT_EQ(brief->extraTwoLabel()->text(), "“品学兼优” “进步神速” “再接再厉”等");
    EXPECT_EQ(brief->extraThreeLabel()->text(), "众多评价模板赶紧来试试吧！");
    const CGRect centre = brief->centerImageView()->frame();
    EXPECT_EQ(centre.size, (CGSize{96, 87}));
    // The side pictures are checked relative to the middle one: 15 points away on either side and
    // on the same horizontal axis.
    EXPECT_EQ(brief->leftImageView()->frame().maxX(), centre.minX() - 15);
    EXPECT_EQ(brief->rightImageView()->frame().minX(), centre.maxX() + 15);
    EXPECT_EQ(brief->leftImageView()->frame().midY(), centre.midY());
    // The button ends at 298 of 305, so it keeps 7 points to both the top and the right edge.
    EXPECT_EQ(brief->closeBtn()->frame(), (CGRect{{305 - 27, 7}, {20, 20}}));
}

TEST_F(EvaluationBriefViewTest, OnlyTheCloseButtonTakesItAwayAndItBlocksWhatLiesUnder) {
    bool under = false;
    auto button = UIButton::initWithFrame(CGRect{{0, 0}, {40, 40}});
    button->addTarget([&] { under = true; }, UIControlEventTouchUpInside);
    // Index 0 puts the button beneath the introduction, which covers the window.
    window->insertSubview(button, 0);
    // This point lies over the hidden button and outside the panel, so it tests both the blocking
    // and that a tap on the dimmed part does not close. The next tap does the same for the panel.
    driver.tapAt(brief, CGPoint{20, 20});
    driver.tapAt(brief->contentView(), CGPoint{150, 200});
    EXPECT_FALSE(under);
    EXPECT_EQ(brief->superview(), window);
    driver.tap(brief->closeBtn());
    // The view takes itself out of the window; nobody else has to remove it.
    EXPECT_EQ(brief->superview(), nullptr);
}

} // namespace
