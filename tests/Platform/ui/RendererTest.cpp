// Pictures of views on tiny fixtures: a few pixels and bounding boxes, never a stored
// picture of a whole screen (fonts differ between machines and versions).
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UISegmentedControl.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

namespace renderertest {
using namespace platform::ui;
using testsupport::Pixel;

namespace {
const Pixel kClear{0, 0, 0, 0};
const Pixel kRed{255, 0, 0, 255};
const Pixel kWhite{255, 255, 255, 255};

std::shared_ptr<UIView> box(CGRect frame, std::optional<UIColor> color = std::nullopt) {
    auto v = UIView::initWithFrame(frame);
    v->setBackgroundColor(color);
    return v;
}

// One pixel, read without copying the picture (whole screens are searched pixel by pixel).
Pixel pixelAt(const UIImage& image, int x, int y) {
    const uint8_t* p = image.bitmap()->data() + (size_t(y) * size_t(image.pixelWidth()) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool reddish(const Pixel& p) { return p[3] == 255 && p[0] > 200 && p[1] < 60 && p[2] < 60; }
bool blueish(const Pixel& p) { return p[3] == 255 && p[2] > 200 && p[0] < 60 && p[1] < 60; }

bool near(const Pixel& a, const Pixel& b, int tolerance = 2) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// The smallest rectangle of pixels (in pixels) for which `match` holds; nullopt for none.
std::optional<CGRect> boundingBox(const UIImage& image, const std::function<bool(const Pixel&)>& match) {
    int x0 = image.pixelWidth(), y0 = image.pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (match(pixelAt(image, x, y))) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    return CGRect{{double(x0), double(y0)}, {double(x1 - x0 + 1), double(y1 - y0 + 1)}};
}

bool dark(const Pixel& p) { return p[3] > 200 && p[0] < 128 && p[1] < 128 && p[2] < 128; }

bool bluish(const Pixel& p) { return p[3] > 200 && p[2] > 200 && p[0] < 100; }

size_t count(const UIImage& image, const std::function<bool(const Pixel&)>& match) {
    size_t n = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) n += match(pixelAt(image, x, y)) ? 1 : 0;
    return n;
}
} // namespace

TEST(RendererTest, ABackgroundFillsItsFrameAtTheScaleAndNothingOutside) {
    for (double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        auto container = box(CGRectMake(0, 0, 20, 20));
        container->addSubview(box(CGRectMake(5, 5, 10, 10), UIColor::redColor()));
        auto picture = Renderer::view(*container, scale);
        ASSERT_TRUE(picture);
        const int s = int(scale);
        EXPECT_EQ(picture->pixelWidth(), 20 * s);
        EXPECT_EQ(picture->pixelHeight(), 20 * s);
        EXPECT_EQ(pixelAt(*picture, 5 * s, 5 * s), kRed);
        EXPECT_EQ(pixelAt(*picture, 15 * s - 1, 15 * s - 1), kRed);
        EXPECT_EQ(pixelAt(*picture, 5 * s - 1, 10 * s), kClear);
        EXPECT_EQ(pixelAt(*picture, 15 * s, 10 * s), kClear);
        EXPECT_EQ(pixelAt(*picture, 0, 0), kClear);
    }
    // A view of no size has no picture.
    EXPECT_EQ(Renderer::view(*box(CGRectMake(0, 0, 0, 10), UIColor::redColor()), 1), nullptr);
}

TEST(RendererTest, AHiddenOrTransparentViewDrawsNothingNorDoesWhatIsInIt) {
    struct Case {
        const char* name;
        std::function<void(UIView& middle, UIView& leaf)> change;
    };
    const Case cases[] = {
        {"leaf hidden", [](UIView&, UIView& leaf) { leaf.setHidden(true); }},
        {"leaf alpha 0", [](UIView&, UIView& leaf) { leaf.setAlpha(0); }},
        {"leaf alpha under 0.01", [](UIView&, UIView& leaf) { leaf.setAlpha(0.005); }},
        {"parent hidden", [](UIView& middle, UIView&) { middle.setHidden(true); }},
        {"parent alpha 0", [](UIView& middle, UIView&) { middle.setAlpha(0); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = box(CGRectMake(0, 0, 10, 10));
        auto middle = box(CGRectMake(0, 0, 10, 10));
        auto leaf = box(CGRectMake(0, 0, 10, 10), UIColor::redColor());
        middle->addSubview(leaf);
        container->addSubview(middle);
        EXPECT_EQ(pixelAt(*Renderer::view(*container, 1), 5, 5), kRed);
        c.change(*middle, *leaf);
        EXPECT_EQ(count(*Renderer::view(*container, 1), [](const Pixel& p) { return p[3] != 0; }), 0u);
    }
    // A hidden view drawn alone is an empty picture of its size.
    auto hidden = box(CGRectMake(0, 0, 4, 4), UIColor::redColor());
    hidden->setHidden(true);
    EXPECT_EQ(pixelAt(*Renderer::view(*hidden, 1), 2, 2), kClear);
}

TEST(RendererTest, AlphaBlendsTheViewAndItsSubviewsAsOneOverWhatIsUnder) {
    auto white = box(CGRectMake(0, 0, 30, 10), UIColor::whiteColor());
    auto half = box(CGRectMake(0, 0, 10, 10), UIColor::blackColor());
    half->setAlpha(0.5);
    white->addSubview(half);
    // Overlapping opaque subviews of a half-transparent view: the front one is seen
    // through at half strength, the back one not at all where they overlap.
    auto group = box(CGRectMake(10, 0, 20, 10));
    group->setAlpha(0.5);
    group->addSubview(box(CGRectMake(0, 0, 20, 10), UIColor::redColor()));
    group->addSubview(box(CGRectMake(10, 0, 10, 10), UIColor::blueColor()));
    white->addSubview(group);
    auto picture = Renderer::view(*white, 1);
    EXPECT_TRUE(near(pixelAt(*picture, 5, 5), Pixel{128, 128, 128, 255})) << ::testing::PrintToString(pixelAt(*picture, 5, 5));
    EXPECT_TRUE(near(pixelAt(*picture, 15, 5), Pixel{255, 128, 128, 255}));
    EXPECT_TRUE(near(pixelAt(*picture, 25, 5), Pixel{128, 128, 255, 255})) << ::testing::PrintToString(pixelAt(*picture, 25, 5));

    // Alone on nothing, the view keeps its alpha.
    auto alone = box(CGRectMake(0, 0, 4, 4), UIColor::redColor());
    alone->setAlpha(0.5);
    EXPECT_TRUE(near(pixelAt(*Renderer::view(*alone, 1), 2, 2), Pixel{255, 0, 0, 128}));
}

TEST(RendererTest, ACornerRadiusLeavesTheCornersClearAndRoundsTheClip) {
    auto container = box(CGRectMake(0, 0, 20, 20));
    auto round = box(CGRectMake(0, 0, 20, 20), UIColor::redColor());
    round->layer().cornerRadius = 8;
    container->addSubview(round);
    auto picture = Renderer::view(*container, 1);
    for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}, {1, 1}}) EXPECT_EQ(pixelAt(*picture, x, y), kClear) << x << "," << y;
    EXPECT_EQ(pixelAt(*picture, 10, 10), kRed);
    EXPECT_EQ(pixelAt(*picture, 0, 10), kRed);
    EXPECT_EQ(pixelAt(*picture, 10, 0), kRed);

    // A clipping parent with a radius cuts its square subview's corners.
    round->setBackgroundColor(std::nullopt);
    round->setClipsToBounds(true);
    round->addSubview(box(CGRectMake(0, 0, 20, 20), UIColor::redColor()));
    picture = Renderer::view(*container, 1);
    EXPECT_EQ(pixelAt(*picture, 0, 0), kClear);
    EXPECT_EQ(pixelAt(*picture, 10, 10), kRed);
}

TEST(RendererTest, AClippingViewCutsItsSubviewsAtItsBounds) {
    for (bool clips : {false, true}) {
        SCOPED_TRACE(clips);
        auto container = box(CGRectMake(0, 0, 30, 30));
        auto parent = box(CGRectMake(0, 0, 10, 10));
        parent->setClipsToBounds(clips);
        parent->addSubview(box(CGRectMake(0, 0, 20, 20), UIColor::redColor()));
        container->addSubview(parent);
        auto picture = Renderer::view(*container, 1);
        EXPECT_EQ(pixelAt(*picture, 5, 5), kRed);
        EXPECT_EQ(pixelAt(*picture, 15, 15), clips ? kClear : kRed);
    }
}

TEST(RendererTest, SubviewsMoveWithTheBoundsOriginAndTheTransform) {
    // A scrolled parent: its content moves up by the offset.
    auto container = box(CGRectMake(0, 0, 10, 30));
    auto scrolled = box(CGRectMake(0, 0, 10, 30));
    scrolled->setBounds(CGRectMake(0, 10, 10, 30));
    scrolled->addSubview(box(CGRectMake(0, 10, 10, 5), UIColor::redColor()));
    container->addSubview(scrolled);
    auto picture = Renderer::view(*container, 1);
    EXPECT_EQ(pixelAt(*picture, 5, 2), kRed);
    EXPECT_EQ(pixelAt(*picture, 5, 12), kClear);

    // Scaled twice about its centre, a 10-point square at (10, 10) covers 5 to 25.
    auto stage = box(CGRectMake(0, 0, 30, 30));
    auto grown = box(CGRectMake(10, 10, 10, 10), UIColor::redColor());
    grown->setTransform(CGAffineTransformMakeScale(2, 2));
    stage->addSubview(grown);
    picture = Renderer::view(*stage, 1);
    EXPECT_EQ(pixelAt(*picture, 6, 6), kRed);
    EXPECT_EQ(pixelAt(*picture, 23, 23), kRed);
    EXPECT_EQ(pixelAt(*picture, 4, 15), kClear);
    EXPECT_EQ(pixelAt(*picture, 26, 15), kClear);
}

TEST(RendererTest, ALabelsTextLiesInsideItsFrameAsItsAlignmentPlacesIt) {
    struct Case {
        NSTextAlignment alignment;
        const char* name;
    };
    for (auto c : {Case{NSTextAlignment::Left, "left"}, Case{NSTextAlignment::Center, "center"},
                   Case{NSTextAlignment::Right, "right"}}) {
        SCOPED_TRACE(c.name);
        auto screen = box(CGRectMake(0, 0, 240, 60), UIColor::whiteColor());
        auto label = UILabel::initWithFrame(CGRectMake(20, 10, 200, 40));
        label->setText("登录 Sign in");
        label->setTextAlignment(c.alignment);
        screen->addSubview(label);
        auto picture = Renderer::view(*screen, 1);
        const auto ink = boundingBox(*picture, dark);
        ASSERT_TRUE(ink);
        EXPECT_GE(ink->minX(), 20);
        EXPECT_LE(ink->maxX(), 220);
        EXPECT_GE(ink->minY(), 10);
        EXPECT_LE(ink->maxY(), 50);
        EXPECT_NEAR(ink->midY(), 30, 4); // centred vertically
        EXPECT_GT(ink->width(), 50);
        if (c.alignment == NSTextAlignment::Left) {
            EXPECT_LT(ink->minX(), 25);
        } else if (c.alignment == NSTextAlignment::Right) {
            EXPECT_GT(ink->maxX(), 215);
        } else {
            EXPECT_NEAR(ink->midX(), 120, 3);
        }
    }
}

TEST(RendererTest, ALabelKeepsToItsLineCountAndColour) {
    auto ink = [](int lines, UIColor color) {
        auto screen = box(CGRectMake(0, 0, 120, 100), UIColor::whiteColor());
        auto label = UILabel::initWithFrame(CGRectMake(10, 0, 100, 100));
        label->setText("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
        label->setNumberOfLines(lines);
        label->setTextColor(color);
        screen->addSubview(label);
        auto picture = Renderer::view(*screen, 1);
        return boundingBox(*picture, [](const Pixel& p) { return p[1] < 128; }); // not white, not light
    };
    const auto one = ink(1, UIColor::redColor()), two = ink(2, UIColor::redColor()), any = ink(0, UIColor::blueColor());
    ASSERT_TRUE(one && two && any);
    EXPECT_LE(one->height(), 20);
    EXPECT_GT(two->height(), 1.5 * one->height());
    EXPECT_LT(two->height(), 3 * one->height());
    EXPECT_GT(any->height(), 3 * one->height());
    for (auto& r : {*one, *two, *any}) {
        EXPECT_GE(r.minX(), 10);
        EXPECT_LE(r.maxX(), 110);
    }
    // The text is drawn in the label's colour.
    auto screen = box(CGRectMake(0, 0, 60, 30), UIColor::whiteColor());
    auto label = UILabel::initWithFrame(CGRectMake(0, 0, 60, 30));
    label->setText("红色");
    label->setTextColor(UIColor::redColor());
    screen->addSubview(label);
    auto picture = Renderer::view(*screen, 2);
    EXPECT_GT(count(*picture, [](const Pixel& p) { return p == Pixel{255, 0, 0, 255}; }), 20u);
    EXPECT_EQ(count(*picture, dark), 0u);
}

// A system button's title takes the tint of what holds it unless the button was given a
// colour for its state: "发布" on a bar tinted white is white, on a plain screen blue.
TEST(RendererTest, ASystemButtonsTitleTakesTheTintOfWhatHoldsItUnlessGivenAColour) {
    struct Case {
        const char* name;
        std::optional<UIColor> holderTint;
        std::optional<UIColor> titleColour;
        std::function<bool(const Pixel&)> ink;
    };
    const auto red = [](const Pixel& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
    const auto blue = [](const Pixel& p) { return p[2] > 200 && p[0] < 60; };
    const auto green = [](const Pixel& p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; };
    for (const Case& c : {Case{"no tint anywhere: the platform's blue", std::nullopt, std::nullopt, blue},
                          Case{"the holder's tint", UIColor::redColor(), std::nullopt, red},
                          Case{"a colour of its own", UIColor::redColor(), UIColor::greenColor(), green}}) {
        SCOPED_TRACE(c.name);
        auto screen = box(CGRectMake(0, 0, 80, 44), UIColor::whiteColor());
        screen->setTintColor(c.holderTint);
        auto button = UIButton::buttonWithType(UIButtonType::System);
        button->setTitle("发布", UIControlStateNormal);
        if (c.titleColour) button->setTitleColor(c.titleColour, UIControlStateNormal);
        button->setFrame(CGRectMake(0, 0, 80, 44));
        screen->addSubview(button);
        button->layoutIfNeeded();
        auto picture = Renderer::view(*screen, 2);
        ASSERT_TRUE(picture);
        EXPECT_GT(count(*picture, c.ink), 20u);
        const size_t wrongInk = count(*picture, [&](const Pixel& p) {
            return !c.ink(p) && (red(p) || blue(p) || green(p));
        });
        EXPECT_EQ(wrongInk, 0u);
    }
}

TEST(RendererTest, ABlankLineBetweenParagraphsIsAsTallAsALineAtEveryScale) {
    auto inkOf = [](const std::string& text, double scale) {
        auto screen = box(CGRectMake(0, 0, 60, 100), UIColor::whiteColor());
        auto label = UILabel::initWithFrame(CGRectMake(10, 0, 40, 100));
        label->setText(text);
        label->setNumberOfLines(0);
        screen->addSubview(label);
        return boundingBox(*Renderer::view(*screen, scale), dark);
    };
    for (double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        // The last line stands as low under a blank line as under a line of text; an
        // empty first line takes a line's height too, and so does a final line break (the
        // label centres one more line: the two lines keep their distance).
        const auto three = inkOf("口\n口\n口", scale), blank = inkOf("口\n\n口", scale);
        const auto leading = inkOf("\n口\n口", scale), trailing = inkOf("口\n\n口\n", scale);
        ASSERT_TRUE(three && blank && leading && trailing);
        EXPECT_NEAR(blank->maxY(), three->maxY(), 1);
        EXPECT_NEAR(blank->minY(), three->minY(), 1);
        EXPECT_NEAR(trailing->height(), blank->height(), 1);
        EXPECT_LT(trailing->midY(), blank->midY() - 5 * scale);
        EXPECT_NEAR(leading->maxY(), three->maxY(), 1);
        EXPECT_GT(leading->minY(), three->minY() + 5 * scale);
    }
}

TEST(RendererTest, APictureTheProjectLacksIsALightBoxWithItsName) {
    auto view = UIImageView::initWithFrame(CGRectMake(0, 0, 80, 40));
    view->setImage(UIImage::imageNamed("Renderer.bundle/NoSuchPicture")); // 30 × 30, not in the project
    ASSERT_TRUE(view->image()->isPlaceholder());
    auto picture = Renderer::view(*view, 1);
    auto light = [](const Pixel& p) { return p[3] == 255 && p[0] > 220 && p[0] < 250; };
    EXPECT_TRUE(light(pixelAt(*picture, 3, 3))) << ::testing::PrintToString(pixelAt(*picture, 3, 3));
    EXPECT_TRUE(light(pixelAt(*picture, 76, 36)));
    // Its name, in small type inside the box.
    const auto name = boundingBox(*picture, [](const Pixel& p) { return p[3] == 255 && p[0] < 160; });
    ASSERT_TRUE(name);
    EXPECT_GT(name->minX(), 0);
    EXPECT_LT(name->maxX(), 80);
    EXPECT_GT(name->width(), 30);

    // Placed by the content mode at its own size: centred, nothing around it.
    view->setContentMode(UIViewContentMode::Center);
    picture = Renderer::view(*view, 1);
    EXPECT_EQ(pixelAt(*picture, 10, 20), kClear);
    EXPECT_TRUE(light(pixelAt(*picture, 27, 7)));
    EXPECT_EQ(pixelAt(*picture, 70, 20), kClear);
}

TEST(RendererTest, ADecodedPictureIsPlacedByTheContentModeAndTurnedUpright) {
    // Two pixels: red on the left, blue on the right.
    auto redBlue = [] {
        return testsupport::paintedBitmap(2, 1, [](int x, int) { return x == 0 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255}; });
    };
    auto view = UIImageView::initWithFrame(CGRectMake(0, 0, 40, 40));
    view->setImage(redBlue());
    struct Case {
        UIViewContentMode mode;
        const char* name;
        bool topShown;
    };
    for (auto& c : {Case{UIViewContentMode::ScaleToFill, "fill", true}, Case{UIViewContentMode::ScaleAspectFit, "fit", false},
                    Case{UIViewContentMode::ScaleAspectFill, "aspect fill", true}}) {
        SCOPED_TRACE(c.name);
        view->setContentMode(c.mode);
        auto picture = Renderer::view(*view, 1);
        if (c.topShown)
            EXPECT_TRUE(reddish(pixelAt(*picture, 2, 2)));
        else
            EXPECT_EQ(pixelAt(*picture, 2, 2)[3], 0); // fitted 40 × 20 in the middle
        EXPECT_TRUE(reddish(pixelAt(*picture, 2, 20)));
        EXPECT_TRUE(blueish(pixelAt(*picture, 37, 20)));
    }
    // A picture stored on its side is drawn upright: turned clockwise, the left pixel is on top.
    auto turned = UIImage::imageWithBitmap(2, 1, redBlue()->rgba(), 1, UIImageOrientation::Right);
    auto tall = UIImageView::initWithFrame(CGRectMake(0, 0, 20, 40));
    tall->setImage(turned);
    auto picture = Renderer::view(*tall, 1);
    EXPECT_TRUE(reddish(pixelAt(*picture, 10, 2)));
    EXPECT_TRUE(blueish(pixelAt(*picture, 10, 37)));

    // A template picture is filled with the tint.
    tall->setImage(redBlue()->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate));
    tall->setTintColor(UIColor::greenColor());
    picture = Renderer::view(*tall, 1);
    EXPECT_EQ(pixelAt(*picture, 3, 20), (Pixel{0, 255, 0, 255}));
}

class RendererScreenTest : public testsupport::UIFixture {
protected:
    std::shared_ptr<UIViewController> whiteScreen() {
        auto vc = UIViewController::create();
        vc->view()->setBackgroundColor(UIColor::whiteColor());
        show(vc);
        return vc;
    }
};

TEST_F(RendererScreenTest, ControlsDrawTheirState) {
    auto vc = whiteScreen();
    auto sw = UISwitch::create();
    sw->setFrame(CGRectMake(0, 0, 51, 31));
    vc->view()->addSubview(sw);
    auto segments = UISegmentedControl::initWithItems({"一", "二"});
    segments->setFrame(CGRectMake(0, 40, 100, 29));
    vc->view()->addSubview(segments);
    driver.settle();
    auto inSwitch = [&] { return pixelAt(*Renderer::view(*sw, 1), 8, 15); };
    EXPECT_EQ(inSwitch(), kWhite);
    driver.toggle(sw);
    const Pixel on = inSwitch();
    EXPECT_TRUE(on[1] > 180 && on[0] < 120 && on[2] < 140) << ::testing::PrintToString(on); // green

    auto segment = [&](int i) { return pixelAt(*Renderer::view(*segments, 1), 50 * i + 5, 14); };
    EXPECT_FALSE(bluish(segment(0)));
    EXPECT_FALSE(bluish(segment(1)));
    driver.selectSegment(segments, 1);
    EXPECT_FALSE(bluish(segment(0)));
    EXPECT_TRUE(bluish(segment(1))) << ::testing::PrintToString(segment(1));
}

TEST_F(RendererScreenTest, TheFocusedTextFieldShowsTheCaretAndAnEmptyOneItsPlaceholder) {
    auto vc = whiteScreen();
    auto field = UITextField::initWithFrame(CGRectMake(10, 100, 200, 30));
    field->setPlaceholder("请输入手机号");
    vc->view()->addSubview(field);
    driver.settle();
    auto placeholder = boundingBox(*Renderer::view(*field, 1), [](const Pixel& p) { return p[3] > 0 && p[0] < 225; });
    ASSERT_TRUE(placeholder); // light grey text
    EXPECT_GT(placeholder->width(), 60);
    EXPECT_EQ(count(*Renderer::view(*field, 1), bluish), 0u);

    driver.type(field, "138");
    auto focused = Renderer::view(*field, 1);
    const auto caret = boundingBox(*focused, bluish);
    const auto text = boundingBox(*focused, dark);
    ASSERT_TRUE(caret && text);
    EXPECT_LE(caret->width(), 3);
    EXPECT_GT(caret->height(), 10);
    EXPECT_NEAR(caret->minX(), text->maxX(), 4); // after the last digit
    // The placeholder is gone while there is text.
    EXPECT_LT(text->width(), placeholder->width());

    vc->view()->endEditing(true);
    EXPECT_EQ(count(*Renderer::view(*field, 1), bluish), 0u);
}

// The caret of an empty input stands at the start of its text, just before the
// placeholder's first character rather than over it; a label laid where the text starts
// (a page's own placeholder) is not covered either.
TEST_F(RendererScreenTest, TheCaretOfAnEmptyInputStandsBeforeThePlaceholderNotOverIt) {
    auto vc = whiteScreen();
    auto field = UITextField::initWithFrame(CGRectMake(10, 100, 200, 30));
    field->setPlaceholder("请输入分类的名字");
    auto textView = UITextView::initWithFrame(CGRectMake(10, 200, 200, 90));
    textView->setPlaceholder("说点什么呢...");
    textView->setFont(UIFont::systemFontOfSize(14));
    // A page's placeholder: a label over the text view where its text starts (5 in,
    // the text's top inset down, a line high).
    auto pagesHint = UITextView::initWithFrame(CGRectMake(10, 300, 200, 90));
    pagesHint->setFont(UIFont::systemFontOfSize(14));
    auto hintLabel = UILabel::initWithFrame(CGRectMake(5, 6, 100, 20));
    hintLabel->setText("说点什么呢...");
    hintLabel->setFont(UIFont::systemFontOfSize(14));
    hintLabel->setTextColor(UIColor::lightGrayColor());
    vc->view()->addSubview(field);
    vc->view()->addSubview(textView);
    vc->view()->addSubview(pagesHint);
    pagesHint->addSubview(hintLabel);
    driver.settle();
    auto grey = [](const Pixel& p) {
        return p[3] > 0 && p[0] < 235 && std::abs(p[0] - p[2]) < 12 && std::abs(p[1] - p[2]) < 12;
    };
    auto blueCaret = [](const Pixel& p) { return p[3] > 0 && p[2] > 150 && p[2] - p[0] > 60; };
    for (auto input : std::vector<std::shared_ptr<UIView>>{field, textView, pagesHint}) {
        SCOPED_TRACE(input == field ? "field" : input == textView ? "text view" : "page's placeholder");
        driver.tap(input);
        ASSERT_TRUE(input->isFirstResponder());
        auto picture = Renderer::view(*input, 2);
        const auto caret = boundingBox(*picture, blueCaret);
        const auto hint = boundingBox(*picture, grey);
        ASSERT_TRUE(caret && hint);
        EXPECT_LE(caret->width(), 4);
        // The caret ends at the latest where the first character's ink begins.
        EXPECT_LE(caret->maxX(), hint->minX()) << "caret " << caret->minX() << ".." << caret->maxX()
                                                    << ", placeholder from " << hint->minX();
        EXPECT_GE(caret->maxX(), hint->minX() - 6); // yet right before it
    }
}

// A text view's text is its content: what passes its frame is scrolled away, never drawn
// over the page beneath; a person's drag brings its last line in, and the scroll
// indicator at its right edge goes down with it.
TEST_F(RendererScreenTest, ATextViewLongerThanItsFrameIsCutAtItAndADragShowsItsLastLine) {
    auto vc = whiteScreen();
    vc->view()->addSubview(box(CGRectMake(0, 100, 375, 300), UIColor::colorWithWhite(0.85))); // the page beneath
    // Six lines, the k-th k characters long, 20 high at 16 points: three show in a frame
    // 68 high (8 of inset, then three lines).
    auto text = UITextView::initWithFrame(CGRectMake(10, 100, 300, 68));
    text->setEditable(false);
    text->setFont(UIFont::systemFontOfSize(16));
    text->setBackgroundColor(UIColor::whiteColor());
    text->setText("一\n一二\n一二三\n一二三四\n一二三四五\n一二三四五六");
    vc->view()->addSubview(text);
    driver.settle();
    ASSERT_EQ(text->contentSize().height, 6 * 20 + 16);

    const CGRect frame = text->frame();
    auto inFrame = [&](const UIImage& picture, const std::function<bool(const Pixel&)>& match) {
        return boundingBox(picture, match).value_or(CGRect{});
    };
    // The ink of the frame's bottom line (points 48 to 68 of it), and the indicator's strip.
    auto bottomLineInk = [&](const UIImage& picture) {
        double right = 0;
        for (int y = int((frame.minY() + 48) * 2); y < int(frame.maxY() * 2); ++y)
            for (int x = int(frame.minX() * 2); x < int((frame.maxX() - 10) * 2); ++x)
                if (dark(pixelAt(picture, x, y))) right = std::max(right, x / 2.0);
        return right - frame.minX();
    };
    // The grey bar's top and bottom, in points.
    auto indicator = [&](const UIImage& picture) -> std::optional<std::pair<double, double>> {
        double top = frame.maxY(), bottom = frame.minY();
        for (int y = int(frame.minY() * 2); y < int(frame.maxY() * 2); ++y)
            for (int x = int((frame.maxX() - 6) * 2); x < int(frame.maxX() * 2); ++x)
                if (const Pixel p = pixelAt(picture, x, y); p[0] < 215 && p[0] > 100) {
                    top = std::min(top, y / 2.0);
                    bottom = std::max(bottom, (y + 1) / 2.0);
                }
        if (bottom <= top) return std::nullopt;
        return std::pair{top, bottom};
    };

    auto before = Renderer::view(*vc->view(), 2);
    const CGRect ink = inFrame(*before, dark);
    EXPECT_GE(ink.minY() / 2, frame.minY());
    EXPECT_LE(ink.maxY() / 2, frame.maxY()) << "the text runs on below its frame";
    // The third line, three characters (48 points) from 5 in.
    EXPECT_NEAR(bottomLineInk(*before), 5 + 48, 3);
    const auto topIndicator = indicator(*before);
    ASSERT_TRUE(topIndicator) << "no scroll indicator";
    EXPECT_LT(topIndicator->first, frame.minY() + 6);
    EXPECT_LT(topIndicator->second, frame.maxY() - 6);

    driver.drag(CGPoint{frame.midX(), frame.midY()}, CGPoint{frame.midX(), frame.midY() - 300});
    EXPECT_EQ(text->contentOffset().y, 136 - 68);
    auto after = Renderer::view(*vc->view(), 2);
    const CGRect scrolledInk = inFrame(*after, dark);
    EXPECT_GE(scrolledInk.minY() / 2, frame.minY());
    EXPECT_LE(scrolledInk.maxY() / 2, frame.maxY());
    // The last line, six characters.
    EXPECT_NEAR(bottomLineInk(*after), 5 + 96, 3);
    const auto bottomIndicator = indicator(*after);
    ASSERT_TRUE(bottomIndicator);
    EXPECT_GT(bottomIndicator->first, frame.minY() + 6);
    EXPECT_GT(bottomIndicator->second, frame.maxY() - 6);

    // A text that fits shows no indicator, nor does one whose lines all show though the
    // inset under them passes the frame (8 + 3 × 20 = 68, the content 76).
    text->setText("一");
    driver.settle();
    EXPECT_FALSE(indicator(*Renderer::view(*vc->view(), 2)));
    text->setText("一\n一二\n一二三");
    driver.settle();
    ASSERT_GT(text->contentSize().height, frame.height());
    EXPECT_FALSE(indicator(*Renderer::view(*vc->view(), 2)));
}

// Text views of every width from a narrow column to the screen's: the lines the picture
// draws never start with a closing mark nor end with an opening one, they keep inside
// the text's width (a mark is not hung past it), and a text whose lines all show draws
// no scroll indicator while one a line longer than its view does.
TEST_F(RendererScreenTest, ATextViewsLinesKeepPunctuationToItsSideAndAWholeTextHasNoIndicator) {
    auto vc = whiteScreen();
    const std::string notice = "下周三下午两点召开家长会，请各位家长准时参加，收到请回执。会议内容：一、本学期工作总结；"
                               "二、“安全教育”专题（约三十分钟）；三、答疑。请看《家长须知》！好的。";
    const std::vector<std::string> closing = {"，", "。", "、", "；", "：", "？", "！", "）", "」", "』", "》", "”"};
    const std::vector<std::string> opening = {"（", "「", "『", "《", "“"};
    auto startsWithAny = [](const std::string& line, const std::vector<std::string>& marks) {
        return std::any_of(marks.begin(), marks.end(), [&](const std::string& m) { return line.starts_with(m); });
    };
    auto endsWithAny = [](const std::string& line, const std::vector<std::string>& marks) {
        return std::any_of(marks.begin(), marks.end(), [&](const std::string& m) { return line.ends_with(m); });
    };
    // The picture of the view, and the same picture with its indicator turned off: they
    // differ only by an indicator.
    auto drawsAnIndicator = [](UITextView& view) {
        auto with = Renderer::view(view, 2);
        view.setShowsVerticalScrollIndicator(false);
        auto without = Renderer::view(view, 2);
        view.setShowsVerticalScrollIndicator(true);
        return *with->bitmap() != *without->bitmap();
    };
    for (double width = 100; width <= 375; width += 3) {
        SCOPED_TRACE(width);
        auto text = UITextView::initWithFrame(CGRectMake(0, 0, width, 100));
        text->setFont(UIFont::systemFontOfSize(14));
        text->setBackgroundColor(UIColor::whiteColor());
        text->setText(notice);
        const auto& lines = text->laidOutLinesInternal();
        ASSERT_GT(lines.size(), 1u);
        for (const auto& line : lines) {
            EXPECT_FALSE(startsWithAny(line, closing)) << "a line starts with a closing mark: " << line;
            EXPECT_FALSE(endsWithAny(line, opening)) << "a line ends with an opening mark: " << line;
        }

        // Every line shows: the frame ends where the last line does, under the top inset.
        const double whole = 8 + static_cast<double>(lines.size()) * 17;
        text->setFrame(CGRectMake(0, 0, width, whole));
        ASSERT_GT(text->contentSize().height, whole);
        vc->view()->addSubview(text);
        driver.settle();
        const auto ink = boundingBox(*Renderer::view(*text, 2), dark);
        ASSERT_TRUE(ink);
        EXPECT_LE(ink->maxX() / 2, width - 5 + 0.5) << "a mark hangs past the text's width";
        EXPECT_GE(ink->minX() / 2, 5 - 0.5);
        EXPECT_FALSE(drawsAnIndicator(*text));
        // A line fewer in view: the last line is out of it, and the indicator says so.
        text->setFrame(CGRectMake(0, 0, width, whole - 17));
        driver.settle();
        EXPECT_TRUE(drawsAnIndicator(*text));
        text->removeFromSuperview();
    }
}

namespace {
struct TwoRows : UITableViewDataSource {
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 2; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    }
};
} // namespace

TEST_F(RendererScreenTest, TableSeparatorsRunUnderEachCellFromItsInset) {
    auto vc = whiteScreen();
    auto table = UITableView::initWithFrame(CGRectMake(0, 0, 100, 200), UITableViewStyle::Plain);
    auto rows = std::make_shared<TwoRows>();
    table->setDataSource(rows);
    table->setTableFooterView(UIView::initWithFrame(CGRectMake(0, 0, 100, 1)));
    vc->view()->addSubview(table);
    driver.settle();
    auto picture = Renderer::view(*table, 1);
    auto grey = [](const Pixel& p) { return p[3] == 255 && p[0] > 150 && p[0] < 230; };
    EXPECT_TRUE(grey(pixelAt(*picture, 50, 43))) << ::testing::PrintToString(pixelAt(*picture, 50, 43));
    EXPECT_TRUE(grey(pixelAt(*picture, 50, 87)));
    EXPECT_EQ(pixelAt(*picture, 5, 43), kWhite); // the inset
    EXPECT_EQ(pixelAt(*picture, 50, 20), kWhite);
    EXPECT_FALSE(grey(pixelAt(*picture, 50, 131))); // a footer: no empty rows
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    EXPECT_EQ(pixelAt(*Renderer::view(*table, 1), 50, 43), kWhite);
}

TEST_F(RendererScreenTest, TheWindowIsTheScreensPixelsWithWhatIsShownOverIt) {
    auto vc = whiteScreen();
    auto picture = Renderer::keyWindow();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 750);
    EXPECT_EQ(picture->pixelHeight(), 1334);
    EXPECT_EQ(pixelAt(*picture, 375, 667), kWhite);
    // The status bar at the top, unless hidden.
    auto top = [](const UIImage& p) { return count(p, [](const Pixel& x) { return dark(x); }) ; };
    EXPECT_GT(top(*picture), 0u);
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    EXPECT_EQ(top(*Renderer::keyWindow()), 0u);

    // A presented screen covers the window: the views under it are not drawn.
    auto red = UIViewController::create();
    red->view()->setBackgroundColor(UIColor::redColor());
    red->view()->setAlpha(0.5);
    // Animated, the screen under it stays in the window until the next turn, covered.
    vc->presentViewController(red, true, nullptr);
    ASSERT_TRUE(vc->view()->window());
    EXPECT_TRUE(near(pixelAt(*Renderer::keyWindow(), 375, 667), Pixel{128, 0, 0, 255}))
        << ::testing::PrintToString(pixelAt(*Renderer::keyWindow(), 375, 667)); // over the black screen
    driver.settle();
    red->dismissViewControllerAnimated(false, nullptr);
    driver.settle();

    // An alert dims the screen and stands in its middle.
    auto alert = UIAlertView::initWithTitle("提示", "", nullptr, std::string("确定"));
    alert->show();
    picture = Renderer::keyWindow();
    const Pixel dimmed = pixelAt(*picture, 20, 100);
    EXPECT_LT(dimmed[0], 200);
    EXPECT_GT(pixelAt(*picture, 375, 667)[0], 230);
    driver.pickButton("确定");

    // The keyboard of a focused field at the bottom.
    auto field = UITextField::initWithFrame(CGRectMake(10, 100, 200, 30));
    vc->view()->addSubview(field);
    driver.tap(field);
    ASSERT_TRUE(Keyboard::shared()->isVisible());
    picture = Renderer::keyWindow();
    EXPECT_NE(pixelAt(*picture, 2, 1330), kWhite);
    EXPECT_EQ(pixelAt(*picture, 2, 2 * (667 - 216) - 4), kWhite);
}

TEST_F(RendererScreenTest, AnAlertShowsEveryLineOfItsMessage) {
    whiteScreen();
    // Bands of rows with black text across the alert: the title, then each message line.
    auto textBands = [] {
        auto picture = Renderer::keyWindow();
        int bands = 0;
        bool inBand = false;
        for (int y = 100; y < picture->pixelHeight(); ++y) { // under the status bar
            bool ink = false;
            for (int x = 375 - 240; x < 375 + 240 && !ink; ++x) {
                const Pixel p = pixelAt(*picture, x, y);
                ink = p[0] < 100 && p[1] < 100 && p[2] < 100;
            }
            if (ink && !inBand) ++bands;
            inBand = ink;
        }
        return bands;
    };
    auto alert = UIAlertView::initWithTitle("重要提示", "本操作将注销登录并进行云同步（消息、联系人），是否继续重置？", nullptr,
                                            std::string("取消"), {"确认"});
    alert->show();
    EXPECT_EQ(textBands(), 3);
    driver.pickButton("取消");
}

TEST_F(RendererScreenTest, TheDriverAndTheConsoleWriteThePictureOfTheScreen) {
    whiteScreen();
    const std::string path = root() + "/screen.png";
    auto picture = driver.picture(path);
    ASSERT_TRUE(picture);
    auto read = UIImage::imageWithContentsOfFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixelWidth(), 750);
    EXPECT_EQ(read->pixelHeight(), 1334);
    EXPECT_EQ(pixelAt(*read, 375, 667), kWhite);
    EXPECT_THROW(driver.picture(root() + "/no/such/folder/x.png"), DriverError);

    DriverConsole console;
    std::string out;
    console.execute("show", out); // the screen is printed once; a picture does not change it
    out.clear();
    console.execute("picture \"" + root() + "/console screen.png\"", out);
    EXPECT_EQ(out, "picture: " + root() + "/console screen.png 750x1334\n");
    EXPECT_TRUE(UIImage::imageWithContentsOfFile(root() + "/console screen.png"));
    out.clear();
    console.execute("picture", out);
    EXPECT_EQ(out, "error: usage: picture <file.png> [busy]\n");
    out.clear();
    console.execute("picture " + root() + "/x.png later", out);
    EXPECT_EQ(out, "error: usage: picture <file.png> [busy]\n");
    out.clear();
    console.execute("picture " + root() + "/missing/x.png", out);
    EXPECT_EQ(out.rfind("error: cannot write ", 0), 0u) << out;
}

// A walk of the screens tells which pictures still want artwork: every light box of a
// picture is named once, in the order drawn; a screen with none names nothing.
TEST_F(RendererScreenTest, ThePictureNamesTheLightBoxesItShows) {
    auto vc = whiteScreen();
    for (const char* name : {"Renderer.bundle/NoSuchPicture", "Renderer.bundle/Another", "Renderer.bundle/NoSuchPicture"}) {
        auto view = UIImageView::initWithImage(UIImage::imageNamed(name));
        vc->view()->addSubview(view);
    }
    auto drawn = UIImageView::initWithImage(UIImage::imageWithBitmap(1, 1, {255, 0, 0, 255}));
    vc->view()->addSubview(drawn);
    driver.settle();
    std::vector<std::string> lightBoxes;
    ASSERT_TRUE(Renderer::window(*UIApplication::sharedApplication()->keyWindow(), 1, &lightBoxes));
    EXPECT_EQ(lightBoxes, (std::vector<std::string>{"Renderer.bundle/NoSuchPicture", "Renderer.bundle/Another"}));

    DriverConsole console;
    std::string out;
    console.execute("show", out);
    out.clear();
    console.execute("picture " + root() + "/boxes.png", out);
    EXPECT_EQ(out, "picture: " + root() + "/boxes.png 750x1334\n"
                   "light boxes: \"Renderer.bundle/NoSuchPicture\" \"Renderer.bundle/Another\"\n");

    // Hidden, they are not on the screen and not named.
    for (auto& v : vc->view()->subviews())
        if (v != drawn) v->setHidden(true);
    console.execute("show", out);
    out.clear();
    console.execute("picture " + root() + "/none.png", out);
    EXPECT_EQ(out, "picture: " + root() + "/none.png 750x1334\n");
}

// A person judges each text a picture had to cut: a label too narrow for its text (a
// "…"), lines past a label's limit and a field's line past its sides are named once each;
// a text that fits, and a cut one outside what the screen shows, are not.
TEST_F(RendererScreenTest, ThePictureNamesEveryTextItCut) {
    auto vc = whiteScreen();
    auto label = [&](const std::string& text, CGRect frame, int lines) {
        auto l = UILabel::create();
        l->setFrame(frame);
        l->setText(text);
        l->setNumberOfLines(lines);
        vc->view()->addSubview(l);
        return l;
    };
    label("一段很长很长很长很长很长很长的文字", CGRect{{10, 40}, {60, 20}}, 1);
    label("两行放不下的一段很长很长很长很长很长很长很长很长很长的文字", CGRect{{10, 80}, {60, 40}}, 2);
    label("够", CGRect{{10, 140}, {60, 20}}, 1);
    label("屏幕外很长很长很长很长很长很长的文字", CGRect{{10, 900}, {60, 20}}, 1);
    label("一段很长很长很长很长很长很长的文字", CGRect{{10, 180}, {60, 20}}, 1); // named once
    driver.settle();
    PictureNotes notes;
    ASSERT_TRUE(Renderer::window(*UIApplication::sharedApplication()->keyWindow(), 1, &notes));
    EXPECT_EQ(notes.cutTexts, (std::vector<std::string>{"一段很长很长很长很长很长很长的文字",
                                                        "两行放不下的一段很长很长很长很长很长很长很长很长很长的文字"}));
    EXPECT_TRUE(notes.busy.empty());

    DriverConsole console;
    std::string out;
    console.execute("show", out);
    out.clear();
    console.execute("picture " + root() + "/cut.png", out);
    EXPECT_EQ(out, "picture: " + root() + "/cut.png 750x1334\n"
                   "cut: \"一段很长很长很长很长很长很长的文字\" "
                   "\"两行放不下的一段很长很长很长很长很长很长很长很长很长的文字\"\n");
}

// A spinner or a wait overlay on a picture is a wait a person sees: the picture command
// reports it as unexpected unless the line says "busy", and a "busy" line with none
// shown says so; a stopped spinner that hides is not drawn and not named.
TEST_F(RendererScreenTest, ThePictureReportsASpinnerOrWaitOverlayUnlessBusyIsExpected) {
    auto vc = whiteScreen();
    auto spinner = UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle::Gray);
    spinner->setCenter(CGPoint{100, 100});
    vc->view()->addSubview(spinner);
    driver.settle();
    DriverConsole console;
    std::string out;
    console.execute("show", out); // the console prints the screen when it changed
    out.clear();
    console.execute("picture " + root() + "/still.png", out);
    EXPECT_EQ(out, "picture: " + root() + "/still.png 750x1334\n");
    out.clear();
    console.execute("picture " + root() + "/still.png busy", out);
    EXPECT_EQ(out, "picture: " + root() + "/still.png 750x1334\nbusy expected, none shown\n");

    spinner->startAnimating();
    console.execute("show", out);
    out.clear();
    console.execute("picture " + root() + "/spinning.png", out);
    EXPECT_EQ(out, "picture: " + root() + "/spinning.png 750x1334\nunexpected busy: spinner\n");
    out.clear();
    console.execute("picture " + root() + "/spinning.png busy", out);
    EXPECT_EQ(out, "picture: " + root() + "/spinning.png 750x1334\nbusy: spinner\n");
    spinner->stopAnimating();

    auto overlay = ProgressOverlay::showOverlayAddedTo(vc->view(), false);
    overlay->setLabelText("正在加载...");
    console.execute("show", out);
    out.clear();
    console.execute("picture " + root() + "/overlay.png", out);
    EXPECT_EQ(out, "picture: " + root() + "/overlay.png 750x1334\nunexpected busy: wait overlay \"正在加载...\", spinner\n");
}

// A sheet's button title too long for its row is set smaller until it fits, as the
// phone's sheets do (an identity "name,role,number,school" is not cut); a short one keeps
// the size of the others.
TEST_F(RendererScreenTest, ASheetsLongButtonTitleIsSetSmallerToFitItsRow) {
    whiteScreen();
    auto sheet = UIActionSheet::initWithTitle("", nullptr, std::string("取消"), std::nullopt,
                                              {"一二三四五六七八九十", "一二三四五六七八九十一二三四五六七八九十"});
    sheet->showInView(nullptr);
    auto picture = Renderer::window(*UIApplication::sharedApplication()->keyWindow(), 2);
    ASSERT_TRUE(picture);
    // The rows stand over the cancel button: 57 points each, the lower one ending 8 + 57 + 8 from the bottom.
    auto inkOfRow = [&](int row) -> std::optional<CGRect> {
        const int bottom = 2 * (667 - 8 - 57 - 8 - 57 * (1 - row));
        int x0 = 750, y0 = bottom, x1 = -1, y1 = -1;
        for (int y = bottom - 114; y < bottom; ++y)
            for (int x = 0; x < 750; ++x) {
                const Pixel p = pixelAt(*picture, x, y);
                if (!(p[2] > 200 && p[0] < 120 && p[1] < 170)) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        if (x1 < 0) return std::nullopt;
        return CGRect{{double(x0), double(y0)}, {double(x1 - x0 + 1), double(y1 - y0 + 1)}};
    };
    const auto shortTitle = inkOfRow(0), longTitle = inkOfRow(1);
    ASSERT_TRUE(shortTitle && longTitle);
    EXPECT_GT(longTitle->minX(), 2 * (8 + 12) - 1);
    EXPECT_LT(longTitle->maxX(), 2 * (375 - 8 - 12) + 1);
    EXPECT_GT(longTitle->width(), 2 * 300); // the whole title, not cut to "…"
    // Twenty characters of 20 points in 335: about 16.7 points, their ink lower by as much.
    EXPECT_LT(longTitle->height(), shortTitle->height() * 0.9);
    EXPECT_GT(longTitle->height(), shortTitle->height() * 0.75);
    driver.pickButton("取消");
}

// The edit menu stands as a dark bar above the rectangle it points at, and below it when
// there is no room above; hidden, nothing is drawn.
TEST_F(RendererScreenTest, TheEditMenuIsADarkBarBesideWhatItPointsAt) {
    struct Responder : UIViewController, UIMenuResponder {
        bool canPerformAction(const std::string&) override { return true; }
        void performMenuAction(const std::string&) override {}
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto vc = std::make_shared<Responder>();
    vc->view()->setBackgroundColor(UIColor::whiteColor());
    show(vc);
    ASSERT_TRUE(vc->becomeFirstResponder());
    auto target = box(CGRectMake(100, 300, 100, 40));
    vc->view()->addSubview(target);
    auto menu = UIMenuController::sharedMenuController();
    menu->setMenuItems({{"复制", "goCopy"}, {"删除", "goDelete"}});
    auto dark = [](const Pixel& p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; };
    auto darkRows = [&](int from, int to) {
        auto picture = Renderer::window(*UIApplication::sharedApplication()->keyWindow(), 1);
        int rows = 0;
        for (int y = from; y < to; ++y)
            if (dark(pixelAt(*picture, 150, y)) || dark(pixelAt(*picture, 130, y))) ++rows;
        return rows;
    };
    menu->setTargetRect(target->bounds(), target);
    EXPECT_EQ(darkRows(250, 300), 0); // not shown yet
    menu->setMenuVisible(true);
    EXPECT_GT(darkRows(258, 294), 20); // 36 high, 6 above the target
    EXPECT_EQ(darkRows(340, 390), 0);

    target->setFrame(CGRectMake(100, 10, 100, 40));
    menu->setTargetRect(target->bounds(), target);
    EXPECT_EQ(darkRows(0, 10), 0);
    EXPECT_GT(darkRows(56, 92), 20); // below: 6 under the target
}

// A rich-text label's lines are drawn as far apart as it lays them out, spacing and all:
// the ink of its last line lies where the label puts it, not higher.
TEST(RendererTest, ARichTextLabelsLinesAreDrawnWithTheirSpacing) {
    for (double spacing : {0.0, 20.0}) {
        SCOPED_TRACE(spacing);
        auto label = RichTextLabel::create();
        label->setFont(UIFont::systemFontOfSize(14));
        label->setLineSpacing(spacing);
        label->setText("一\n二\n三\n四");
        const CGSize size = label->measure(CGSize{100, 0}).size;
        label->setFrame(CGRect{{0, 0}, size});
        auto picture = Renderer::view(*label, 1);
        ASSERT_TRUE(picture);
        const auto ink = boundingBox(*picture, dark);
        ASSERT_TRUE(ink);
        // The fourth line begins three lines and three spacings down.
        const double lastLineTop = 3 * (TextMetrics::lineHeight(14) + spacing);
        EXPECT_GT(ink->maxY(), lastLineTop);
        EXPECT_LE(ink->maxY(), size.height);
    }
}

} // namespace renderertest
