// Layers beyond a view's own look: paths of rectangles filled by either rule, a shape
// layer as a view's mask and sublayers with pictures in the renderer's pictures; and
// images that share their pixels in another orientation or are cut from a bitmap.
#include "support/AppFixture.h"
#include "support/Pixels.h"

#include "Platform/ui/CAShapeLayer.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIBezierPath.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIView.h"

#include <cmath>

using namespace platform::ui;
using testsupport::Pixel;
using testsupport::pixelAt;

namespace {

// Channels run red, green, blue, alpha. Clear has all four at 0, so a masked-out pixel must have
// lost its colour as well as its alpha to compare equal.
const Pixel kMaskRed{255, 0, 0, 255}, kMaskClear{0, 0, 0, 0}, kMaskBlue{0, 0, 255, 255};

// A frame with a hole: the outer rectangle and an inner one, the inner traced the same
// way round or the other way.
std::shared_ptr<UIBezierPath> frameWithHole(bool innerReversed) {
    auto path = UIBezierPath::bezierPathWithRect(CGRect{{0, 0}, {20, 20}});
    auto inner = UIBezierPath::bezierPathWithRect(CGRect{{5, 5}, {10, 10}});
    // The inner rectangle becomes the second outline, index 1, after the outer one at index 0. Its
    // direction matters to the nonzero rule alone.
    path->appendPath(innerReversed ? *inner->bezierPathByReversingPath() : *inner);
    return path;
}

// Nonzero adds up the directions of the outlines around a point, even-odd counts them. At (10, 10)
// two outlines traced the same way give 1 + 1 = 2: filled by nonzero, a hole by even-odd. Reversed
// they give 1 − 1 = 0, a hole without changing the rule. At (2, 2) there is just the outer one,
// filled either way.
TEST(UIBezierPathTest, RectanglesFillByTheirRule) {
    auto same = frameWithHole(false), reversed = frameWithHole(true);
    EXPECT_TRUE(same->containsPoint({2, 2}));
    EXPECT_TRUE(same->containsPoint({10, 10}));
    same->setUsesEvenOddFillRule(true);
    EXPECT_TRUE(same->containsPoint({2, 2}));
    EXPECT_FALSE(same->containsPoint({10, 10}));
    EXPECT_TRUE(reversed->containsPoint({2, 2}));
    EXPECT_FALSE(reversed->containsPoint({10, 10}));
    EXPECT_FALSE(reversed->containsPoint({25, 10}));
    // Reversing keeps each outline's start and runs through the others backwards.
    const auto& outline = reversed->outlines()[1];
    // The inner rectangle runs (5, 5), (15, 5), (15, 15), (5, 15) forwards. The closing point is
    // not stored again, so there are four points, not five.
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[0], (CGPoint{5, 5}));
    EXPECT_EQ(outline[1], (CGPoint{5, 15}));
    EXPECT_EQ(outline[3], (CGPoint{15, 5}));
}

TEST(UIBezierPathTest, LinesStartOutlinesAndCloseEndsThem) {
    auto path = UIBezierPath::bezierPath();
    // There is no move before it, so this first line opens an outline at its own point instead of
    // being dropped.
    path->addLineToPoint({0, 0});
    path->addLineToPoint({10, 0});
    path->addLineToPoint({10, 10});
    path->closePath();
    // The outline before is closed, so this point opens a second one rather than becoming a fourth
    // corner of the triangle.
    path->addLineToPoint({20, 20});
    ASSERT_EQ(path->outlines().size(), 2u);
    EXPECT_EQ(path->outlines()[0].size(), 3u);
    // The triangle (0, 0), (10, 0), (10, 10) covers the points whose y is less than their x: (8,
    // 2) is inside, (2, 8) is not.
    EXPECT_TRUE(path->containsPoint({8, 2}));
    EXPECT_FALSE(path->containsPoint({2, 8}));
}

class LayerMaskTest : public testsupport::AppFixture {};

TEST_F(LayerMaskTest, AShapeMaskKeepsOnlyWhatItsPathCoversByItsRule) {
    auto view = UIView::initWithFrame(CGRect{{0, 0}, {20, 20}});
    view->setBackgroundColor(UIColor::rgb(255, 0, 0));
    auto mask = CAShapeLayer::layer();
    mask->path = frameWithHole(false);
    mask->fillRule = kCAFillRuleEvenOdd;
    // The layer shares the mask object, so the changes made to it further down show in the next
    // picture without setting it again.
    view->layer().mask = mask;
    // Drawn at 1, a point of the view is one pixel of the picture, so the pixel positions below
    // are also view positions.
    auto picture = Renderer::view(*view, 1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(pixelAt(*picture, 2, 2), kMaskRed);
    EXPECT_EQ(pixelAt(*picture, 10, 10), kMaskClear);
    // The mask's own hit test has to agree with what the renderer drew at the same two points.
    EXPECT_TRUE(mask->coversPoint({2, 2}));
    EXPECT_FALSE(mask->coversPoint({10, 10}));
    // By the nonzero rule the inner rectangle traced the same way is filled too.
    mask->fillRule = kCAFillRuleNonZero;
    picture = Renderer::view(*view, 1);
    EXPECT_EQ(pixelAt(*picture, 10, 10), kMaskRed);
    // The mask's frame moves its path.
    mask->path = UIBezierPath::bezierPathWithRect(CGRect{{0, 0}, {5, 5}});
    mask->frame = CGRect{{10, 10}, {5, 5}};
    picture = Renderer::view(*view, 1);
    // The path covers 0 to 5 in the mask's own space. Moved by the frame's origin it covers 10 to
    // 15 in the view, so (12, 12) shows and (2, 2), covered before, is gone.
    EXPECT_EQ(pixelAt(*picture, 12, 12), kMaskRed);
    EXPECT_EQ(pixelAt(*picture, 2, 2), kMaskClear);
    // Without a path nothing shows.
    mask->path = nullptr;
    picture = Renderer::view(*view, 1);
    // A mask that covers nothing is not the same as no mask: it hides the whole view, even where
    // it let the red through a moment ago.
    EXPECT_EQ(pixelAt(*picture, 12, 12), kMaskClear);
}

TEST_F(LayerMaskTest, AMaskAppliesToTheSubviewsAndTheViewsAlpha) {
    auto view = UIView::initWithFrame(CGRect{{0, 0}, {20, 20}});
    // The view has no colour of its own, so each visible pixel comes from the child and shows that
    // alpha and mask reach the subviews.
    view->setAlpha(0.5);
    auto child = UIView::initWithFrame(CGRect{{0, 0}, {20, 20}});
    child->setBackgroundColor(UIColor::rgb(0, 0, 255));
    view->addSubview(child);
    auto mask = CAShapeLayer::layer();
    // The reversed inner rectangle leaves a hole by either fill rule, so this test does not depend
    // on which one the mask starts with.
    mask->path = frameWithHole(true);
    view->layer().mask = mask;
    auto picture = Renderer::view(*view, 1);
    const Pixel edge = pixelAt(*picture, 2, 2);
    // Half alpha is 0.5 × 255 = 127.5, hence the tolerance of 1. Blue stays at the full 255,
    // because the picture's colours are not multiplied by their alpha.
    EXPECT_EQ(edge[2], 255);
    EXPECT_NEAR(edge[3], 128, 1);
    EXPECT_EQ(pixelAt(*picture, 10, 10), kMaskClear);
}

// A layer that shows a picture, as the camera's preview does.
struct PictureLayer : CALayer {
    std::shared_ptr<UIImage> picture;
    // The renderer gets the picture and the way to fit it from these two overrides; null means
    // there is nothing to draw.
    std::shared_ptr<UIImage> contentsImageInternal() const override { return picture; }
    UIViewContentMode contentsGravityInternal() const override { return UIViewContentMode::ScaleAspectFill; }
};

TEST_F(LayerMaskTest, SublayersDrawTheirPictureInTheirFrameOverTheViewAndUnderItsSubviews) {
    auto view = UIView::initWithFrame(CGRect{{0, 0}, {20, 20}});
    view->setBackgroundColor(UIColor::rgb(255, 0, 0));
    auto layer = std::make_shared<PictureLayer>();
    // 2 × 1 blue, filled into 10 × 10: its middle shows, cut at the frame.
    layer->picture = UIImage::imageWithBitmap(2, 1, {0, 0, 255, 255, 0, 0, 255, 255});
    // To fill 10 × 10 the picture is scaled by max(10 / 2, 10 / 1) = 10 to 20 × 10. Centred, it
    // reaches from x −5 to 15, and the frame keeps 0 to 10.
    layer->frame = CGRect{{0, 0}, {10, 10}};
    view->layer().addSublayer(layer);
    // The child overlaps the layer's corner, so pixel (1, 1) tells which of the two is drawn last:
    // it must be green, not blue.
    auto child = UIView::initWithFrame(CGRect{{0, 0}, {3, 3}});
    child->setBackgroundColor(UIColor::rgb(0, 255, 0));
    view->addSubview(child);
    auto picture = Renderer::view(*view, 1);
    EXPECT_EQ(pixelAt(*picture, 5, 5), kMaskBlue);
    EXPECT_EQ(pixelAt(*picture, 15, 5), kMaskRed);
    EXPECT_EQ(pixelAt(*picture, 5, 15), kMaskRed);
    EXPECT_EQ(pixelAt(*picture, 1, 1), (Pixel{0, 255, 0, 255}));
    // A layer without picture draws nothing.
    layer->picture = nullptr;
    picture = Renderer::view(*view, 1);
    EXPECT_EQ(pixelAt(*picture, 5, 5), kMaskRed);
}

TEST_F(LayerMaskTest, SublayersGoInAtTheirPlaceOnce) {
    CALayer owner;
    auto a = std::make_shared<CALayer>(), b = std::make_shared<CALayer>(), c = std::make_shared<CALayer>();
    owner.addSublayer(a);
    owner.addSublayer(b);
    owner.insertSublayer(c, 0);
    EXPECT_EQ(owner.sublayers, (std::vector<std::shared_ptr<CALayer>>{c, a, b}));
    // b is in the list already, so it is moved and not added twice: c, a, b without b is c, a, and
    // b at 0 gives b, c, a.
    owner.insertSublayer(b, 0);
    EXPECT_EQ(owner.sublayers, (std::vector<std::shared_ptr<CALayer>>{b, c, a}));
    // An index past the end means the end. c is taken out first, leaving b, a, and then goes in
    // last.
    owner.insertSublayer(c, 99);
    EXPECT_EQ(owner.sublayers, (std::vector<std::shared_ptr<CALayer>>{b, a, c}));
    // Null is ignored, so the list never has to be checked for empty entries because of it.
    owner.addSublayer(nullptr);
    EXPECT_EQ(owner.sublayers.size(), 3u);
}

// ---- Images ----

TEST(UIImageOrientationShareTest, AnotherOrientationSharesThePixels) {
    auto image = testsupport::paintedBitmap(4, 2, [](int x, int y) { return Pixel{x * 60, y * 100, 0, 255}; });
    auto turned = UIImage::imageWithCGImage(image, 2, UIImageOrientation::Left);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->bitmap(), image->bitmap());
    EXPECT_EQ(turned->imageOrientation(), UIImageOrientation::Left);
    EXPECT_EQ(turned->scale(), 2);
    // 4 × 2 pixels at scale 2 are 2 × 1 points, and Left lies on its side, which swaps them to 1 ×
    // 2.
    EXPECT_EQ(turned->size(), (CGSize{1, 2}));
    EXPECT_EQ(image->imageOrientation(), UIImageOrientation::Up);
    EXPECT_FALSE(UIImage::imageWithCGImage(nullptr, 1, UIImageOrientation::Up));
    // A placeholder can be turned as well: it keeps its name and stays a placeholder, while 3 × 2
    // turned Right becomes 2 × 3.
    auto placeholder = UIImage::imageWithCGImage(UIImage::placeholder("box", CGSize{3, 2}, 1), 1, UIImageOrientation::Right);
    EXPECT_TRUE(placeholder->isPlaceholder());
    EXPECT_EQ(placeholder->name(), "box");
    EXPECT_EQ(placeholder->size(), (CGSize{2, 3}));
}

TEST(UIImageCropTest, ACutKeepsThePixelsScaleAndOrientation) {
    auto image = UIImage::imageWithCGImage(
        testsupport::paintedBitmap(6, 4, [](int x, int y) { return Pixel{x * 40, y * 60, 9, 255}; }), 2,
        UIImageOrientation::Right);
    // The rectangle counts in pixels of the bitmap as stored, before scale and orientation.
    // Columns 2 to 4 and rows 1 to 2 are cut, whatever way round the image is shown.
    auto cut = image->imageByCroppingToPixelRect(CGRect{{2, 1}, {3, 2}});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixelWidth(), 3);
    EXPECT_EQ(cut->pixelHeight(), 2);
    EXPECT_EQ(cut->scale(), 2);
    EXPECT_EQ(cut->imageOrientation(), UIImageOrientation::Right);
    // Each pixel's colour holds its place, x × 40 and y × 60. The cut's first pixel was (2, 1), so
    // 80 and 60; its last was (4, 2), so 160 and 120.
    EXPECT_EQ(pixelAt(*cut, 0, 0), (Pixel{80, 60, 9, 255}));
    EXPECT_EQ(pixelAt(*cut, 2, 1), (Pixel{160, 120, 9, 255}));
}

struct ImageCutCase {
    // Becomes part of the test's name, so it has to be unique among the cases and made of letters,
    // digits or underscores.
    const char* name;
    CGRect rect;
    int x, y, w, h; // the pixels cut; w 0 = none
};

class UIImageCropEdgeTest : public ::testing::TestWithParam<ImageCutCase> {};

TEST_P(UIImageCropEdgeTest, TheCutIsRoundedOutwardsAndKeptInsideTheBitmap) {
    const auto& c = GetParam();
    auto image = testsupport::paintedBitmap(6, 4, [](int x, int y) { return Pixel{x * 40, y * 60, 9, 255}; });
    auto cut = image->imageByCroppingToPixelRect(c.rect);
    // No pixels means a null image rather than one of size 0; the return keeps the checks below
    // from reading through it.
    if (c.w == 0) {
        EXPECT_FALSE(cut);
        return;
    }
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixelWidth(), c.w);
    EXPECT_EQ(cut->pixelHeight(), c.h);
    // No two pixels of the 6 × 4 bitmap have the same colour, so the first one proves where the
    // cut began.
    EXPECT_EQ(pixelAt(*cut, 0, 0), (Pixel{c.x * 40, c.y * 60, 9, 255}));
}

// Fractions: x from 1.5 to 3.5 becomes 1 to 4, y from 0.25 to 1.75 becomes 0 to 2. PartlyOutside:
// x 4 to 14 ends at 6, y −3 to 2 starts at 0. A negative size runs back from its origin, so 3 and
// −2 give 1 to 3. Outside starts exactly at the width of 6, where no pixel is left. Infinite is
// refused, not trimmed to the bitmap.
INSTANTIATE_TEST_SUITE_P(
    Rects, UIImageCropEdgeTest,
    ::testing::Values(ImageCutCase{"Whole", {{0, 0}, {6, 4}}, 0, 0, 6, 4},
                      ImageCutCase{"FractionsRoundOutwards", {{1.5, 0.25}, {2, 1.5}}, 1, 0, 3, 2},
                      ImageCutCase{"PartlyOutside", {{4, -3}, {10, 5}}, 4, 0, 2, 2},
                      ImageCutCase{"NegativeSize", {{3, 3}, {-2, -2}}, 1, 1, 2, 2},
                      ImageCutCase{"Outside", {{6, 0}, {2, 2}}, 0, 0, 0, 0},
                      ImageCutCase{"Empty", {{1, 1}, {0, 2}}, 0, 0, 0, 0},
                      ImageCutCase{"NotANumber", {{NAN, 0}, {2, 2}}, 0, 0, 0, 0},
                      ImageCutCase{"Infinite", {{0, 0}, {INFINITY, 2}}, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ImageCutCase>& info) { return std::string(info.param.name); });

} // namespace
