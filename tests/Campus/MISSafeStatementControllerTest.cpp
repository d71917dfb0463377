// The disclaimer as the first page of a presented stack: its five paragraphs, the text
// view's and the buttons' look and layout, the toggle kept in the user defaults, and
// the block run after acceptance, never after the cancel item.
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Campus/MISSafeStatementController.h"
#include "Core/MISSetting.h"
#include "Shell/MISNavigationViewController.h"

#include "Platform/UserDefaults.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITextView.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace platform::ui;
using testsupport::Pixel;

namespace {

// Tests the disclaimer page inside a presented navigation stack, both what it shows and what its
// controls do. Tests that need the page call open(), which shows a plain page, gives the
// disclaimer a block that raises a counter, presents it and lets the UI settle before anything is
// read. They then tap controls by their visible titles and read the outcome from the presenter,
// the top controller, the counter and the user defaults. The helper below cuts the text at each
// blank line, so that the paragraphs can be checked without a page.
std::vector<std::string> statementParagraphs(std::string_view text) {
    std::vector<std::string> paragraphs;
    for (size_t start = 0;;) {
        // With no further separator substr() takes the rest, so a text without one gives one
        // paragraph, and an empty text gives one empty paragraph and not an empty list.
        const size_t end = text.find("\n\n", start);
        paragraphs.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        // Steps over both newlines: for "a\n\nb" the separator is at 1 and the next paragraph
        // starts at 3.
        start = end + 2;
    }
    return paragraphs;
}

} // namespace

class MISSafeStatementControllerTest : public testsupport::UIFixture {
protected:
    // The disclaimer presented over a plain page, its block counting its runs.
    void open() {
        presenter = MISViewController::create();
        show(MISNavigationViewController::initWithRootViewController(presenter));
        statement = MISSafeStatementController::create();
        // The block captures the fixture, so a test reads its runs from accepted. A later
        // setBlock() takes its place.
        statement->setBlock([this] { ++accepted; });
        presenter->presentViewController(MISNavigationViewController::initWithRootViewController(statement), true);
        // The presentation is animated, so frames and the top controller are read only after it
        // has ended.
        driver.settle();
    }

    std::shared_ptr<MISViewController> presenter;
    std::shared_ptr<MISSafeStatementController> statement;
    int accepted = 0;
};

TEST_F(MISSafeStatementControllerTest, TheTextIsFiveNumberedParagraphsTwoNewlinesApart) {
    const auto paragraphs = statementParagraphs(MISSafeStatementController::statementText());
    ASSERT_EQ(paragraphs.size(), 5u);
    // The index counts from 0 and the numbering from 1, so paragraph 0 must begin with "1、".
    for (size_t i = 0; i < paragraphs.size(); ++i)
        EXPECT_TRUE(paragraphs[i].starts_with(std::to_string(i + 1) + "、")) << paragraphs[i];
    // The three long paragraphs are checked by their number and their ending, which catches a text
    // cut short; the two short ones are compared whole.
    EXPECT_TRUE(paragraphs[0].ends_with("岚屿通信在本项服务中仅为第三方安全产品提供商提供通信信息传输通道。"));
    EXPECT_TRUE(paragraphs[1].ends_with("故该项服务不能保证提供的查询数据是连续的、全面的、完整的、准确无误的。"));
    EXPECT_TRUE(paragraphs[2].ends_with("并不能保证此类位置数据对用户寻找产品携带人（或产品安装对象）提供有用的帮助。"));
    EXPECT_EQ(paragraphs[3], "4、如果本项服务不能正常使用是非岚屿通信本身原因造成，则岚屿通信不承担任何法律责任。");
    EXPECT_EQ(paragraphs[4], "5、无论是基于违约、侵权或是其他与本项服务有关的纠纷的索赔，岚屿通信对用户的赔偿以岚屿通信从本项服务中以实际"
                             "收取的通信服务费为限。");
    // No paragraph is cut in the middle: no newline inside one.
    for (const auto& paragraph : paragraphs) EXPECT_EQ(paragraph.find('\n'), std::string::npos);
}

TEST_F(MISSafeStatementControllerTest, TheTextFillsThePageAboveTheToggleAndTheAcceptButton) {
    open();
    EXPECT_EQ(statement->title(), "免责声明");
    auto text = statement->textView();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), MISSafeStatementController::statementText());
    EXPECT_EQ(text->font(), UIFont::systemFontOfSize(15));
    EXPECT_FALSE(text->isEditable());
    EXPECT_FALSE(text->showsVerticalScrollIndicator());
    EXPECT_FALSE(text->showsHorizontalScrollIndicator());
    EXPECT_TRUE(text->alwaysBounceVertical());
    EXPECT_EQ(text->backgroundColor(), UIColor::rgb(247, 247, 247));

    // The page lies under the navigation bar: 375 × 603.
    const double height = 667 - 64;
    EXPECT_EQ(statement->view()->bounds().size, (CGSize{375, height}));
    // Counted up from the bottom, 10 of margin, 30 for the accept button and 30 for the toggle
    // leave 603 - 70 = 533 for the text. Its width is 375 - 2 * 10 = 355.
    EXPECT_EQ(text->frame(), (CGRect{{10, 0}, {355, height - 10 - 30 - 30}}));
    auto toggle = statement->hidenNextButton();
    // The right edge is fixed at 355 while the width has only a lower bound, so the toggle may
    // grow to the left with its title.
    EXPECT_EQ(toggle->frame().maxX(), 375 - 20);
    EXPECT_GE(toggle->frame().width(), 100);
    EXPECT_EQ(toggle->frame().minY(), height - 10 - 30 - 30);
    EXPECT_EQ(toggle->frame().height(), 30);
    EXPECT_EQ(statement->nextButton()->frame(), (CGRect{{10, height - 10 - 30}, {355, 30}}));
    EXPECT_EQ(takeUIErrors(), 0u);
}

TEST_F(MISSafeStatementControllerTest, TheAcceptButtonIsGreenWithABoldWhiteTitle) {
    open();
    auto button = statement->nextButton();
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "好的，我知道了");
    EXPECT_EQ(button->titleColorForState(UIControlStateNormal), UIColor::whiteColor());
    EXPECT_EQ(button->titleLabel()->font(), UIFont::boldSystemFontOfSize(15));
    auto background = button->backgroundImageForState(UIControlStateNormal);
    ASSERT_NE(background, nullptr);
    // The green is a background image and not a background colour, so it has to be read from a
    // pixel.
    EXPECT_EQ(testsupport::pixelAt(*background, 0, 0), (Pixel{56, 208, 77, 255}));
}

TEST_F(MISSafeStatementControllerTest, TheToggleFlipsItsBoxAndKeepsTheChoiceInTheUserDefaults) {
    open();
    auto toggle = statement->hidenNextButton();
    EXPECT_EQ(toggle->titleForState(UIControlStateNormal), "下次不再显示");
    EXPECT_EQ(toggle->titleColorForState(UIControlStateNormal), UIColor::blackColor());
    EXPECT_EQ(toggle->titleLabel()->font(), UIFont::systemFontOfSize(15));
    EXPECT_EQ(toggle->imageForState(UIControlStateNormal)->name(), "AlertUnselected");
    EXPECT_EQ(toggle->imageForState(UIControlStateSelected)->name(), "AlertSelected");
    EXPECT_FALSE(toggle->isSelected());

    // The choice is read from the defaults by its literal key, not through MISSetting, so a
    // renamed key, which would lose choices already stored, fails here.
    auto defaults = platform::UserDefaults::standardUserDefaults();
    driver.tap(Driver::byText("下次不再显示"));
    EXPECT_TRUE(toggle->isSelected());
    EXPECT_TRUE(defaults->boolForKey("isHidenSafeStatement"));
    driver.tap(Driver::byText("下次不再显示"));
    EXPECT_FALSE(toggle->isSelected());
    EXPECT_FALSE(defaults->boolForKey("isHidenSafeStatement"));
    // The toggle alone neither closes the page nor runs the block.
    EXPECT_EQ(driver.topController(), statement);
    EXPECT_EQ(accepted, 0);
}

TEST_F(MISSafeStatementControllerTest, AcceptingClosesTheStackAndThenRunsTheBlockOnce) {
    open();
    // Replaces the block of open(), so the final count of 1 comes from this one alone. That count
    // also proves that the check inside the block was reached.
    statement->setBlock([this] {
        // The presented stack is on its way out when the block runs.
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
        ++accepted;
    });
    driver.tap(Driver::byText("好的，我知道了"));
    driver.settle();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(driver.topController(), presenter);
}

TEST_F(MISSafeStatementControllerTest, AcceptingWithoutABlockOnlyCloses) {
    open();
    statement->setBlock(nullptr);
    driver.tap(Driver::byText("好的，我知道了"));
    driver.settle();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(driver.topController(), presenter);
}

TEST_F(MISSafeStatementControllerTest, TheCancelItemClosesTheStackWithoutRunningTheBlock) {
    open();
    // On the first page of a presented stack the way back is the cancel item, so this leaves
    // without touching the accept button.
    driver.back();
    driver.settle();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(driver.topController(), presenter);
    EXPECT_EQ(accepted, 0);
}
