// Pictures scaled for sending: fitted into a box or scaled by a factor, the width rounded
// down to a multiple of 8, drawn upright; pictures that cannot be scaled yield nothing.
// Several assets are scaled off the main thread and answered on it, in order.
#include "Media/ImagePicker/ImagePickerFixture.h"

#include "support/Pixels.h"

#include "Platform/DispatchQueue.h"
#include "Platform/media/PHAsset.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

using platform::ui::CGSize;
using platform::ui::UIImage;
using platform::ui::UIImageOrientation;
using testsupport::Pixel;
using testsupport::pixelAt;

namespace {

constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// One colour all over: the cases that use this check size, scale and object identity, so the
// content plays no part.
std::shared_ptr<UIImage> flat(int w, int h) {
    return testsupport::paintedBitmap(w, h, [](int, int) { return Pixel{40, 90, 160, 255}; });
}

// A camera photo held upright: stored 3264 × 2448 with EXIF orientation 6, whose upright
// quadrants are red, green / blue, white. Row 0 of the stored pixels is the picture's
// right side and column 0 its top, so stored quadrants are green, white / red, blue.
std::shared_ptr<UIImage> uprightCameraPhoto() {
    const int w = 3264, h = 2448;
    // Looked up row by row: the lower half adds 2 and the right half adds 1. Stored pixel (3000,
    // 100) lies in the upper half and right of 1632, so it takes entry 1, white.
    const std::array<Pixel, 4> stored = {kGreen, kWhite, kRed, kBlue};
    const auto bitmap = testsupport::paintedBitmap(
        w, h, [&](int x, int y) { return stored[size_t((y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1))]; });
    // The tag moves no pixels; it only says how they are to be turned. Going through JPEG data
    // makes the picture arrive as a decoded photo does, with its orientation read from the file,
    // and shifts the colours a little, which is why near() allows a tolerance.
    const auto tagged = UIImage::imageWithBitmap(w, h, bitmap->rgba(), 1, UIImageOrientation::Right);
    return UIImage::imageWithData(*platform::ui::UIImageJPEGRepresentation(tagged, 0.9));
}

// One row of the table below. A factor other than 0 takes the place of the box, which then has no
// say in the size.
struct ScaleCase {
    const char* name;
    // A function rather than a picture, so that the large bitmaps are painted when their case runs
    // and not while the program starts.
    std::function<std::shared_ptr<UIImage>()> picture;
    CGSize box;
    double factor; // 0: fit into the box
    std::optional<CGSize> result; // nullopt: nothing
    // True when the very picture passed in must come back, not a copy of equal size. Rows that
    // leave it out expect a new object.
    bool sameObject = false;
};

// Lets GoogleTest print the case's name in a failure. It is found through the argument's type, so
// it has to stay in the same namespace as ScaleCase.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

const CGSize kBox{1280, 1280};

// The width is settled first and the height follows from it by the picture's proportions. 375 ×
// 281 grows to width 1280, and 1280 × 281 / 375 = 959.1 gives 959. Half of 1000 is 500, which
// rounds down to 496, and the height becomes 496 too. A width of 7 rounds down to 0, so there is
// nothing to draw and the answer is null.
const ScaleCase kScaleCases[] = {
    {"Landscape3264x2448", [] { return flat(3264, 2448); }, kBox, 0, CGSize{1280, 960}},
    {"Portrait2448x3264", [] { return flat(2448, 3264); }, kBox, 0, CGSize{960, 1280}},
    {"Small640x480IsEnlarged", [] { return flat(640, 480); }, kBox, 0, CGSize{1280, 960}},
    {"Screen375x281", [] { return flat(375, 281); }, kBox, 0, CGSize{1280, 959}},
    {"AlreadyFittingIsTheSameObject", [] { return flat(1280, 960); }, kBox, 0, CGSize{1280, 960}, true},
    {"HalfOf1000IsRoundedDownTo496", [] { return flat(1000, 1000); }, kBox, 0.5, CGSize{496, 496}},
    {"NarrowerThan8PointsIsNothing", [] { return flat(7, 7); }, kBox, 1.0, std::nullopt},
    {"NoWidthIsNothing", [] { return UIImage::placeholder("empty", CGSize{0, 100}, 1); }, kBox, 0, std::nullopt},
    {"NoHeightIsNothing", [] { return UIImage::placeholder("empty", CGSize{100, 0}, 1); }, kBox, 0, std::nullopt},
    {"NegativeFactorIsNothing", [] { return flat(100, 100); }, kBox, -2, std::nullopt},
    {"InfiniteFactorIsNothing", [] { return flat(100, 100); }, kBox, HUGE_VAL, std::nullopt},
    {"EmptyBoxIsNothing", [] { return flat(100, 100); }, CGSize{0, 0}, 0, std::nullopt},
    {"UprightCameraPhoto", uprightCameraPhoto, kBox, 0, CGSize{960, 1280}},
};

class MISImagePickerScaleTest : public testsupport::ImagePickerFixture,
                                public ::testing::WithParamInterface<ScaleCase> {};

} // namespace

// scaleImage runs its completion before it returns, so the counters can be plain locals and are
// read without running the main loop. A picture that cannot be scaled still gets its one call,
// with null.
TEST_P(MISImagePickerScaleTest, OnePictureIsScaledBeforeTheCallReturns) {
    const ScaleCase& c = GetParam();
    const auto picture = c.picture();
    ASSERT_TRUE(picture);
    int calls = 0;
    std::shared_ptr<UIImage> result;
    manager()->scaleImage(picture, c.box, c.factor, [&](std::shared_ptr<UIImage> image) {
        ++calls;
        result = image;
    });
    ASSERT_EQ(calls, 1);
    if (!c.result) {
        EXPECT_EQ(result, nullptr);
        return;
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), *c.result);
    // Checked both ways: a fitting picture must be passed through, and a scaled one must not be
    // the source object.
    EXPECT_EQ(result == picture, c.sameObject);
    // A picture passed through keeps its own scale and orientation, so the checks on newly drawn
    // pictures don't apply to it.
    if (c.sameObject) return;
    // One pixel per point, upright.
    EXPECT_EQ(result->scale(), 1);
    EXPECT_EQ(result->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(result->pixelWidth(), int(c.result->width));
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, MISImagePickerScaleTest, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Compares channel by channel, alpha included. Against 255, a value of 231 still passes and 230
// does not, which leaves room for JPEG loss but not for a mixed-up quadrant.
bool near(const Pixel& a, const Pixel& b) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > 24) return false;
    return true;
}
class MISImagePickerScalingTest : public testsupport::ImagePickerFixture {};
} // namespace

// The result is 960 × 1280, and the four points are the middles of its quadrants: 240 and 720
// across, 320 and 960 down. They lie far from the seams, where scaling blends neighbouring
// colours. Pixels left as stored would show green at the upper left instead of red.
TEST_F(MISImagePickerScalingTest, ACameraPhotoComesOutUpright) {
    std::shared_ptr<UIImage> result;
    manager()->scaleImage(uprightCameraPhoto(), kBox, 0, [&](std::shared_ptr<UIImage> image) { result = image; });
    ASSERT_TRUE(result);
    EXPECT_TRUE(near(pixelAt(*result, 240, 320), kRed));
    EXPECT_TRUE(near(pixelAt(*result, 720, 320), kGreen));
    EXPECT_TRUE(near(pixelAt(*result, 240, 960), kBlue));
    EXPECT_TRUE(near(pixelAt(*result, 720, 960), kWhite));
}

TEST_F(MISImagePickerScalingTest, SeveralAssetsAnswerOnMainInOrderLeavingOutThoseWithoutAPicture) {
    // The two versions reach the pictures by different routes, and the first result's height tells
    // them apart.
    for (const char* version : {"9.3", "7.1"}) {
        restartApp();
        // Taken again after the restart, so that the album is added to the library the restarted
        // app uses.
        library = platform::media::PhotoLibrary::shared();
        library->setAuthorizationStatus(3);
        useSystemVersion(version);
        const auto album = library->addAlbum("相机胶卷", 2, 209);
        library->addPhoto(album, testsupport::redPNG(640, 480), 1);
        library->addPhoto(album, "", 2); // a movie's lost frame: no picture
        library->addPhoto(album, testsupport::redPNG(480, 640), 3);
        auto assets = assetsOfOnlyAlbum();
        // The asset without a picture is still listed by the album, so it is the scaling that has
        // to leave it out.
        ASSERT_EQ(assets.size(), 3u) << version;
        assets.push_back(std::string("a text is no asset"));

        std::optional<std::vector<std::shared_ptr<UIImage>>> result;
        bool onMain = false;
        manager()->scaleImagesForAssets(assets, kBox, 0, [&](std::vector<std::shared_ptr<UIImage>> pictures) {
            onMain = platform::isMainThread();
            result = pictures;
        });
        EXPECT_FALSE(result); // answered later, on the main loop
        ASSERT_TRUE(runUntil([&] { return result.has_value(); })) << version;
        EXPECT_TRUE(onMain) << version;
        // Four entries went in and two pictures come out, closed up without gaps. A caller
        // therefore can't match pictures to assets by index.
        ASSERT_EQ(result->size(), 2u) << version;
        // The detour through the screen's size costs a point: 640 × 480 becomes 375 × 281, since
        // 281.25 is cut, and that scales to 959 high. Without it the same picture gives 960. The
        // portrait picture comes out alike on both routes and, being second, proves the order.
        if (std::string(version) == "9.3") {
            // Fetched at the screen's size in points (375 × 281 and 375 × 500), then fitted.
            EXPECT_EQ((*result)[0]->size(), (CGSize{1280, 959}));
            EXPECT_EQ((*result)[1]->size(), (CGSize{960, 1280}));
            const auto requests = library->imageRequests();
            ASSERT_FALSE(requests.empty());
            const auto& last = requests.back();
            EXPECT_EQ(last.targetSize, (CGSize{375, 667}));
            EXPECT_EQ(last.deliveryMode, 1);
            // A synchronous request finishes before the next asset is begun, which keeps the
            // order; it must stay off the main thread, or the interface would stall meanwhile.
            EXPECT_TRUE(last.synchronous);
            EXPECT_FALSE(last.onMainThread);
        } else {
            // The full-screen images (not enlarged), then fitted.
            EXPECT_EQ((*result)[0]->size(), (CGSize{1280, 960}));
            EXPECT_EQ((*result)[1]->size(), (CGSize{960, 1280}));
        }
    }
}

// The completion is still called when there is nothing to scale, so a caller waiting for its
// answer isn't left hanging.
TEST_F(MISImagePickerScalingTest, AnEmptyListGivesAnEmptyList) {
    std::optional<std::vector<std::shared_ptr<UIImage>>> result;
    manager()->scaleImagesForAssets({}, kBox, 0, [&](std::vector<std::shared_ptr<UIImage>> p) { result = p; });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->empty());
}

TEST_F(MISImagePickerScalingTest, BatchScalingByAFactorLeavesOutPicturesThatBecomeTooNarrow) {
    library->setAuthorizationStatus(3);
    const auto album = library->addAlbum("相机胶卷", 2, 209);
    library->addPhoto(album, testsupport::redPNG(300, 100), 1);
    library->addPhoto(album, testsupport::redPNG(10, 10), 2);
    const auto assets = assetsOfOnlyAlbum();
    std::optional<std::vector<std::shared_ptr<UIImage>>> result;
    manager()->scaleImagesForAssets(assets, kBox, 0.5, [&](std::vector<std::shared_ptr<UIImage>> p) { result = p; });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result->size(), 1u);
    // Half of 300 is 150, rounded down to 144, and a third of that is 48. The 10 × 10 picture
    // comes to 5, which rounds down to 0, and is left out.
    EXPECT_EQ((*result)[0]->size(), (CGSize{144, 48}));
}

TEST_F(MISImagePickerScalingTest, FileSizesAreInKilobytesAndMinusOneWhenUnreadable) {
    const std::string path = root() + "/movie.mp4";
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // size is asked for.
    std::ofstream(path, std::ios::binary) << std::string(2500, 'x');
    // Whole kilobytes of 1024 bytes, the rest cut off: 2500 gives 2 and 1023 gives 0. So 0 means a
    // small file, and only -1 means one that can't be read.
    EXPECT_EQ(MISImagePickerManager::fileSizeAtPath(path), 2);
    const std::string small = root() + "/small.mp4";
    std::ofstream(small, std::ios::binary) << std::string(1023, 'x');
    EXPECT_EQ(MISImagePickerManager::fileSizeAtPath(small), 0);
    EXPECT_EQ(MISImagePickerManager::fileSizeAtPath(root() + "/missing.mp4"), -1);
    EXPECT_EQ(MISImagePickerManager::fileSizeAtPath(""), -1);
}
