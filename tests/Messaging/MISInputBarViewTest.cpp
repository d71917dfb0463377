/*
 * Builds the message input bar in its two forms and the pad of extra items, then compares frames,
 * subview order, images and drawn pixels with fixed values. The bar is given only a type number,
 * which decides the controls it holds. Frames are read from views that were never shown; the
 * scroll indicator test shows its bar on a screen because it types through the driver. Pad tests
 * add items before laying out, since widths and separator positions follow from the item count.
 */
#include "support/UIFixture.h"

#include "Messaging/Chat/MISAddInputPadView.h"
#include "Messaging/Chat/MISInputBarView.h"

#include "Platform/Bundle.h"
#include "Platform/ui/GrowingTextView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIViewController.h"

#include <gtest/gtest.h>

using namespace platform::ui;

using InputBarTest = testsupport::UIFixture;

TEST_F(InputBarTest, TheChatFormPlacesItsControlsAndHidesTheRecordButton) {
    auto bar = MISInputBarView::initWithType(1);
    EXPECT_EQ(bar->frame(), (CGRect{{0, 0}, {375, 40}}));
    EXPECT_EQ(bar->autoresizingMask(), UIViewAutoresizingFlexibleHeight);
    EXPECT_EQ(bar->entryImageView()->frame(), (CGRect{{90, 3.5}, {275, 35}}));
    auto holder = bar->textView()->superview();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->frame(), (CGRect{{90, 6}, {275, 26}}));
    EXPECT_TRUE(holder->clipsToBounds());
    // These coordinates are relative to the clipping holder, not the bar. The text view starts 5
    // in and 2 above the holder's top, where clipping cuts it off, and 5 + 270 meets the holder's
    // right edge at 275.
    EXPECT_EQ(bar->textView()->frame(), (CGRect{{5, -2}, {270, 26}}));
    EXPECT_EQ(bar->textView()->maxNumberOfLines(), 4);
    EXPECT_EQ(bar->textView()->returnKeyType(), UIReturnKeyType::Send);
    EXPECT_EQ(bar->textView()->contentInset(), (UIEdgeInsets{0, 0, 0, 6}));
    EXPECT_EQ(bar->textView()->font().pointSize(), 14);

    EXPECT_EQ(bar->leftOperButton()->frame(), (CGRect{{5, 2.5}, {35, 35}}));
    EXPECT_EQ(bar->leftOperButton()->imageForState(UIControlStateNormal)->name(), "Message.Bundle/ToolViewInputVoice");
    EXPECT_EQ(bar->leftOperButton()->imageForState(UIControlStateHighlighted)->name(),
              "Message.Bundle/ToolViewInputVoiceHL");
    EXPECT_EQ(bar->rightOperButton()->frame(), (CGRect{{50, 2.5}, {35, 35}}));
    EXPECT_EQ(bar->rightOperButton()->imageForState(UIControlStateNormal)->name(), "Message.Bundle/ToolViewInputOther");
    auto voice = bar->voiceInputButton();
    // The record button exists from the start and spans the field with 5 to spare on either side:
    // 90 + 5 = 95, and 275 - 10 = 265.
    EXPECT_TRUE(voice->isHidden());
    EXPECT_EQ(voice->frame(), (CGRect{{95, 5}, {265, 30}}));
    EXPECT_EQ(voice->titleForState(UIControlStateNormal), "按住 录音");
    // Background, field, holder, left, record, right, separator.
    ASSERT_EQ(bar->subviews().size(), 7u);
    // Later subviews draw over earlier ones, so the record button has to come after the field to
    // cover it when it is unhidden.
    EXPECT_EQ(bar->subviews()[3], bar->leftOperButton());
    EXPECT_EQ(bar->subviews()[4], voice);
    EXPECT_EQ(bar->subviews()[5], bar->rightOperButton());
    EXPECT_EQ(bar->subviews()[6]->frame(), (CGRect{{45.5, 8}, {1, 24}}));
}

TEST_F(InputBarTest, BeforeSystemSevenTheTextViewSitsHigherAndWider) {
    // The version is set before the bars are built so that their construction sees it. The text
    // view then drops its 5-point left inset, takes the holder's whole width and rises from -2 to
    // -4.
    platform::Device::setSystemVersion("6.1");
    auto chat = MISInputBarView::initWithType(1);
    EXPECT_EQ(chat->textView()->frame(), (CGRect{{0, -4}, {275, 26}}));
    auto comment = MISInputBarView::initWithType(2);
    EXPECT_EQ(comment->textView()->frame(), (CGRect{{0, -4}, {355, 26}}));
}

TEST_F(InputBarTest, TheCommentFormHasOnlyTheFieldAndItsButtonsStayOut) {
    auto bar = MISInputBarView::initWithType(2);
    EXPECT_EQ(bar->autoresizingMask(), 0u);
    EXPECT_EQ(bar->entryImageView()->frame(), (CGRect{{10, 3.5}, {355, 35}}));
    EXPECT_EQ(bar->textView()->superview()->frame(), (CGRect{{10, 6}, {355, 26}}));
    EXPECT_EQ(bar->textView()->frame(), (CGRect{{5, -2}, {350, 26}}));
    EXPECT_EQ(bar->subviews().size(), 3u);
    // Asking for the button still yields one in this form, but outside the view tree. The subviews
    // are counted again afterwards because the getter must not add it to the bar.
    auto button = bar->leftOperButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->superview(), nullptr);
    EXPECT_EQ(bar->subviews().size(), 3u);
}

// The bar of the chat (its chat form) and of the forum's comments and a homepage's replies
// (its comment form) holding a short reply: the picture shows no scroll indicator in its
// field, nor with a second line; past the four lines the field holds, it does. The
// indicator is what differs from the same picture with the text view's indicator off.
TEST_F(InputBarTest, TheFieldHoldingAShortReplyDrawsNoScrollIndicator) {
    for (int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "chat form" : "comment form");
        auto vc = UIViewController::create();
        auto bar = MISInputBarView::initWithType(type);
        bar->setFrame(CGRect{{0, 400}, {375, 40}});
        vc->view()->addSubview(bar);
        show(vc);
        auto text = bar->textView()->internalTextView();
        // Renders the bar with the indicator allowed, then suppressed, and compares the bitmaps by
        // content. It relies on the indicator being on at entry and switches it back on before
        // returning, so it can be called again after more text.
        auto drawsAnIndicator = [&] {
            auto with = Renderer::view(*bar, 2);
            text->setShowsVerticalScrollIndicator(false);
            auto without = Renderer::view(*bar, 2);
            text->setShowsVerticalScrollIndicator(true);
            return *with->bitmap() != *without->bitmap();
        };
        driver.type(text, "好的");
        EXPECT_FALSE(drawsAnIndicator());
        // The line count is asserted before the pictures are compared, so a change in wrapping
        // fails there and does not blur what the indicator check means.
        driver.type(text, "，明天见，谢谢老师，收到，明白，好的，请放心，一定准时到。");
        ASSERT_EQ(bar->textView()->numberOfTextLines(), 2);
        EXPECT_FALSE(drawsAnIndicator());
        // Three line breaks added to two lines make five, one more than the field's maximum of
        // four, so the text has to scroll.
        driver.paste(text, "\n三\n四\n五");
        ASSERT_EQ(bar->textView()->numberOfTextLines(), 5);
        EXPECT_TRUE(drawsAnIndicator());
    }
}

// An unknown type still yields a bar of the usual size, only without controls.
TEST_F(InputBarTest, AnyOtherTypeLeavesTheBarEmpty) {
    auto bar = MISInputBarView::initWithType(7);
    EXPECT_EQ(bar->frame(), (CGRect{{0, 0}, {375, 40}}));
    EXPECT_TRUE(bar->subviews().empty());
}

// One case of the width table: the number of items and the width expected for each, 375 divided by
// that number. The name becomes the test's suffix, so it must be unique and valid in a test name.
struct PadWidthCase {
    const char* name;
    int items;
    double width;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// otherwise a case is printed as raw bytes.
inline void PrintTo(const PadWidthCase& c, std::ostream* os) { *os << c.name; }

class PadWidthTest : public testsupport::UIFixture, public ::testing::WithParamInterface<PadWidthCase> {};

TEST_P(PadWidthTest, ItemsShareTheWidthUpToFour) {
    const auto& c = GetParam();
    auto pad = MISAddInputPadView::initWithFrame(CGRect{{0, 40}, {375, 80}});
    // The items share one counter, so a total of 1 after touching the last button shows that no
    // other item's action ran.
    int taps = 0;
    for (int i = 0; i < c.items; ++i)
        pad->addItemWithImageName("Message.Bundle/ToolViewInputPhoto", "相册" + std::to_string(i), [&taps] { ++taps; });
    pad->layoutSubviews();
    ASSERT_EQ(pad->buttonArray().size(), static_cast<size_t>(c.items));
    for (int i = 0; i < c.items; ++i)
        EXPECT_EQ(pad->buttonArray()[i]->frame(), (CGRect{{i * c.width, 0}, {c.width, 80}})) << i;
    pad->buttonArray().back()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

INSTANTIATE_TEST_SUITE_P(Items, PadWidthTest,
                         ::testing::Values(PadWidthCase{"Two", 2, 375.0 / 2}, PadWidthCase{"Three", 3, 125},
                                           PadWidthCase{"Four", 4, 375.0 / 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputBarTest, APadItemShowsItsPictureAboveItsTitle) {
    auto pad = MISAddInputPadView::initWithFrame(CGRect{{0, 40}, {375, 80}});
    EXPECT_EQ(pad->backgroundColor(), UIColor::rgb(235, 235, 235));
    EXPECT_EQ(pad->autoresizingMask(), UIViewAutoresizingFlexibleTopMargin);
    pad->addItemWithImageName("Message.Bundle/ToolViewInputFlower", "小红花", [] {});
    pad->layoutSubviews();
    auto item = pad->buttonArray()[0];
    EXPECT_EQ(item->titleForState(UIControlStateNormal), "小红花");
    EXPECT_EQ(item->titleLabel()->font().pointSize(), 12);
    EXPECT_EQ(item->titleColorForState(UIControlStateNormal), UIColor::rgb(153, 153, 153));
    EXPECT_EQ(item->imageForState(UIControlStateHighlighted)->name(), "Message.Bundle/ToolViewInputFlower");
    EXPECT_TRUE(item->backgroundImageForState(UIControlStateHighlighted));
    EXPECT_FALSE(item->backgroundImageForState(UIControlStateNormal));
    const double imageWidth = item->imageForState(UIControlStateNormal)->size().width;
    // A button sets its title to the right of its image. The left inset of minus the image's width
    // pulls the title back under the picture, and the top inset of 50 pushes it down.
    EXPECT_EQ(item->titleEdgeInsets(), (UIEdgeInsets{50, -imageWidth, 0, 0}));
    EXPECT_EQ(item->imageEdgeInsets().top, -10);
    EXPECT_LT(item->imageEdgeInsets().right, 0);
    // Both stand inside the 80-point row, centred across it, the title under the picture.
    item->layoutIfNeeded();
    const CGRect title = item->titleLabel()->frame(), image = item->imageView()->frame();
    EXPECT_GE(image.minY(), 0);
    EXPECT_LE(image.maxY(), title.minY());
    EXPECT_LE(title.maxY(), 80);
    EXPECT_DOUBLE_EQ(title.midX(), item->bounds().midX());
    EXPECT_DOUBLE_EQ(image.midX(), item->bounds().midX());
}

TEST_F(InputBarTest, PadSeparatorsFrameTheItems) {
    using Line = MISAddInputPadView::Line;
    auto pad = MISAddInputPadView::initWithFrame(CGRect{{0, 40}, {375, 80}});
    EXPECT_TRUE(pad->separatorLines().empty());
    pad->addItemWithImageName("a", "a", [] {});
    pad->addItemWithImageName("b", "b", [] {});
    // Order counts in this comparison: the top edge, the verticals from left to right, then the
    // horizontals below. Two items need one vertical, at 375 / 2 = 187.5, and the lines are
    // available before any layout.
    EXPECT_EQ(pad->separatorLines(),
              (std::vector<Line>{{{0, 0}, {375, 0}}, {{187.5, 0}, {187.5, 80}}, {{0, 80}, {375, 80}}}));
    pad->addItemWithImageName("c", "c", [] {});
    pad->addItemWithImageName("d", "d", [] {});
    // With q at 93.75 the verticals stand at 93.75, 187.5 and 281.25.
    const double q = 375.0 / 4;
    EXPECT_EQ(pad->separatorLines(), (std::vector<Line>{{{0, 0}, {375, 0}},
                                                        {{q, 0}, {q, 80}},
                                                        {{2 * q, 0}, {2 * q, 80}},
                                                        {{3 * q, 0}, {3 * q, 80}},
                                                        {{0, 80}, {375, 80}},
                                                        {{0, 160}, {375, 160}}}));
    pad->layoutSubviews();
    // Four items and six lines.
    EXPECT_EQ(pad->subviews().size(), 10u);
}
