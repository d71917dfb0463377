/*
 * Checks the picture helpers of Utils by painting small bitmaps, running them through a helper and
 * reading single pixels back. The WebP tests follow a pipeline of two steps, a JPEG pass and then
 * a lossy WebP encoding, and compare it with libwebp's own output and with its asynchronous
 * variant. Since both steps are lossy, colours that went through them are compared with a
 * tolerance, while drawn images are mostly compared exactly. Other tests cover avatar URLs,
 * screen-dependent background files, rotation and circular clipping.
 */
#include "support/AppFixture.h"
#include "support/Pixels.h"

#include "Core/MISColor.h"
#include "Core/Utils.h"
#include "Platform/Bundle.h"
#include "Platform/DispatchQueue.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIScreen.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform::ui;
using testsupport::AppFixture;

namespace {
using testsupport::Pixel;
using testsupport::pixelAt;

using testsupport::paintedBitmap;

std::shared_ptr<UIImage> solid(int w, int h, Pixel c, double scale = 1) {
    return paintedBitmap(w, h, [c](int, int) { return c; }, scale);
}

// Alpha is compared like the colour channels, so a picture that came back transparent fails as
// well.
void expectNear(const Pixel& actual, const Pixel& expected, int tolerance) {
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << "channel " << k;
}

constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
// Transparent black: the colour channels are zero too, so an exact comparison with it also checks
// the colour under the transparency.
constexpr Pixel kClear{0, 0, 0, 0};
} // namespace

class UtilsImageTest : public AppFixture {};

TEST_F(UtilsImageTest, WebPRoundTripKeepsSizeAndColours) {
    // Four quadrants, each well over the encoder's 16-pixel blocks.
    auto image = paintedBitmap(64, 48, [](int x, int y) { return x < 32 ? (y < 24 ? kRed : kGreen) : (y < 24 ? kBlue : kWhite); });
    const auto bytes = Utils::dataInWebPWithImage(image);
    ASSERT_TRUE(bytes);
    // The container header takes 12 bytes: "RIFF", a 4-byte size and "WEBP". The assert has to
    // come first, as substr throws when its start lies beyond the end.
    ASSERT_GT(bytes->size(), 12u);
    EXPECT_EQ(bytes->substr(0, 4), "RIFF");
    EXPECT_EQ(bytes->substr(8, 4), "WEBP");
    WebPBitstreamFeatures features;
    ASSERT_EQ(WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), &features), VP8_STATUS_OK);
    EXPECT_EQ(features.format, 1); // lossy
    EXPECT_FALSE(features.has_alpha);

    const auto decoded = UIImage::imageWithData(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 64);
    EXPECT_EQ(decoded->pixelHeight(), 48);
    // The four sample points lie well inside their quadrants, away from the edges where lossy
    // coding mixes neighbouring colours.
    expectNear(pixelAt(*decoded, 12, 10), kRed, 24);
    expectNear(pixelAt(*decoded, 12, 38), kGreen, 24);
    expectNear(pixelAt(*decoded, 52, 10), kBlue, 24);
    expectNear(pixelAt(*decoded, 52, 38), kWhite, 24);
}

TEST_F(UtilsImageTest, ThePictureIsEncodedAtQualitySeventyFive) {
    // A noisy picture, where every quality near 75 gives other bytes.
    auto image = paintedBitmap(48, 36, [](int x, int y) {
        // Mixes the pixel's index into a noise-like value. The arithmetic is unsigned, so it wraps
        // in a defined way and gives the same picture on every run.
        uint32_t r = static_cast<uint32_t>(y * 48 + x) * 2654435761u;
        r ^= r >> 13;
        return Pixel{static_cast<uint8_t>(r), static_cast<uint8_t>(r >> 8), static_cast<uint8_t>(r >> 16), 255};
    });
    const auto bytes = Utils::dataInWebPWithImage(image);
    ASSERT_TRUE(bytes);

    // libwebp's own encoding at each quality of the picture as the JPEG pass leaves it.
    const auto flat = UIImage::imageWithData(*UIImageJPEGRepresentation(image, 1.0));
    ASSERT_TRUE(flat);
    const auto rgba = flat->bitmap();
    ASSERT_TRUE(rgba);
    auto encodedAt = [&](float quality) {
        uint8_t* out = nullptr;
        // The stride is given in bytes: 48 pixels of four channels each.
        const size_t size = WebPEncodeRGBA(rgba->data(), 48, 36, 48 * 4, quality, &out);
        std::string encoded(reinterpret_cast<const char*>(out), size);
        // libwebp allocated the buffer, so it goes back through WebPFree, after the bytes have
        // been copied into the string.
        WebPFree(out);
        return encoded;
    };
    EXPECT_TRUE(*bytes == encodedAt(75));
    // 74 and 76 are the closest neighbours, so a match at 75 alone fixes the quality to the exact
    // number.
    for (float other : {70.f, 74.f, 76.f, 80.f, 100.f}) EXPECT_TRUE(*bytes != encodedAt(other)) << other;
}

TEST_F(UtilsImageTest, TheJPEGPassFlattensTransparency) {
    // Both halves have the same colour and differ just in alpha, 0 on the left and 255 on the
    // right.
    auto image = paintedBitmap(32, 32, [](int x, int) { return x < 16 ? Pixel{40, 80, 160, 0} : Pixel{40, 80, 160, 255}; });
    const auto bytes = Utils::dataInWebPWithImage(image);
    ASSERT_TRUE(bytes);
    const auto decoded = UIImage::imageWithData(*bytes);
    ASSERT_TRUE(decoded);
    // The transparent half comes back opaque in its own colour, so alpha is dropped and not
    // blended with a background. The points 2 and 30 keep clear of the edge at 16.
    for (int x : {2, 30}) expectNear(pixelAt(*decoded, x, 16), Pixel{40, 80, 160, 255}, 12);
}

TEST_F(UtilsImageTest, AOnePixelImageGivesAOnePixelLossyWebP) {
    const auto bytes = Utils::dataInWebPWithImage(solid(1, 1, Pixel{10, 200, 30, 255}));
    ASSERT_TRUE(bytes);
    int w = 0, h = 0;
    ASSERT_TRUE(WebPGetInfo(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), &w, &h));
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    WebPBitstreamFeatures features;
    ASSERT_EQ(WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), &features), VP8_STATUS_OK);
    EXPECT_EQ(features.format, 1);
}

TEST_F(UtilsImageTest, ImagesWithoutPixelsGiveNothing) {
    // A null image, and below it an image with either side zero, gives an empty optional rather
    // than an empty string.
    EXPECT_EQ(Utils::dataInWebPWithImage(nullptr), std::nullopt);
    EXPECT_EQ(Utils::dataInWebPWithImage(UIImage::placeholder("x", CGSize{0, 10})), std::nullopt);
    EXPECT_EQ(Utils::dataInWebPWithImage(UIImage::placeholder("x", CGSize{10, 0})), std::nullopt);
    // WebP holds at most 16383 pixels a side: no bytes rather than an empty picture.
    EXPECT_EQ(Utils::dataInWebPWithImage(solid(16384, 1, kBlue)), std::nullopt);
    EXPECT_TRUE(Utils::dataInWebPWithImage(solid(16383, 1, kBlue)));
    // A placeholder with a size encodes as the grey it reads as.
    const auto grey = Utils::dataInWebPWithImage(UIImage::placeholder("x", CGSize{8, 8}, 1));
    ASSERT_TRUE(grey);
    expectNear(pixelAt(*UIImage::imageWithData(*grey), 4, 4), Pixel{128, 128, 128, 255}, 8);
}

TEST_F(UtilsImageTest, BackgroundEncodingHandsTheBytesBackOnTheMainLoop) {
    // The largest values are 39 * 6 = 234 and 29 * 8 = 232, so the channels stay within 0 to 255.
    auto image = paintedBitmap(40, 30, [](int x, int y) { return Pixel{x * 6, y * 8, 90, 255}; });
    std::optional<std::string> received;
    bool onMain = false, called = false;
    // The callback writes to locals by reference, so the test has to wait for it before these go
    // out of scope.
    Utils::dataInWebPWithImageAsync(image, [&](std::optional<std::string> bytes) {
        called = true;
        onMain = platform::isMainThread();
        received = std::move(bytes);
    });
    // Holds even if the encoding is already finished, because the callback needs the main loop and
    // that has not run yet.
    EXPECT_FALSE(called); // never at once
    ASSERT_TRUE(runUntil([&] { return called; }));
    EXPECT_TRUE(onMain);
    // The same picture gives the same bytes on both paths, so the background variant must not use
    // other settings.
    EXPECT_EQ(received, Utils::dataInWebPWithImage(image));

    bool nilDone = false;
    // A null image still leads to a callback, so a caller waiting for the answer is not left
    // hanging.
    Utils::dataInWebPWithImageAsync(nullptr, [&](std::optional<std::string> bytes) {
        nilDone = true;
        EXPECT_EQ(bytes, std::nullopt);
    });
    ASSERT_TRUE(runUntil([&] { return nilDone; }));
}

TEST_F(UtilsImageTest, ColourImagesAreOnePointOfTheColour) {
    const auto green = Utils::buttonColorImage();
    ASSERT_TRUE(green);
    EXPECT_EQ(green->size(), (CGSize{1, 1}));
    // At scale 1 one point is exactly one pixel, whatever the scale of the screen.
    EXPECT_EQ(green->scale(), 1);
    EXPECT_EQ(pixelAt(*green, 0, 0), (Pixel{56, 208, 77, 255}));
    EXPECT_EQ(pixelAt(*Utils::buttonRedColorImage(), 0, 0), (Pixel{234, 65, 61, 255}));
    EXPECT_EQ(pixelAt(*Utils::imageWithColor(UIColor::rgb(253, 129, 33)), 0, 0), (Pixel{253, 129, 33, 255}));
    // An alpha of 0.5 is 127.5 of 255 and is rounded up to 128. The colour channels read back at
    // full strength, not multiplied by alpha.
    EXPECT_EQ(pixelAt(*MISColor::imageWithColor(UIColor::rgb(44, 184, 232, 0.5)), 0, 0), (Pixel{44, 184, 232, 128}));
    EXPECT_EQ(pixelAt(*Utils::imageWithColor(UIColor::clearColor()), 0, 0), kClear);
}

TEST_F(UtilsImageTest, AvatarTextsGiveTheirBigAndSmallURLs) {
    struct Case {
        std::string avatar;
        std::optional<std::string> big, small;
    };
    // The text is split at "#": the first part is the big picture, the second the small one, and a
    // third is ignored. Without "#" both functions give the whole text. An empty part leaves just
    // its own side without a URL, and a part with a space, unescaped Chinese characters or a
    // broken escape such as "%2." gives nothing.
    const std::vector<Case> cases = {
        {"http://img.example/big.jpg#http://img.example/small.jpg", "http://img.example/big.jpg",
         "http://img.example/small.jpg"},
        {"http://img.example/one.jpg", "http://img.example/one.jpg", "http://img.example/one.jpg"},
        {"http://a/1.jpg#http://a/2.jpg#http://a/3.jpg", "http://a/1.jpg", "http://a/2.jpg"},
        {"http://a/big.jpg#", "http://a/big.jpg", std::nullopt},
        {"#http://a/small.jpg", std::nullopt, "http://a/small.jpg"},
        {"http://a/x%20y.jpg?s=1&t=2", "http://a/x%20y.jpg?s=1&t=2", "http://a/x%20y.jpg?s=1&t=2"},
        {"", std::nullopt, std::nullopt},
        {"http://a/头像.jpg", std::nullopt, std::nullopt},
        {"http://a/b c.jpg", std::nullopt, std::nullopt},
        {"http://a/x%2.jpg", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.avatar);
        EXPECT_EQ(Utils::bigAvatarURLFromURLString(c.avatar), c.big);
        EXPECT_EQ(Utils::smallAvatarURLFromURLString(c.avatar), c.small);
    }
}

TEST_F(UtilsImageTest, BackgroundVariantsFollowTheScreenSize) {
    const std::string resources = root() + "/res";
    std::filesystem::create_directories(resources + "/LoginViewBg.bundle");
    platform::Bundle::setResourcePath(resources);
    // Each variant has its own pixel width, so the file read is known.
    const std::vector<std::pair<std::string, int>> files = {
        {"Bg@2x", 11}, {"Bg-568h@2x", 12}, {"Bg-667h@2x", 13}, {"Bg-736h@3x", 14}};
    // The streams are temporaries that close at the end of their statement, so each file is
    // completely written before a picture is loaded.
    for (const auto& [file, width] : files)
        std::ofstream(resources + "/LoginViewBg.bundle/" + file + ".png", std::ios::binary)
            << *UIImagePNGRepresentation(solid(width, 4, kBlue));

    struct Case {
        CGSize screen;
        int width; // 0: nil
        double scale;
    };
    // The variant depends on the exact screen size. The last two sizes match none of the four and
    // must give nil, not the nearest file or the plain one.
    const std::vector<Case> cases = {{{320, 480}, 11, 2}, {{320, 568}, 12, 2}, {{375, 667}, 13, 2},
                                     {{414, 736}, 14, 3}, {{375, 812}, 0, 0},  {{768, 1024}, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
        UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, c.screen});
        const auto image = Utils::loadImageWithImageName("Bg");
        // Checked apart, because the checks below dereference the image.
        if (c.width == 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width);
        // The scale has to match the file's suffix: 3 for "@3x" and 2 for the others.
        EXPECT_EQ(image->scale(), c.scale);
    }

    // Read from the file each time (no cache); a missing variant is nil.
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {375, 667}});
    // Replaces the 13-pixel file loaded above with one 20 pixels wide, so an image kept from the
    // first load would show the old width.
    std::ofstream(resources + "/LoginViewBg.bundle/Bg-667h@2x.png", std::ios::binary)
        << *UIImagePNGRepresentation(solid(20, 4, kRed));
    EXPECT_EQ(Utils::loadImageWithImageName("Bg")->pixelWidth(), 20);
    EXPECT_EQ(Utils::loadImageWithImageName("Other"), nullptr);
}

TEST_F(UtilsImageTest, RotationTurnsClockwiseOnAnEnlargedCanvas) {
    // Two different pixels are the smallest picture that tells a clockwise turn from a
    // counter-clockwise one.
    auto twoByOne = paintedBitmap(2, 1, [](int x, int) { return x == 0 ? kRed : kGreen; });
    const auto quarter = Utils::rotatedImageWith(twoByOne, 90);
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->pixelWidth(), 1);
    EXPECT_EQ(quarter->pixelHeight(), 2);
    EXPECT_EQ(pixelAt(*quarter, 0, 0), kRed); // the left end turns to the top
    EXPECT_EQ(pixelAt(*quarter, 0, 1), kGreen);

    const auto half = Utils::rotatedImageWith(twoByOne, 180);
    EXPECT_EQ(pixelAt(*half, 0, 0), kGreen);
    EXPECT_EQ(pixelAt(*half, 1, 0), kRed);
    const auto none = Utils::rotatedImageWith(twoByOne, 0);
    // Without a turn the pixels come back unchanged, so the drawing must not soften or shift them.
    EXPECT_EQ(none->rgba(), twoByOne->rgba());

    // Ten pixels at scale 2 are 5 points. Turned by 45°, the side grows to 5 * √2 = 7.07 points,
    // or 14.14 pixels, and the tolerance below leaves room for 14 whole ones.
    const auto tilted = Utils::rotatedImageWith(solid(10, 10, kBlue, 2), 45);
    ASSERT_TRUE(tilted);
    EXPECT_EQ(tilted->scale(), 2);
    EXPECT_NEAR(tilted->size().width, 7.07, 0.3); // 5 points a side, turned by 45°
    EXPECT_EQ(tilted->pixelWidth(), tilted->pixelHeight());
    // The corners of the turned square touch the middles of the canvas edges, so the canvas
    // corners stay uncovered.
    EXPECT_EQ(pixelAt(*tilted, 0, 0), kClear);
    const int mid = tilted->pixelWidth() / 2;
    EXPECT_EQ(pixelAt(*tilted, mid, mid), kBlue);

    EXPECT_EQ(Utils::rotatedImageWith(nullptr, 90), nullptr);
}

TEST_F(UtilsImageTest, CircleImagesClipToTheInsetEllipseWithARedOutline) {
    // The margin of 2 is taken off on both sides: (20 - 2 * 2) / 2 = 8. Distances below run from
    // pixel centres, so pixel 4 is measured at 4.5.
    const auto circle = Utils::circleImage(solid(20, 20, kBlue), 2); // circle of radius 8 about (10, 10)
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->size(), (CGSize{20, 20}));
    EXPECT_EQ(pixelAt(*circle, 10, 10), kBlue);
    EXPECT_EQ(pixelAt(*circle, 10, 4), kBlue);   // 2.5 inside the outline
    EXPECT_EQ(pixelAt(*circle, 10, 2), kRed);    // centre 0.5 inside: on the line
    EXPECT_EQ(pixelAt(*circle, 10, 1), kClear);  // outside the clip
    EXPECT_EQ(pixelAt(*circle, 0, 0), kClear);
    // The centre of pixel 17 is at 17.5, which is 7.5 from the middle: the outline on the right
    // side, matching the one at the top.
    EXPECT_EQ(pixelAt(*circle, 17, 10), kRed);

    // A margin that leaves no ellipse gives a clear image of the same size.
    const auto empty = Utils::circleImage(solid(6, 6, kBlue), 4);
    ASSERT_TRUE(empty);
    EXPECT_EQ(pixelAt(*empty, 3, 3), kClear);
    EXPECT_EQ(Utils::circleImage(nullptr, 1), nullptr);
}

TEST_F(UtilsImageTest, TheWebPPassOfJPEGBytesMatchesTheWholePipeline) {
    auto image = paintedBitmap(64, 48, [](int x, int) { return x < 32 ? kRed : kBlue; });
    const auto jpeg = platform::ui::UIImageJPEGRepresentation(image, 1.0);
    ASSERT_TRUE(jpeg);
    // Equal bytes tie the two functions together: the whole pipeline is a JPEG at quality 1.0
    // followed by this pass. Changing the JPEG quality or the WebP settings in one of them breaks
    // the match.
    EXPECT_EQ(Utils::dataInWebPWithJPEG(*jpeg), Utils::dataInWebPWithImage(image));
    // Bytes that do not decode as a picture give nothing, as do images without pixels.
    EXPECT_FALSE(Utils::dataInWebPWithJPEG("not a picture"));
    EXPECT_FALSE(Utils::dataInWebPWithJPEG(""));
}
