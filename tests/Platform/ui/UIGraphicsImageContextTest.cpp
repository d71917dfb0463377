/*
 * Checks an off-screen drawing canvas by drawing on it and reading single pixels back. A context
 * is made from a size in points and a scale, takes fills, images, clips and strokes, and then
 * gives its pixels as an image. Sizes and rectangles that cannot be drawn must leave the canvas
 * empty or untouched.
 */
#include "support/Pixels.h"

#include "Platform/ui/UIGraphicsImageContext.h"
#include "Platform/ui/UIImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace platform::ui;

using testsupport::Pixel;
using testsupport::pixelAt;

TEST(UIGraphicsImageContextTest, CanvasSizeFollowsPointsAndScale) {
    // 3 × 2 points at scale 2 make 6 × 4 pixels, so (5, 3) below is the last pixel.
    UIGraphicsImageContext context(CGSize{3, 2}, 2);
    EXPECT_EQ(context.pixelWidth(), 6);
    EXPECT_EQ(context.pixelHeight(), 4);
    const auto image = context.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{3, 2}));
    EXPECT_EQ(pixelAt(*image, 5, 3), (Pixel{0, 0, 0, 0})); // transparent until drawn on

    // No width, a negative height, a size too small to give a pixel and one too large to hold:
    // each makes an empty context whose image is null.
    for (CGSize empty : {CGSize{0, 5}, CGSize{5, -1}, CGSize{0.2, 0.2}, CGSize{1e9, 1}}) {
        UIGraphicsImageContext none(empty, 1);
        EXPECT_TRUE(none.isEmpty());
        none.fillRect(CGRect{{0, 0}, {5, 5}}, UIColor::redColor()); // draws nothing, no fault
        EXPECT_EQ(none.image(), nullptr);
    }
}

TEST(UIGraphicsImageContextTest, FillsBlendSourceOver) {
    UIGraphicsImageContext context(CGSize{4, 1}, 1);
    context.fillRect(CGRect{{0, 0}, {4, 1}}, UIColor::rgb(0, 0, 255));
    // Covers pixels 1 and 2 only. Half of 255 red over half of 255 blue is 127.5 each, rounded to
    // 128, and the opaque ground keeps alpha at 255.
    context.fillRect(CGRect{{1, 0}, {2, 1}}, UIColor::rgb(255, 0, 0, 0.5));
    const auto image = context.image();
    EXPECT_EQ(pixelAt(*image, 0, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*image, 1, 0), (Pixel{128, 0, 128, 255}));
    EXPECT_EQ(pixelAt(*image, 2, 0), (Pixel{128, 0, 128, 255}));
    EXPECT_EQ(pixelAt(*image, 3, 0), (Pixel{0, 0, 255, 255}));
}

TEST(UIGraphicsImageContextTest, ImagesDrawStretchedAndTransformed) {
    // 2 × 2: red, green / blue, white.
    auto source = UIImage::imageWithBitmap(
        2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    UIGraphicsImageContext same(CGSize{2, 2}, 1);
    same.drawImage(*source, CGRect{{0, 0}, {2, 2}});
    EXPECT_EQ(same.image()->rgba(), source->rgba());

    // Pixel 1 has its centre at 1.5, which is 0.75 in the source, a quarter of the way from the
    // red centre to the green: 255 × 0.75 gives 191 and 255 × 0.25 gives 64. Corner pixels lie
    // outside the source centres and keep the edge colour.
    UIGraphicsImageContext larger(CGSize{4, 4}, 1);
    larger.drawImage(*source, CGRect{{0, 0}, {4, 4}});
    const auto big = larger.image();
    EXPECT_EQ(pixelAt(*big, 0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*big, 3, 3), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*big, 1, 0), (Pixel{191, 64, 0, 255})); // between red and green

    // Mirrored left to right by the transform.
    UIGraphicsImageContext mirrored(CGSize{2, 2}, 1);
    // x becomes 2 - x, so the left pixel shows what was on the right, the green one.
    mirrored.drawImage(*source, CGRect{{0, 0}, {2, 2}}, CGAffineTransform{-1, 0, 0, 1, 2, 0});
    EXPECT_EQ(pixelAt(*mirrored.image(), 0, 0), (Pixel{0, 255, 0, 255}));
    // Rectangles that are not numbers draw nothing.
    UIGraphicsImageContext odd(CGSize{2, 2}, 1);
    // NaN fails every ordering comparison, so a test such as width <= 0 does not catch it. It is
    // tried as an origin, a width and a height.
    const double nan = std::nan("");
    odd.drawImage(*source, CGRect{{nan, 0}, {2, 2}});
    odd.fillRect(CGRect{{0, 0}, {nan, 2}}, UIColor::redColor());
    odd.strokeEllipse(CGRect{{0, 0}, {2, nan}}, UIColor::redColor(), 1);
    EXPECT_EQ(pixelAt(*odd.image(), 0, 0)[3], 0);
    // A transform that flattens everything draws nothing.
    UIGraphicsImageContext flat(CGSize{2, 2}, 1);
    // With a determinant of zero there is no inverse to lead from a canvas pixel back to the
    // source.
    flat.drawImage(*source, CGRect{{0, 0}, {2, 2}}, CGAffineTransform{0, 0, 0, 0, 0, 0});
    EXPECT_EQ(pixelAt(*flat.image(), 0, 0)[3], 0);
}

TEST(UIGraphicsImageContextTest, EllipseClipsAndOutlines) {
    UIGraphicsImageContext context(CGSize{10, 10}, 1);
    // The circle has radius 5 around (5, 5); the centre of a corner pixel is about 6.4 away and
    // stays clear.
    context.clipToEllipse(CGRect{{0, 0}, {10, 10}});
    context.fillRect(CGRect{{0, 0}, {10, 10}}, UIColor::blackColor());
    auto image = context.image();
    EXPECT_EQ(pixelAt(*image, 5, 5)[3], 255);
    EXPECT_EQ(pixelAt(*image, 0, 0)[3], 0);
    EXPECT_EQ(pixelAt(*image, 9, 9)[3], 0);

    UIGraphicsImageContext ring(CGSize{10, 10}, 1);
    // A line of width 1 on radius 4 runs from 3.5 to 4.5; the centre of pixel (4, 1) is about 3.54
    // from the middle.
    ring.strokeEllipse(CGRect{{1, 1}, {8, 8}}, UIColor::redColor(), 1);
    image = ring.image();
    EXPECT_EQ(pixelAt(*image, 5, 5)[3], 0);              // the inside stays clear
    EXPECT_EQ(pixelAt(*image, 4, 1), (Pixel{255, 0, 0, 255})); // on the outline
}
