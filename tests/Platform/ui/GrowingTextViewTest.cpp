/*
 * Checks how a growing text view sets its height from its lines, and what it asks its delegate on
 * the way. The fixture shows one input with a recording delegate; text goes in through the driver
 * or the console, and the tests compare heights, scrolling and the delegate's record. With the
 * default font the height is 8 + 17 per line + 1, so one line gives 26 and four give 77.
 */
#include "support/UIFixture.h"

#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/GrowingTextView.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

using namespace platform::ui;

namespace {
// Records what the input tells it and answers the return key with whatever the test has put in
// `returns`.
struct RecordingGrowDelegate : GrowingTextViewDelegate {
    // The height asked for and the view's height at that moment.
    std::vector<std::pair<double, double>> willChange;
    // Empty leaves the return key to its usual effect, a line break; false keeps the break out.
    std::optional<bool> returns;
    int returnsAsked = 0, changes = 0;
    void willChangeHeight(GrowingTextView& v, double h) override { willChange.emplace_back(h, v.frame().height()); }
    std::optional<bool> shouldReturn(GrowingTextView&) override {
        ++returnsAsked;
        return returns;
    }
    void growingTextViewDidChange(GrowingTextView&) override { ++changes; }
};
} // namespace

class GrowingTextViewTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        // Must come first: show() and the driver used below belong to the base fixture.
        UIFixture::SetUp();
        auto vc = UIViewController::create();
        input = GrowingTextView::initWithFrame(CGRectMake(10, 300, 150, 26)); // 140 for text: 10 wide characters
        input->setMaxNumberOfLines(4);
        input->setPlaceholder("说点什么");
        input->setReturnKeyType(UIReturnKeyType::Send);
        input->setDelegate(grow);
        vc->view()->addSubview(input);
        show(vc);
    }
    std::shared_ptr<GrowingTextView> input;
    std::shared_ptr<RecordingGrowDelegate> grow = std::make_shared<RecordingGrowDelegate>();
};

// Up to the maximum the text view's content is as tall as the text view: its inset
// above and under the lines is the padding the height gives them, so nothing scrolls and
// no line moves; past it, the text scrolls.
TEST_F(GrowingTextViewTest, GrowsALineAtATimeUpToTheMaximumThenScrolls) {
    EXPECT_EQ(input->frame().height(), 26);
    EXPECT_EQ(input->internalTextView()->returnKeyType(), UIReturnKeyType::Send);
    auto text = input->internalTextView();
    auto contentFits = [&] {
        return text->contentSize().height == text->frame().height() && text->contentOffset().y == 0;
    };
    driver.type(text, "好的");
    EXPECT_EQ(text->contentSize().height, 26);
    EXPECT_TRUE(contentFits());
    // Eight more characters make ten, which fill the first line exactly, so nothing wraps yet.
    driver.type(text, "三四五六七八九十");
    EXPECT_EQ(input->frame().height(), 26);
    // The eleventh character starts a second line: 26 + 17 = 43.
    driver.type(text, "一");
    EXPECT_EQ(input->frame().height(), 43);
    EXPECT_TRUE(contentFits());
    // 29 more characters make 40, four full lines.
    driver.type(text, "二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    EXPECT_EQ(input->frame().height(), 77); // four lines
    EXPECT_TRUE(contentFits());
    EXPECT_FALSE(text->isScrollEnabled());
    // Character 41 needs a fifth line, one past the maximum, so the height stays at 77 and
    // scrolling is turned on.
    driver.type(text, "一");
    EXPECT_EQ(input->frame().height(), 77);
    EXPECT_TRUE(text->isScrollEnabled());
    EXPECT_EQ(text->frame().height(), 77);
    EXPECT_EQ(text->contentSize().height, 8 + 5 * 17 + 1);
    EXPECT_EQ(text->contentOffset().y, 94 - 77); // the caret's line in view
    // Told before each change, once per new height.
    EXPECT_EQ(grow->willChange, (std::vector<std::pair<double, double>>{{43, 26}, {60, 43}, {77, 60}}));
    EXPECT_GT(grow->changes, 0);

    driver.clear(text);
    EXPECT_EQ(input->frame().height(), 26);
    EXPECT_FALSE(text->isScrollEnabled());
}

TEST_F(GrowingTextViewTest, TheDelegateMayKeepTheReturnKeysLineBreakOut) {
    grow->returns = false;
    driver.type(input->internalTextView(), "好");
    driver.pressReturn();
    EXPECT_EQ(input->text(), "好");
    EXPECT_EQ(grow->returnsAsked, 1);
    grow->returns = std::nullopt;
    driver.pressReturn();
    // The empty line after the break counts, so the height is that of two lines.
    EXPECT_EQ(input->text(), "好\n");
    EXPECT_EQ(input->frame().height(), 43);
}

TEST_F(GrowingTextViewTest, TheConsoleFillsItByItsPlaceholderAndPressesReturn) {
    DriverConsole console;
    std::string out;
    console.execute("fill 说点什么 \"你好\"", out);
    EXPECT_EQ(input->text(), "你好");
    EXPECT_TRUE(input->isTextFirstResponder());
    grow->returns = false;
    // Names no field: the key goes to the one that `fill` left focused.
    console.execute("return", out);
    EXPECT_EQ(grow->returnsAsked, 1);
    EXPECT_EQ(input->text(), "你好");
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
}

TEST_F(GrowingTextViewTest, MinimumLinesAndContentInsetSetTheHeight) {
    input->setContentInset(UIEdgeInsets{2, 0, 4, 0});
    // The insets add 2 + 4 to the 26 of one line. They stay in force below, so two lines give 43 +
    // 6 = 49.
    EXPECT_EQ(input->frame().height(), 32);
    input->setMinNumberOfLines(2);
    EXPECT_EQ(input->frame().height(), 49);
    input->setFont(UIFont::systemFontOfSize(16)); // lines 20 high
    // 8 + 2 * 20 + 1 = 49 for the text, plus 6 for the insets.
    EXPECT_EQ(input->frame().height(), 55);
    // The inner view starts below the top inset and leaves the bottom one free: 55 - 2 - 4 = 49.
    EXPECT_EQ(input->internalTextView()->frame(), CGRectMake(0, 2, 150, 49));
}
