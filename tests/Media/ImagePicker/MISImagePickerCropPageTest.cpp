// The crop page over the own camera: how it fits the photo and places the rectangle,
// drags of the handles and of the rectangle, the quarter turns, going back, and what a
// confirm hands to the picker's caller; pictures of both pages.
#include "Media/ImagePicker/CameraPagesFixture.h"

#include "Shell/ScreenPictures.h"
#include "support/Pixels.h"

#include "Platform/ui/CAShapeLayer.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIPanGestureRecognizer.h"
#include "Platform/ui/UIScreen.h"

#include <cstring>

using namespace platform::ui;
using testsupport::Pixel;
using testsupport::pixelAt;

namespace {

constexpr int64_t kLeft = 1001, kRight = 1002, kTop = 1003, kBottom = 1004, kTopLeft = 1005, kBottomRight = 1008;

// A bitmap of w × h whose four quarters are red, green, blue and white (top left, top
// right, bottom left, bottom right), filled row by row so large ones are quick to make.
std::shared_ptr<UIImage> quarteredBitmap(int w, int h, double scale = 1,
                                         UIImageOrientation orientation = UIImageOrientation::Up) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int y = 0; y < h; ++y) {
        uint8_t* row = &px[size_t(y) * size_t(w) * 4];
        for (int x = 0; x < w; ++x) std::memcpy(row + size_t(x) * 4, colours[(y >= h / 2) * 2 + (x >= w / 2)], 4);
    }
    return UIImage::imageWithBitmap(w, h, std::move(px), scale, orientation);
}

// A bitmap whose pixel (x, y) reads red x and green y.
std::shared_ptr<UIImage> coordinateBitmap(int w, int h, double scale = 1) {
    return testsupport::paintedBitmap(w, h, [](int x, int y) { return Pixel{x % 256, y % 256, 0, 255}; }, scale);
}

const Pixel kRedPixel{255, 0, 0, 255}, kGreenPixel{0, 255, 0, 255}, kBluePixel{0, 0, 255, 255},
    kWhitePixel{255, 255, 255, 255};

class MISImagePickerCropPageTest : public testsupport::CameraPagesFixture {
protected:
    // The crop page over the camera, showing the photo.
    std::shared_ptr<CropPage> openCrop(const std::shared_ptr<UIImage>& photo) {
        camera = openCamera();
        if (!camera) return nullptr;
        camera->openCropViewWithImage(photo);
        driver.settle();
        return cropPage();
    }

    // A point of the content view in the window.
    CGPoint inWindow(const std::shared_ptr<CropPage>& page, CGPoint p) {
        return page->contentView()->convertPointToView(p, nullptr);
    }
    // A finger on a hit area's centre (or the rectangle's), moved by (dx, dy).
    void dragView(const std::shared_ptr<CropPage>& page, const std::shared_ptr<UIView>& v, double dx, double dy) {
        const CGRect f = v->frame();
        const CGPoint from = inWindow(page, {f.midX(), f.midY()});
        driver.drag(from, {from.x + dx, from.y + dy});
    }
    static bool near(const CGRect& a, const CGRect& b, double tolerance = 0.01) {
        return std::abs(a.minX() - b.minX()) < tolerance && std::abs(a.minY() - b.minY()) < tolerance &&
               std::abs(a.width() - b.width()) < tolerance && std::abs(a.height() - b.height()) < tolerance;
    }
    static bool nearPixel(const Pixel& a, const Pixel& b, int tolerance = 1) {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > tolerance) return false;
        return true;
    }
    // Confirms and waits for the callback.
    void confirm(const std::shared_ptr<CropPage>& page) {
        page->finishCrop();
        runUntil([&] { return !cropped.empty() || presented() == nullptr; });
        driver.settle();
    }

    std::shared_ptr<Camera> camera;
};

// ---- Fitting the photo ----

struct CropStartCase {
    const char* name;
    int w, h;
    CGRect imageView, crop; // in the 325 × 537 content view
};

class MISImagePickerCropStartTest : public MISImagePickerCropPageTest,
                                    public ::testing::WithParamInterface<CropStartCase> {};

TEST_P(MISImagePickerCropStartTest, ThePhotoIsFittedCentredAndTheRectangleStartsHalfWide) {
    const auto& c = GetParam();
    auto page = openCrop(quarteredBitmap(c.w, c.h));
    ASSERT_TRUE(page);
    EXPECT_TRUE(near(page->contentView()->frame(), CGRect{{25, 25}, {325, 537}}));
    EXPECT_TRUE(near(page->imageView()->frame(), c.imageView)) << Snapshot::lineFor(*page->imageView());
    EXPECT_TRUE(near(page->cropView()->frame(), c.crop));
    EXPECT_NEAR(page->imageScale, c.w / c.imageView.width(), 1e-9);
    // The dots sit on the corners, the hit areas around the edges.
    EXPECT_EQ(page->point1()->center(), (CGPoint{c.crop.minX(), c.crop.minY()}));
    EXPECT_EQ(page->point2()->center(), (CGPoint{c.crop.minX(), c.crop.maxY()}));
    EXPECT_EQ(page->point3()->center(), (CGPoint{c.crop.maxX(), c.crop.minY()}));
    EXPECT_EQ(page->point4()->center(), (CGPoint{c.crop.maxX(), c.crop.maxY()}));
    EXPECT_TRUE(near(page->touchArea(kLeft)->frame(),
                     CGRect{{c.crop.minX() - 20, c.crop.minY() + 20}, {40, c.crop.height() - 40}}));
    EXPECT_TRUE(near(page->touchArea(kBottomRight)->frame(), CGRect{{c.crop.maxX() - 20, c.crop.maxY() - 20}, {40, 40}}));
}

INSTANTIATE_TEST_SUITE_P(
    Photos, MISImagePickerCropStartTest,
    ::testing::Values(
        CropStartCase{"Landscape4000x3000", 4000, 3000, {{0, 146.625}, {325, 243.75}}, {{81.25, 146.625}, {162.5, 243.75}}},
        CropStartCase{"Portrait3000x4000", 3000, 4000, {{0, 51.8333}, {325, 433.3333}}, {{81.25, 106}, {162.5, 325}}},
        CropStartCase{"Small100x80NotEnlarged", 100, 80, {{112.5, 228.5}, {100, 80}}, {{137.5, 228.5}, {50, 80}}}),
    [](const ::testing::TestParamInfo<CropStartCase>& info) { return std::string(info.param.name); });

TEST_F(MISImagePickerCropPageTest, TheViewsLieInTheirOrderAndTheBarIsTurnedAcrossTheBottom) {
    auto page = openCrop(quarteredBitmap(400, 300));
    ASSERT_TRUE(page);
    EXPECT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden());
    std::vector<std::shared_ptr<UIView>> order{page->imageView(), page->cropView(), page->cropMaskView(),
                                               page->point1(),    page->point2(),   page->point3(),
                                               page->point4()};
    for (int64_t tag : {1001, 1002, 1004, 1003, 1005, 1006, 1007, 1008}) order.push_back(page->touchArea(tag));
    EXPECT_EQ(page->contentView()->subviews(), order);
    EXPECT_EQ(page->cropView()->tag(), 1000);
    for (int64_t tag = 1001; tag <= 1008; ++tag) EXPECT_EQ(page->touchArea(tag)->tag(), tag);
    EXPECT_FALSE(page->cropMaskView()->isUserInteractionEnabled());
    // The bar: 80 × 375 in its own coordinates, on screen 375 × 80 along the bottom.
    EXPECT_EQ(page->footerView()->bounds().size, (CGSize{80, 375}));
    EXPECT_TRUE(near(Snapshot::frameInWindow(*page->footerView()), CGRect{{0, 587}, {375, 80}}));
    const auto& items = page->footerView()->subviews();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_TRUE(near(items[0]->frame(), CGRect{{20, 40}, {40, 40}}));
    EXPECT_TRUE(near(items[1]->frame(), CGRect{{0, 80}, {80, 20}}));
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(items[1])->text(), "旋转");
    EXPECT_TRUE(near(items[2]->frame(), CGRect{{20, 275}, {40, 40}}));
    EXPECT_TRUE(near(items[3]->frame(), CGRect{{0, 315}, {80, 20}}));
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(items[3])->text(), "重拍");
    EXPECT_TRUE(near(items[4]->frame(), CGRect{{0, 147.5}, {80, 80}}));
    EXPECT_EQ(std::dynamic_pointer_cast<UIButton>(items[4])->imageForState(UIControlStateNormal)->name(),
              "MISImagePicker.bundle/MISImagePickerCropFinish");
}

// ---- The veil ----

TEST_F(MISImagePickerCropPageTest, TheVeilDarkensAroundTheRectangleAndLeavesItClear) {
    std::vector<uint8_t> white(size_t(400) * 300 * 4, 255);
    auto page = openCrop(UIImage::imageWithBitmap(400, 300, std::move(white)));
    ASSERT_TRUE(page);
    auto mask = std::dynamic_pointer_cast<CAShapeLayer>(page->cropMaskView()->layer().mask);
    ASSERT_TRUE(mask);
    auto picture = Renderer::view(*page->contentView(), 1);
    ASSERT_TRUE(picture);
    const CGRect crop = page->cropView()->frame(), shown = page->imageView()->frame();
    // Inside the rectangle the photo shows as it is; outside, under 65 % black.
    EXPECT_EQ(pixelAt(*picture, int(crop.midX()), int(crop.midY())), kWhitePixel);
    EXPECT_EQ(pixelAt(*picture, int(crop.minX() + 20), int(crop.maxY() - 20)), kWhitePixel);
    for (const CGPoint p : {CGPoint{shown.minX() + 5, shown.midY()}, CGPoint{shown.maxX() - 5, shown.minY() + 5}}) {
        const Pixel px = pixelAt(*picture, int(p.x), int(p.y));
        EXPECT_TRUE(nearPixel(px, Pixel{89, 89, 89, 255})) << px[0] << "," << px[1] << "," << px[2] << "," << px[3];
    }
    // The clear part follows the rectangle.
    dragView(page, page->cropView(), -40, 0);
    picture = Renderer::view(*page->contentView(), 1);
    const Pixel moved = pixelAt(*picture, int(crop.maxX() - 5), int(crop.midY()));
    EXPECT_TRUE(nearPixel(moved, Pixel{89, 89, 89, 255}));
    EXPECT_EQ(pixelAt(*picture, int(crop.minX() - 30), int(crop.midY())), kWhitePixel);
}

// ---- Dragging ----

TEST_F(MISImagePickerCropPageTest, TheTopLeftHandleStopsFifteenPointsShortOfTheFarCorner) {
    auto page = openCrop(quarteredBitmap(400, 300));
    ASSERT_TRUE(page);
    const CGRect start = page->cropView()->frame();
    dragView(page, page->touchArea(kTopLeft), 400, 400);
    const CGRect r = page->cropView()->frame();
    EXPECT_NEAR(r.minX(), start.maxX() - 15, 1e-9);
    EXPECT_NEAR(r.minY(), start.maxY() - 15, 1e-9);
    EXPECT_NEAR(r.maxX(), start.maxX(), 1e-9);
    EXPECT_NEAR(r.maxY(), start.maxY(), 1e-9);
    EXPECT_EQ(page->point1()->center(), (CGPoint{r.minX(), r.minY()}));
    EXPECT_EQ(page->point2()->center(), (CGPoint{r.minX(), r.maxY()}));
    EXPECT_EQ(page->point3()->center(), (CGPoint{r.maxX(), r.minY()}));
    // A rectangle of 15 points: the edge areas along it have no length, the corners still work.
    EXPECT_EQ(page->touchArea(kLeft)->frame().height(), 0);
    EXPECT_EQ(page->touchArea(kTop)->frame().width(), 0);
    // The other corners' areas now cover the middle of this one; its outer part is its own.
    const CGPoint outer = inWindow(page, {r.minX() - 15, r.minY() - 15});
    driver.drag(outer, {outer.x - 30, outer.y - 20});
    EXPECT_TRUE(near(page->cropView()->frame(), CGRect{{r.minX() - 30, r.minY() - 20}, {45, 35}}));
}

TEST_F(MISImagePickerCropPageTest, TheLeftHandleMovesOnlyTheLeftEdgeAndStopsAtThePhoto) {
    auto page = openCrop(quarteredBitmap(400, 300));
    ASSERT_TRUE(page);
    const CGRect start = page->cropView()->frame(), shown = page->imageView()->frame();
    dragView(page, page->touchArea(kLeft), -30, 50);
    EXPECT_TRUE(near(page->cropView()->frame(), CGRect{{start.minX() - 30, start.minY()}, {start.width() + 30, start.height()}}));
    dragView(page, page->touchArea(kLeft), -500, 0);
    EXPECT_TRUE(near(page->cropView()->frame(), CGRect{{shown.minX(), start.minY()}, {start.maxX() - shown.minX(), start.height()}}));
    dragView(page, page->touchArea(kBottom), 0, 500);
    EXPECT_NEAR(page->cropView()->frame().maxY(), shown.maxY(), 1e-9);
}

TEST_F(MISImagePickerCropPageTest, TheRectangleMovesWholeAndStopsAtThePhotosEdgeWithItsSizeKept) {
    auto page = openCrop(quarteredBitmap(300, 400));
    ASSERT_TRUE(page);
    const CGRect start = page->cropView()->frame(), shown = page->imageView()->frame();
    dragView(page, page->cropView(), 20, -10);
    EXPECT_TRUE(near(page->cropView()->frame(), start.offsetBy(20, -10)));
    dragView(page, page->cropView(), 1000, 1000);
    const CGRect r = page->cropView()->frame();
    EXPECT_EQ(r.size, start.size);
    EXPECT_NEAR(r.maxX(), shown.maxX(), 1e-9);
    EXPECT_NEAR(r.maxY(), shown.maxY(), 1e-9);
    EXPECT_EQ(page->point4()->center(), (CGPoint{r.maxX(), r.maxY()}));
    // The hit areas follow once the drag has ended.
    EXPECT_TRUE(near(page->touchArea(kBottomRight)->frame(), CGRect{{r.maxX() - 20, r.maxY() - 20}, {40, 40}}));
}

TEST_F(MISImagePickerCropPageTest, ASecondHandleDuringADragChangesNothingAndOnlyTheDraggedViewTakesTouches) {
    auto page = openCrop(quarteredBitmap(400, 300));
    ASSERT_TRUE(page);
    auto left = page->touchArea(kLeft), right = page->touchArea(kRight);
    auto leftPan = left->gestureRecognizers()[0], rightPan = right->gestureRecognizers()[0];
    const CGPoint l = inWindow(page, {left->frame().midX(), left->frame().midY()});
    const CGPoint r = inWindow(page, {right->frame().midX(), right->frame().midY()});
    const CGRect start = page->cropView()->frame();
    leftPan->simulate(UIGestureRecognizerState::Began, l);
    EXPECT_TRUE(left->isUserInteractionEnabled());
    EXPECT_FALSE(right->isUserInteractionEnabled());
    EXPECT_FALSE(page->cropView()->isUserInteractionEnabled());
    rightPan->simulate(UIGestureRecognizerState::Began, r);
    rightPan->simulate(UIGestureRecognizerState::Changed, {r.x + 30, r.y});
    rightPan->simulate(UIGestureRecognizerState::Ended, {r.x + 30, r.y});
    EXPECT_TRUE(near(page->cropView()->frame(), start));
    EXPECT_FALSE(right->isUserInteractionEnabled());
    leftPan->simulate(UIGestureRecognizerState::Changed, {l.x - 10, l.y});
    leftPan->simulate(UIGestureRecognizerState::Ended, {l.x - 10, l.y});
    EXPECT_TRUE(near(page->cropView()->frame(), CGRect{{start.minX() - 10, start.minY()}, {start.width() + 10, start.height()}}));
    EXPECT_TRUE(right->isUserInteractionEnabled());
    EXPECT_TRUE(page->cropView()->isUserInteractionEnabled());
}

// ---- Turning and going back ----

TEST_F(MISImagePickerCropPageTest, EachTurnGoesAQuarterClockwiseAndResetsTheRectangle) {
    auto page = openCrop(quarteredBitmap(400, 300));
    ASSERT_TRUE(page);
    const auto pixels = page->image->bitmap();
    const CGRect first = page->cropView()->frame();
    const auto rotate = driver.all(Driver::byKind<UIButton>().within(page->footerView()))[0];
    const UIImageOrientation turns[] = {UIImageOrientation::Right, UIImageOrientation::Down, UIImageOrientation::Left,
                                        UIImageOrientation::Up};
    for (const auto expected : turns) {
        dragView(page, page->cropView(), 5, 5);
        driver.tap(rotate);
        EXPECT_EQ(page->image->imageOrientation(), expected);
        EXPECT_EQ(page->image->bitmap(), pixels);
        const bool sideways = expected == UIImageOrientation::Right || expected == UIImageOrientation::Left;
        EXPECT_EQ(page->imageView()->image(), page->image);
        // Sideways the photo is 300 × 400: the rectangle starts three quarters high.
        const CGRect shown = page->imageView()->frame();
        EXPECT_NEAR(page->cropView()->frame().width(), shown.width() / 2, 1e-9);
        EXPECT_NEAR(page->cropView()->frame().height(), sideways ? shown.height() * 0.75 : shown.height(), 1e-9);
    }
    EXPECT_TRUE(near(page->cropView()->frame(), first));
}

TEST_F(MISImagePickerCropPageTest, RetakeGoesBackToTheLiveCamera) {
    auto page = openCrop(quarteredBitmap(40, 30));
    ASSERT_TRUE(page);
    retake(page);
    EXPECT_EQ(presentedStack().size(), 1u);
    EXPECT_TRUE(camera->session()->isRunning());
    EXPECT_TRUE(cropped.empty());
}

// ---- Confirming ----

TEST_F(MISImagePickerCropPageTest, ConfirmClosesTheCameraFirstThenHandsTheResultOnce) {
    auto page = openCrop(quarteredBitmap(40, 30));
    ASSERT_TRUE(page);
    // A second confirm before the stack has gone asks for nothing more.
    page->finishCrop();
    page->finishCrop();
    runUntil([&] { return !cropped.empty(); });
    driver.settle();
    EXPECT_EQ(presented(), nullptr);
    ASSERT_EQ(cropped.size(), 1u);
    EXPECT_TRUE(stackGoneBeforeCrop);
    EXPECT_FALSE(UIApplication::sharedApplication()->isStatusBarHidden());
}

TEST_F(MISImagePickerCropPageTest, ABackCameraPhotoCroppedWholeComesBackAsItsBitmapUprightFittedToTheScreen) {
    // Stored 4000 × 3000 and shown 3000 × 4000, as a back camera held upright takes it.
    auto page = openCrop(quarteredBitmap(4000, 3000, 1, UIImageOrientation::Right));
    ASSERT_TRUE(page);
    dragView(page, page->touchArea(kTopLeft), -400, -400);
    dragView(page, page->touchArea(kBottomRight), 400, 400);
    EXPECT_TRUE(near(page->cropView()->frame(), page->imageView()->frame()));
    EXPECT_TRUE(near(page->cropAreaInImage(), CGRect{{0, 0}, {4000, 3000}}, 1e-6));
    confirm(page);
    ASSERT_EQ(cropped.size(), 1u);
    const auto& result = cropped[0];
    ASSERT_TRUE(result);
    EXPECT_EQ(result->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(result->scale(), 1);
    EXPECT_EQ(result->pixelWidth(), 750);
    EXPECT_EQ(result->pixelHeight(), 563);
    // The bitmap as stored: red top left, green top right, blue bottom left, white bottom right.
    EXPECT_EQ(pixelAt(*result, 10, 10), kRedPixel);
    EXPECT_EQ(pixelAt(*result, 740, 10), kGreenPixel);
    EXPECT_EQ(pixelAt(*result, 10, 552), kBluePixel);
    EXPECT_EQ(pixelAt(*result, 740, 552), kWhitePixel);
}

TEST_F(MISImagePickerCropPageTest, TheStartRectangleCutsWholePixelsOfALargePhoto) {
    // Shown at 325 / 404 of its size: the rectangle's edges, pixels 101 and 303, come
    // out of the two scalings a hair off.
    auto page = openCrop(quarteredBitmap(404, 303));
    ASSERT_TRUE(page);
    auto cutOut = page->imageCropedWithImage(page->image, page->cropAreaInImage());
    ASSERT_TRUE(cutOut);
    EXPECT_EQ(cutOut->pixelWidth(), 202);
    EXPECT_EQ(cutOut->pixelHeight(), 303);
    EXPECT_EQ(pixelAt(*cutOut, 100, 0), kRedPixel);
    EXPECT_EQ(pixelAt(*cutOut, 101, 0), kGreenPixel);
}

struct CropCutOutCase {
    const char* name;
    double scale;
    CGRect pixels; // the cut-out in the stored bitmap
};

class MISImagePickerCropCutOutTest : public MISImagePickerCropPageTest,
                                     public ::testing::WithParamInterface<CropCutOutCase> {};

TEST_P(MISImagePickerCropCutOutTest, ASmallCutOutComesBackAtItsExactPixelSize) {
    const auto& c = GetParam();
    // 100 × 80 points at either scale: shown at its own size, one point a displayed point.
    const int w = int(100 * c.scale), h = int(80 * c.scale);
    auto page = openCrop(coordinateBitmap(w, h, c.scale));
    ASSERT_TRUE(page);
    // The start rectangle (25, 0, 50, 80) in the photo's points; its top comes 10 down.
    dragView(page, page->touchArea(kTop), 0, 10);
    EXPECT_TRUE(near(page->cropAreaInImage(), c.pixels, 1e-6));
    confirm(page);
    ASSERT_EQ(cropped.size(), 1u);
    const auto& result = cropped[0];
    ASSERT_TRUE(result);
    // Turned a quarter: its width is the cut-out's height.
    EXPECT_EQ(result->pixelWidth(), int(c.pixels.height()));
    EXPECT_EQ(result->pixelHeight(), int(c.pixels.width()));
    // Turned back a quarter from up: the result shows the cut-out a quarter turn counter-
    // clockwise, so its top left pixel is the cut-out's top right one.
    EXPECT_EQ(pixelAt(*result, 0, 0), (Pixel{int(c.pixels.maxX()) - 1, int(c.pixels.minY()), 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(Scales, MISImagePickerCropCutOutTest,
                         ::testing::Values(CropCutOutCase{"Scale1", 1, {{25, 10}, {50, 70}}},
                                           CropCutOutCase{"Scale2RectangleDoubled", 2, {{50, 20}, {100, 140}}}),
                         [](const ::testing::TestParamInfo<CropCutOutCase>& info) { return std::string(info.param.name); });

TEST_F(MISImagePickerCropPageTest, WithoutACallbackConfirmOnlyClosesTheCamera) {
    auto page = openCrop(quarteredBitmap(40, 30));
    ASSERT_TRUE(page);
    page->cropFinishBlock = nullptr;
    driver.tap(driver.all(Driver::byKind<UIButton>().within(page->footerView()))[2]);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(cropped.empty());
}

// ---- Pictures ----

TEST_F(MISImagePickerCropPageTest, PicturesOfTheCameraAndTheCropPage) {
    ScreenPictures pictures;
    platform::media::AVCaptureStillImageOutput::setNextStill(stillJPEG(640, 480, UIImageOrientation::Right));
    camera = openCamera();
    ASSERT_TRUE(camera);
    pictures.check("camera", Renderer::keyWindow());
    auto page = capture(camera);
    ASSERT_TRUE(page);
    pictures.check("crop", Renderer::keyWindow());
    EXPECT_EQ(pictures.count(), 2u);
}

} // namespace
