// The crop page's geometry without views: fitting, hit areas, handle limits, moving the
// rectangle, quarter turns, the way from a shown rectangle to the stored bitmap (checked
// against the platform's own drawing of each orientation) and the size of the result.
#include "Media/ImagePicker/MISImagePickerCropGeometry.h"

#include "support/Pixels.h"

#include "Platform/ui/UIGraphicsImageContext.h"

#include <gtest/gtest.h>

using namespace MISImagePickerCropGeometry;
using platform::ui::UIGraphicsImageContext;
using platform::ui::UIImage;
using testsupport::Pixel;

namespace {

// The origin and the size are compared number by number, each within 1e-9, because the fitted
// frames come out of divisions and multiplications in floating point and need not be equal to the
// last bit.
bool nearRect(const CGRect& a, const CGRect& b) {
    return std::abs(a.minX() - b.minX()) < 1e-9 && std::abs(a.minY() - b.minY()) < 1e-9 &&
           std::abs(a.width() - b.width()) < 1e-9 && std::abs(a.height() - b.height()) < 1e-9;
}

// One bad side is enough for the result to be empty: a zero in either place, a negative, an
// infinite or a NaN side. Callers therefore have to test the result before they read a frame from
// it, as the next test does.
TEST(MISImagePickerCropGeometryTest, APhotoWithoutSizeCannotBeFitted) {
    EXPECT_FALSE(imageViewFrame({325, 537}, {0, 300}));
    EXPECT_FALSE(imageViewFrame({325, 537}, {400, 0}));
    EXPECT_FALSE(imageViewFrame({325, 537}, {-4, 3}));
    EXPECT_FALSE(imageViewFrame({325, 537}, {INFINITY, 3}));
    EXPECT_FALSE(imageViewFrame({325, 537}, {NAN, 3}));
}

// The square is scaled to the full width of 325 and centred in the height, so its top lies at (537
// - 325) / 2 = 106. The start rectangle is half as wide, 162.5, and centred, so its left edge is
// at (325 - 162.5) / 2 = 81.25; its height is the whole 325 of the shown photo.
TEST(MISImagePickerCropGeometryTest, ASquarePhotoStartsAsHighAsItIsShown) {
    const auto frame = imageViewFrame({325, 537}, {1000, 1000});
    ASSERT_TRUE(frame);
    EXPECT_TRUE(nearRect(*frame, CGRect{{0, 106}, {325, 325}}));
    EXPECT_TRUE(nearRect(startCropRect(*frame, {1000, 1000}), CGRect{{81.25, 106}, {162.5, 325}}));
}

TEST(MISImagePickerCropGeometryTest, HitAreasLieAroundTheEdgesAndCorners) {
    // The rectangle runs from 10 to 110 across and from 20 to 100 down. Each corner area is 40 ×
    // 40 with the corner at its centre, so the top left one starts at (-10, 0). An edge area is 40
    // thick and centred on its edge, but begins 20 after one corner and ends 20 before the next:
    // the left one is 80 - 40 = 40 long, the top one 100 - 40 = 60.
    const CGRect r{{10, 20}, {100, 80}};
    const struct {
        Handle handle;
        CGRect frame;
    } cases[] = {{Left, {{-10, 40}, {40, 40}}},      {Right, {{90, 40}, {40, 40}}},     {Top, {{30, 0}, {60, 40}}},
                 {Bottom, {{30, 80}, {60, 40}}},     {TopLeft, {{-10, 0}, {40, 40}}},   {TopRight, {{90, 0}, {40, 40}}},
                 {BottomLeft, {{-10, 80}, {40, 40}}}, {BottomRight, {{90, 80}, {40, 40}}}};
    for (const auto& c : cases) {
        const auto frame = touchAreaFrame(c.handle, r);
        ASSERT_TRUE(frame) << c.handle;
        EXPECT_TRUE(nearRect(*frame, c.frame)) << c.handle;
    }
    // The rectangle itself is a value of the same enum but has no hit area here, and neither has a
    // number outside the enum; both give an empty result instead of some default frame.
    EXPECT_FALSE(touchAreaFrame(CropRect, r));
    EXPECT_FALSE(touchAreaFrame(static_cast<Handle>(999), r));
}

TEST(MISImagePickerCropGeometryTest, EdgeAreasAlongShortSidesShrinkToNothingWhileCornersStay) {
    // With sides of 30 and 15 the edge lengths would be 30 - 40 = -10 and 15 - 40 = -25. They are
    // held at 0, so no area gets a negative size, while the origins keep their offset of 20 from
    // the corner.
    const CGRect r{{10, 20}, {30, 15}};
    EXPECT_TRUE(nearRect(*touchAreaFrame(Left, r), CGRect{{-10, 40}, {40, 0}}));
    EXPECT_TRUE(nearRect(*touchAreaFrame(Right, r), CGRect{{20, 40}, {40, 0}}));
    EXPECT_TRUE(nearRect(*touchAreaFrame(Top, r), CGRect{{30, 0}, {0, 40}}));
    EXPECT_TRUE(nearRect(*touchAreaFrame(Bottom, r), CGRect{{30, 15}, {0, 40}}));
    EXPECT_TRUE(nearRect(*touchAreaFrame(BottomRight, r), CGRect{{20, 15}, {40, 40}}));
}

// One drag: the handle that is pulled, how far the finger moves, and the rectangle expected
// afterwards. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct HandleCase {
    const char* name;
    Handle handle;
    CGPoint delta;
    CGRect after;
};

class MISImagePickerCropHandleTest : public ::testing::TestWithParam<HandleCase> {};

// The photo is shown at (0, 0, 200, 100); the rectangle starts at (50, 20, 100, 60).
TEST_P(MISImagePickerCropHandleTest, AHandleMovesItsDotWithinItsLimitsAndTheNeighboursFollow) {
    const auto& c = GetParam();
    const CGRect photo{{0, 0}, {200, 100}};
    // The drag works on the four corner points, not on a rectangle. Pulling one corner must also
    // shift the two neighbours that share its x or its y; if one stayed behind, turning the points
    // into a rectangle and back would no longer give the same points.
    const auto after = dragHandle(c.handle, pointsOfRect(CGRect{{50, 20}, {100, 60}}), c.delta, photo);
    EXPECT_TRUE(nearRect(rectOfPoints(after), c.after));
    // The dots stay the corners of one rectangle.
    EXPECT_EQ(after, pointsOfRect(rectOfPoints(after)));
}

// The limits follow from the start rectangle, 50 to 150 across and 20 to 80 down, and a minimum
// side of 15. The top left corner can go no further than (150 - 15, 80 - 15) = (135, 65) one way
// and the photo's corner (0, 0) the other way. For the bottom left corner the lowest y is 20 + 15
// = 35, which leaves the 15 × 15 rectangle at (135, 20).
INSTANTIATE_TEST_SUITE_P(
    Handles, MISImagePickerCropHandleTest,
    ::testing::Values(HandleCase{"TopLeftToTheFarCorner", TopLeft, {500, 500}, {{135, 65}, {15, 15}}},
                      HandleCase{"TopLeftOutOfThePhoto", TopLeft, {-500, -500}, {{0, 0}, {150, 80}}},
                      HandleCase{"LeftMovesXOnly", Left, {-20, 30}, {{30, 20}, {120, 60}}},
                      HandleCase{"TopMovesYOnly", Top, {30, -5}, {{50, 15}, {100, 65}}},
                      HandleCase{"BottomLeftToTheFarCorner", BottomLeft, {500, -500}, {{135, 20}, {15, 15}}},
                      HandleCase{"TopRightOutOfThePhoto", TopRight, {500, -500}, {{50, 0}, {150, 80}}},
                      HandleCase{"BottomRightToTheFarCorner", BottomRight, {-500, -500}, {{50, 20}, {15, 15}}},
                      HandleCase{"RightMovesXOnly", Right, {10, 40}, {{50, 20}, {110, 60}}},
                      HandleCase{"BottomOutOfThePhoto", Bottom, {0, 100}, {{50, 20}, {100, 80}}},
                      HandleCase{"TheRectangleItselfIsNoHandle", CropRect, {10, 10}, {{50, 20}, {100, 60}}}),
    [](const ::testing::TestParamInfo<HandleCase>& info) { return std::string(info.param.name); });

TEST(MISImagePickerCropGeometryTest, WhenAHandlesLimitsCrossTheUpperOneWins) {
    // A rectangle narrower than the minimum against the photo's left edge.
    const auto after = dragHandle(TopLeft, pointsOfRect(CGRect{{0, 0}, {10, 40}}), {5, 0}, CGRect{{0, 0}, {100, 100}});
    // The photo's edge asks for x of at least 0, the minimum width for at most 10 - 15 = -5. No
    // value meets both, and the wanted 0 + 5 ends at -5. std::clamp has no defined result when its
    // lower bound is above its upper one, so the order of the two limits matters here.
    EXPECT_EQ(after.p1.x, -5);
}

TEST(MISImagePickerCropGeometryTest, TheRectangleMovesWholeAndStaysInsideThePhoto) {
    // The photo ends at (210, 110), so a rectangle of 100 × 60 can have its origin between (10,
    // 10) and (210 - 100, 110 - 60) = (110, 50). Only the origin is limited; the size stays the
    // same in all three moves.
    const CGRect photo{{10, 10}, {200, 100}};
    const CGRect r{{50, 20}, {100, 60}};
    EXPECT_TRUE(nearRect(moveCropRect(r, {5, -3}, photo), CGRect{{55, 17}, {100, 60}}));
    EXPECT_TRUE(nearRect(moveCropRect(r, {500, 500}, photo), CGRect{{110, 50}, {100, 60}}));
    EXPECT_TRUE(nearRect(moveCropRect(r, {-500, -500}, photo), CGRect{{10, 10}, {100, 60}}));
}

TEST(MISImagePickerCropGeometryTest, QuarterTurnsCycleAndMirroredOrientationsStay) {
    using O = UIImageOrientation;
    EXPECT_EQ(rotatedClockwise(O::Up), O::Right);
    EXPECT_EQ(rotatedClockwise(O::Right), O::Down);
    EXPECT_EQ(rotatedClockwise(O::Down), O::Left);
    EXPECT_EQ(rotatedClockwise(O::Left), O::Up);
    EXPECT_EQ(rotatedCounterClockwise(O::Up), O::Left);
    EXPECT_EQ(rotatedCounterClockwise(O::Left), O::Down);
    EXPECT_EQ(rotatedCounterClockwise(O::Down), O::Right);
    EXPECT_EQ(rotatedCounterClockwise(O::Right), O::Up);
    // The mirrored orientations are returned unchanged in both directions, so a turn has no effect
    // on such a photo.
    for (O o : {O::UpMirrored, O::DownMirrored, O::LeftMirrored, O::RightMirrored}) {
        EXPECT_EQ(rotatedClockwise(o), o);
        EXPECT_EQ(rotatedCounterClockwise(o), o);
    }
}

// The upright picture of an image, pixel for pixel, as the platform draws it.
std::shared_ptr<UIImage> cropUpright(const UIImage& image) {
    // At scale 1 a point is a pixel, and the image's size is already the turned one: a bitmap of 6
    // × 4 shown sideways gets a context of 4 × 6. Drawing then applies the orientation, which
    // gives a reference that does not depend on the geometry under test.
    UIGraphicsImageContext context(image.size(), 1);
    context.drawImage(image, CGRect{{0, 0}, image.size()});
    return context.image();
}

class MISImagePickerCropOrientationTest : public ::testing::TestWithParam<UIImageOrientation> {};

// Two ways must lead to the same pixels: cutting the stored bitmap and then turning the piece
// upright, or turning the whole photo upright and reading the framed part from it.
TEST_P(MISImagePickerCropOrientationTest, TheBitmapRectangleHoldsExactlyWhatWasFramed) {
    const UIImageOrientation o = GetParam();
    // Stored 6 × 4, every pixel different.
    auto stored = testsupport::paintedBitmap(6, 4, [](int x, int y) { return Pixel{x * 40, y * 60, 7, 255}; });
    auto photo = UIImage::imageWithCGImage(stored, 1, o);
    const auto upright = cropUpright(*photo);
    ASSERT_TRUE(upright);
    const CGSize shown = photo->size();
    for (const CGRect framed : {CGRect{{1, 1}, {2, 1}}, CGRect{{0, 2}, {3, 2}}, CGRect{{1, 0}, {1, 3}}}) {
        // The shown size is 6 × 4 or 4 × 6, depending on the orientation. A frame added to the
        // list has to fit both, or it is passed over without a failure for some orientations.
        if (framed.maxX() > shown.width || framed.maxY() > shown.height) continue;
        // For example, with Right the photo is shown 4 × 6, and the frame (0, 2, 3, 2) covers
        // columns 0 to 2 and rows 2 to 3. Shown rows are stored columns and shown columns are
        // stored rows counted from the bottom, so the stored rectangle is (2, 1, 2, 3), with width
        // and height exchanged.
        const CGRect inBitmap = rectInBitmap(framed, shown, o);
        auto cut = stored->imageByCroppingToPixelRect(inBitmap);
        ASSERT_TRUE(cut);
        auto cutUpright = cropUpright(*UIImage::imageWithCGImage(cut, 1, o));
        // The sizes are asserted before the loop, so that a piece with its sides exchanged stops
        // here and no pixel is read outside it.
        ASSERT_EQ(cutUpright->pixelWidth(), int(framed.width()));
        ASSERT_EQ(cutUpright->pixelHeight(), int(framed.height()));
        for (int y = 0; y < int(framed.height()); ++y)
            for (int x = 0; x < int(framed.width()); ++x)
                EXPECT_EQ(testsupport::pixelAt(*cutUpright, x, y),
                          testsupport::pixelAt(*upright, int(framed.minX()) + x, int(framed.minY()) + y))
                    << "at " << x << "," << y;
    }
}

std::string orientationCaseName(const ::testing::TestParamInfo<UIImageOrientation>& info) {
    // The table is indexed by the enum's number, so its order has to be that of
    // UIImageOrientation.
    static const char* const names[] = {"Up",         "Down",         "Left",         "Right",
                                         "UpMirrored", "DownMirrored", "LeftMirrored", "RightMirrored"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Orientations, MISImagePickerCropOrientationTest,
                         ::testing::Values(UIImageOrientation::Up, UIImageOrientation::Down, UIImageOrientation::Left,
                                           UIImageOrientation::Right, UIImageOrientation::UpMirrored,
                                           UIImageOrientation::DownMirrored, UIImageOrientation::LeftMirrored,
                                           UIImageOrientation::RightMirrored),
                         orientationCaseName);

TEST(MISImagePickerCropGeometryTest, TheResultFitsTheScreensPixelsAndIsNeverEnlarged) {
    // One factor serves both sides, the smaller of the two ratios and at most 1, and the sides are
    // rounded. For 4000 × 3000 it is 750 / 4000 = 0.1875, and 562.5 becomes 563; for 500 × 3000
    // the height decides, and 500 × 1334 / 3000 = 222.3 becomes 222.
    const CGSize screen{750, 1334};
    EXPECT_EQ(fittedSize({4000, 3000}, screen), (CGSize{750, 563}));
    EXPECT_EQ(fittedSize({3000, 4000}, screen), (CGSize{750, 1000}));
    EXPECT_EQ(fittedSize({500, 3000}, screen), (CGSize{222, 1334}));
    EXPECT_EQ(fittedSize({50, 70}, screen), (CGSize{50, 70}));
    // The height would be 1 × 750 / 20000 = 0.0375 and round to 0, so a side is kept at 1 pixel or
    // more. Only a photo that has no size itself gives 0 × 0.
    EXPECT_EQ(fittedSize({20000, 1}, screen), (CGSize{750, 1}));
    EXPECT_EQ(fittedSize({0, 70}, screen), (CGSize{0, 0}));
}

} // namespace
