// Photos keep their pixels as the camera stored them and say in an EXIF tag how to turn
// them: the image reads the tag, reports its upright size, draws upright and writes the
// tag back when encoded as JPEG.
#include "support/Pixels.h"

#include "Platform/ui/ExifOrientation.h"
#include "Platform/ui/UIGraphicsImageContext.h"
#include "Platform/ui/UIImage.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace platform::ui;
using testsupport::Pixel;
using testsupport::pixelAt;

namespace {

// The upright picture's four quadrants.
enum Corner { TL, TR, BL, BR };
constexpr std::array<Pixel, 4> kColour = {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}};
constexpr int kUprightW = 32, kUprightH = 16;

struct OrientationCase {
    const char* name;
    int exif;
    UIImageOrientation orientation;
    // Which upright quadrant sits in each stored quadrant (stored TL, TR, BL, BR), from
    // the tag's definition of where row 0 and column 0 of the stored pixels belong.
    std::array<Corner, 4> stored;
};

const OrientationCase kCases[] = {
    {"Exif1TopLeft", 1, UIImageOrientation::Up, {TL, TR, BL, BR}},
    {"Exif2TopRight", 2, UIImageOrientation::UpMirrored, {TR, TL, BR, BL}},
    {"Exif3BottomRight", 3, UIImageOrientation::Down, {BR, BL, TR, TL}},
    {"Exif4BottomLeft", 4, UIImageOrientation::DownMirrored, {BL, BR, TL, TR}},
    {"Exif5LeftTop", 5, UIImageOrientation::LeftMirrored, {TL, BL, TR, BR}},
    {"Exif6RightTop", 6, UIImageOrientation::Right, {TR, BR, TL, BL}},
    {"Exif7RightBottom", 7, UIImageOrientation::RightMirrored, {BR, TR, BL, TL}},
    {"Exif8LeftBottom", 8, UIImageOrientation::Left, {BL, TL, BR, TR}},
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

// The stored bitmap: quarter-turned tags store the picture tall.
std::shared_ptr<UIImage> storedBitmap(const OrientationCase& c) {
    const bool turned = c.exif >= 5;
    const int w = turned ? kUprightH : kUprightW, h = turned ? kUprightW : kUprightH;
    return testsupport::paintedBitmap(w, h, [&](int x, int y) {
        const int quadrant = (y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1);
        return kColour[c.stored[size_t(quadrant)]];
    });
}

// A hand-made little-endian EXIF block with one orientation entry, put right after SOI.
std::string withExif(const std::string& jpeg, int orientation) {
    const std::string payload = std::string("Exif\0\0", 6) + std::string("II\x2A\0\x08\0\0\0", 8) +
                                std::string("\x01\0", 2) +                                          // one entry
                                std::string("\x12\x01\x03\0\x01\0\0\0", 8) + char(orientation) +    // tag, SHORT, 1
                                std::string("\0\0\0\0\0\0\0", 7);
    const size_t length = payload.size() + 2;
    std::string segment = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

bool near(const Pixel& a, const Pixel& b) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > 24) return false;
    return true;
}

class ImageOrientationTest : public ::testing::TestWithParam<OrientationCase> {};

} // namespace

TEST_P(ImageOrientationTest, AJPEGsTagGivesItsUprightSizeAndDrawsUpright) {
    const OrientationCase& c = GetParam();
    const std::string plain = *UIImageJPEGRepresentation(storedBitmap(c), 1.0);
    const auto image = UIImage::imageWithData(withExif(plain, c.exif));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageOrientation(), c.orientation);
    EXPECT_EQ(image->size(), (CGSize{kUprightW, kUprightH}));
    EXPECT_EQ(image->pixelWidth(), c.exif >= 5 ? kUprightH : kUprightW); // the pixels stay as stored

    UIGraphicsImageContext context(image->size(), 1);
    context.drawImage(*image, CGRect{{0, 0}, image->size()});
    const auto upright = context.image();
    const std::array<std::pair<int, int>, 4> centres = {
        {{kUprightW / 4, kUprightH / 4}, {3 * kUprightW / 4, kUprightH / 4}, {kUprightW / 4, 3 * kUprightH / 4},
         {3 * kUprightW / 4, 3 * kUprightH / 4}}};
    for (size_t corner = 0; corner < 4; ++corner) {
        const Pixel seen = pixelAt(*upright, centres[corner].first, centres[corner].second);
        EXPECT_TRUE(near(seen, kColour[corner])) << "corner " << corner << ": " << seen[0] << "," << seen[1] << ","
                                                 << seen[2];
    }

    // Encoding keeps the tag: decoded again, the same orientation.
    const auto again = UIImage::imageWithData(*UIImageJPEGRepresentation(image, 0.9));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->imageOrientation(), c.orientation);
    EXPECT_EQ(again->size(), image->size());
}

INSTANTIATE_TEST_SUITE_P(EightTags, ImageOrientationTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExifOrientationTest, ReadsEitherByteOrderAndRefusesWhatIsCutShortOrMalformed) {
    const std::string good = exifOrientationPayload(6);
    auto read = [](const std::string& p) { return exifOrientation(reinterpret_cast<const uint8_t*>(p.data()), p.size()); };
    EXPECT_EQ(read(good), 6);
    EXPECT_EQ(read(exifOrientationPayload(42)), 1); // out of range is written as the default

    const std::string little = std::string("Exif\0\0II\x2A\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x08\0\0\0", 28);
    EXPECT_EQ(read(little), 8);

    struct Bad {
        const char* why;
        std::string payload;
    };
    std::string wrongType = good, zeroValue = good, hugeCount = good, farDirectory = good, wrongMagic = good;
    wrongType[6 + 8 + 2 + 3] = 4;         // LONG instead of SHORT
    zeroValue[6 + 8 + 2 + 9] = 0;         // orientation 0
    hugeCount[6 + 8] = char(0xFF);        // 65280+ entries claimed, one present: that one is still read
    farDirectory[6 + 7] = char(0xF0);     // directory beyond the end
    wrongMagic[6 + 3] = 43;
    const Bad bad[] = {
        {"empty", ""},
        {"not exif", std::string("Exig\0\0", 6) + good.substr(6)},
        {"no byte order", std::string("Exif\0\0XX\0\x2A\0\0\0\x08", 14)},
        {"header only", good.substr(0, 14)},
        {"entry cut short", good.substr(0, good.size() - 8)},
        {"wrong type", wrongType},
        {"zero value", zeroValue},
        {"directory beyond the end", farDirectory},
        {"wrong magic", wrongMagic},
    };
    for (const auto& b : bad) EXPECT_EQ(read(b.payload), 0) << b.why;
    EXPECT_EQ(read(hugeCount), 6);
    EXPECT_EQ(exifOrientation(nullptr, 30), 0);
}

TEST(ExifOrientationTest, AnUprightPictureIsWrittenWithoutATagAndOthersWithOne) {
    const auto bitmap = testsupport::paintedBitmap(8, 8, [](int, int) { return Pixel{9, 9, 9, 255}; });
    const std::string plain = *UIImageJPEGRepresentation(bitmap, 0.8);
    EXPECT_EQ(plain.find("Exif"), std::string::npos);
    const auto turned = UIImage::imageWithBitmap(8, 8, bitmap->rgba(), 1, UIImageOrientation::Left);
    const std::string tagged = *UIImageJPEGRepresentation(turned, 0.8);
    const size_t at = tagged.find("Exif");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(exifOrientation(reinterpret_cast<const uint8_t*>(tagged.data() + at), tagged.size() - at), 8);
}
