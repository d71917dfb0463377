/*
 * Checks the image scaling helpers on bitmaps that are red on the left and blue on the right, so a
 * sample pixel tells which part of the source ended up there. Sizes are in points, while the
 * bitmap's own scale decides the number of pixels. Where no scaling is needed the helpers hand
 * back the same image object, and input that cannot be scaled gives null; both are compared as
 * pointers.
 */
#include "support/Pixels.h"

#include "Core/MISScale.h"
#include "Platform/ui/UIImage.h"

#include <gtest/gtest.h>

#include <array>

using namespace platform::ui;
using namespace MISScale;

namespace {
using testsupport::Pixel;
using testsupport::pixelAt;
constexpr Pixel kScaleRed{255, 0, 0, 255}, kScaleBlue{0, 0, 255, 255};

// Left half red, right half blue.
std::shared_ptr<UIImage> halves(int w, int h, double scale = 1) {
    // Columns below w / 2 are red: for a width of 4, columns 0 and 1. A scale above 1 matters to
    // the fill test, where 8 points at scale 2 must give 16 pixels.
    return testsupport::paintedBitmap(w, h, [w](int x, int) { return x < w / 2 ? kScaleRed : kScaleBlue; }, scale);
}
} // namespace

// The proportions are not kept: 4 × 2 becomes 8 × 8. The two samples lie in opposite corners, so
// both the last row and the last column must be covered.
TEST(MISScaleTest, ScaleToFillStretchesToTheSize) {
    const auto out = mis_imageScaleToFillInSize(halves(4, 2), CGSize{8, 8});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), (CGSize{8, 8}));
    EXPECT_EQ(pixelAt(*out, 0, 7), kScaleRed);
    EXPECT_EQ(pixelAt(*out, 7, 0), kScaleBlue);
    // Drawn at the image's own scale.
    EXPECT_EQ(mis_imageScaleToFillInSize(halves(4, 2, 2), CGSize{8, 8})->pixelWidth(), 16);
}

TEST(MISScaleTest, AspectFitUsesTheSmallerRatioAndZoomsOnlyWhenAllowed) {
    struct Case {
        CGSize image, target;
        bool canZoom;
        CGSize expected;
    };
    // For 30 × 60 into 60 × 30 the ratios are 2 and 0.5; the smaller one gives 15 × 30. For 10 × 5
    // into 40 × 40 they are 4 and 8, so the image grows fourfold, or stays as it is when zooming
    // is off.
    const std::vector<Case> cases = {
        {{100, 50}, {50, 50}, true, {50, 25}},
        {{100, 50}, {50, 50}, false, {50, 25}},
        {{10, 5}, {40, 40}, true, {40, 20}},
        {{10, 5}, {40, 40}, false, {10, 5}},
        {{30, 60}, {60, 30}, true, {15, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.image.width) + " -> " + std::to_string(c.target.width));
        const auto image = halves(int(c.image.width), int(c.image.height));
        const auto out = mis_imageScaleAspectFitInSize(image, c.target, c.canZoom);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), c.expected);
        if (c.expected == c.image) {
            EXPECT_EQ(out, image); // scale 1: the image itself
        }
    }
    // Without the last argument zooming is allowed.
    EXPECT_EQ(mis_imageScaleAspectFitInSize(halves(10, 5), CGSize{40, 40})->size(), (CGSize{40, 20}));
}

// Uses the larger ratio, so the target is always covered: for 100 × 50 into 50 × 50 the ratios are
// 0.5 and 1, and the image keeps its size and loses 25 points on either side.
TEST(MISScaleTest, AspectFillCentresAndCutsTheOverflow) {
    const auto out = mis_imageScaleAspectFillInSize(halves(100, 50), CGSize{50, 50});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), (CGSize{50, 50}));
    // The image is drawn 100 × 50 from x = −25: its middle half shows, red left, blue right.
    EXPECT_EQ(pixelAt(*out, 5, 25), kScaleRed);
    EXPECT_EQ(pixelAt(*out, 44, 25), kScaleBlue);
    EXPECT_EQ(pixelAt(*out, 5, 0)[3], 255); // no uncovered rows
}

TEST(MISScaleTest, ScalingByAFactor) {
    const auto image = halves(6, 4);
    // A factor of 1 returns the object passed in, not a copy, so a caller that draws on the result
    // would change the source.
    EXPECT_EQ(mis_imageWithScale(image, 1), image);
    EXPECT_EQ(mis_imageWithScale(image, 2)->size(), (CGSize{12, 8}));
    EXPECT_EQ(mis_imageWithScale(image, 0.5)->size(), (CGSize{3, 2}));
    // A zero or negative factor, a null image and a size with a zero side each give null and no
    // empty image, so callers have to check the result.
    EXPECT_EQ(mis_imageWithScale(image, 0), nullptr);
    EXPECT_EQ(mis_imageWithScale(image, -1), nullptr);
    EXPECT_EQ(mis_imageWithScale(nullptr, 2), nullptr);
    EXPECT_EQ(mis_imageScaleToFillInSize(image, CGSize{0, 5}), nullptr);
    EXPECT_EQ(mis_imageScaleAspectFitInSize(UIImage::placeholder("p", CGSize{0, 0}), CGSize{5, 5}), nullptr);
}

// The larger of the two ratios decides in both directions. Shrinking therefore stops once one side
// meets the maximum, and the other may stay above it.
TEST(MISScaleTest, MinAndMaxSizesShrinkOrGrowOnlyWhenNeeded) {
    struct Case {
        CGSize image, minSize, maxSize, expected;
        bool same;
    };
    // In the first case the maximum ratios are 0.5 and 1, so the image stays 200 wide. In the
    // third the minimum ratios are 4 and 2, and 4 brings 10 × 20 to 40 × 80.
    const std::vector<Case> cases = {
        {{200, 100}, {50, 50}, {100, 100}, {200, 100}, true},  // the larger max ratio is 1: kept
        {{300, 300}, {50, 50}, {100, 100}, {100, 100}, false}, // shrinks by 1/3
        {{10, 20}, {40, 40}, {100, 100}, {40, 80}, false},     // grows by the larger min ratio, 4
        {{60, 60}, {40, 40}, {100, 100}, {60, 60}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.image.width));
        const auto image = halves(int(c.image.width), int(c.image.height));
        const auto out = mis_imageScaleFromMinSize(image, c.minSize, c.maxSize);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), c.expected);
        // An image that needs no change must come back as the same object, and a changed one as a
        // new one.
        EXPECT_EQ(out == image, c.same);
    }
}
