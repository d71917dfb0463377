// The browser toolbar's icons drawn in code: canvas sizes, flat glyphs from system 7 on,
// the bevel before it.
#include "support/AppFixture.h"
#include "support/Pixels.h"

#include "Campus/UIImage+MISWebViewControllerIcons.h"
#include "Platform/Bundle.h"
#include "Platform/ui/UIImage.h"

#include <functional>

using namespace platform::ui;
using namespace MISWebViewControllerIcons;
using testsupport::Pixel;
using testsupport::pixelAt;

namespace {

struct IconCase {
    const char* name;
    std::function<std::shared_ptr<UIImage>(const Attributes&)> draw;
    CGSize flat, bevelled;
};
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

// Pixels of each kind: fully clear, and coloured (any alpha above zero).
int iconPixelCount(const UIImage& image, const std::function<bool(const Pixel&)>& test) {
    int n = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (test(pixelAt(image, x, y))) ++n;
    return n;
}

// The first row (from the top) that holds a pixel of the colour.
int iconFirstRowWith(const UIImage& image, const std::function<bool(const Pixel&)>& test) {
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (test(pixelAt(image, x, y))) return y;
    return -1;
}

bool isOpaqueWhite(const Pixel& p) { return p == Pixel{255, 255, 255, 255}; }
bool isBlackShadow(const Pixel& p) { return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] > 0 && p[3] < 255; }
bool isOpaqueBlack(const Pixel& p) { return p == Pixel{0, 0, 0, 255}; }

} // namespace

class WebViewControllerIconsTest : public testsupport::AppFixture, public ::testing::WithParamInterface<IconCase> {};

TEST_P(WebViewControllerIconsTest, FromSystemSevenTheGlyphIsFlatBlackOnItsCanvas) {
    platform::Device::setSystemVersion("9.3");
    auto image = GetParam().draw({{MISWebViewControllerButtonTintColor, UIColor::redColor()}});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), GetParam().flat);
    EXPECT_EQ(image->scale(), 2);
    // Only black, opaque where covered, and clear elsewhere: the tint is not used.
    EXPECT_GT(iconPixelCount(*image, isOpaqueBlack), 20);
    EXPECT_EQ(iconPixelCount(*image, [](const Pixel& p) { return p[3] != 0 && !isOpaqueBlack(p); }), 0);
    EXPECT_GT(iconPixelCount(*image, [](const Pixel& p) { return p[3] == 0; }), 20);
}

TEST_P(WebViewControllerIconsTest, BeforeSevenAWhiteGlyphMovesDownOverABlackBevel) {
    platform::Device::setSystemVersion("6.1");
    auto image = GetParam().draw({});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), GetParam().bevelled);
    EXPECT_GT(iconPixelCount(*image, isOpaqueWhite), 20);
    // The shadow shows a point (two pixels) above the glyph, at half opacity by default.
    const int shadowTop = iconFirstRowWith(*image, isBlackShadow);
    const int glyphTop = iconFirstRowWith(*image, isOpaqueWhite);
    EXPECT_EQ(glyphTop - shadowTop, 2);
    EXPECT_EQ(iconPixelCount(*image, [](const Pixel& p) { return isBlackShadow(p) && p[3] == 128; }),
              iconPixelCount(*image, isBlackShadow));
}

TEST_P(WebViewControllerIconsTest, BeforeSevenADarkGlyphGetsAWhiteBevelBelowIt) {
    platform::Device::setSystemVersion("6.1");
    auto image = GetParam().draw({{MISWebViewControllerButtonTintColor, UIColor::rgb(20, 40, 160)},
                                  {MISWebViewControllerButtonBevelOpacity, 1.0}});
    ASSERT_TRUE(image);
    const auto isGlyph = [](const Pixel& p) { return p == Pixel{20, 40, 160, 255}; };
    const auto isBevel = [](const Pixel& p) { return p == Pixel{255, 255, 255, 255}; };
    EXPECT_GT(iconPixelCount(*image, isGlyph), 20);
    EXPECT_GT(iconPixelCount(*image, isBevel), 0);
    // The glyph starts at the top of the canvas; the bevel is under it, never above.
    EXPECT_LT(iconFirstRowWith(*image, isGlyph), iconFirstRowWith(*image, isBevel));
    EXPECT_EQ(iconPixelCount(*image, isBlackShadow), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Icons, WebViewControllerIconsTest,
    ::testing::Values(IconCase{"Back", MISWebViewControllerIcon_backButtonWithAttributes, {12, 21}, {15, 18}},
                      IconCase{"Forward", MISWebViewControllerIcon_forwardButtonWithAttributes, {12, 21}, {15, 18}},
                      IconCase{"Refresh", MISWebViewControllerIcon_refreshButtonWithAttributes, {19, 22}, {17, 20}},
                      IconCase{"Stop", MISWebViewControllerIcon_stopButtonWithAttributes, {19, 19}, {15, 16}},
                      IconCase{"Action", MISWebViewControllerIcon_actionButtonWithAttributes, {19, 27}, {23, 19}}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

class WebViewControllerMirroredIconTest : public testsupport::AppFixture {};

TEST_F(WebViewControllerMirroredIconTest, TheForwardGlyphIsTheBackGlyphMirrored) {
    platform::Device::setSystemVersion("9.3");
    auto back = MISWebViewControllerIcon_backButtonWithAttributes({});
    auto forward = MISWebViewControllerIcon_forwardButtonWithAttributes({});
    // The same amount of ink (pixels on an edge may fall either way), the tip on the other side.
    const auto ink = [](const UIImage& image) {
        return iconPixelCount(image, [](const Pixel& p) { return p[3] != 0; });
    };
    EXPECT_NEAR(ink(*back), ink(*forward), back->pixelHeight());
    const int middleRow = back->pixelHeight() / 2, nearLeft = 2, nearRight = back->pixelWidth() - 1 - nearLeft;
    EXPECT_NE(pixelAt(*back, nearLeft, middleRow)[3], 0);
    EXPECT_EQ(pixelAt(*back, nearRight, middleRow)[3], 0);
    EXPECT_EQ(pixelAt(*forward, nearLeft, middleRow)[3], 0);
    EXPECT_NE(pixelAt(*forward, nearRight, middleRow)[3], 0);
}
