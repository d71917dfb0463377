#include "support/AppFixture.h"

#include "Platform/Bundle.h"
#include "Platform/ui/UIImage.h"

#include <webp/encode.h>

#include <filesystem>
#include <fstream>

using namespace platform::ui;
using testsupport::AppFixture;

class UIImageTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        resources = root() + "/res";
        std::filesystem::create_directories(resources + "/Pack.bundle");
        platform::Bundle::setResourcePath(resources);
    }
    void write(const std::string& rel, const std::string& bytes) {
        std::ofstream(resources + "/" + rel, std::ios::binary) << bytes;
    }
    static std::shared_ptr<UIImage> redSquare(int side) {
        std::vector<uint8_t> px(size_t(side) * side * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = 255;
            px[i + 3] = 255;
        }
        return UIImage::imageWithBitmap(side, side, px);
    }
    std::string resources;
};

TEST_F(UIImageTest, NamedImagesLoadFromTheBundleWithTheirScaleAndAreCached) {
    write("Pack.bundle/Icon@2x.png", *UIImagePNGRepresentation(redSquare(8)));
    auto img = UIImage::imageNamed("Pack.bundle/Icon");
    ASSERT_TRUE(img);
    EXPECT_FALSE(img->isPlaceholder());
    EXPECT_EQ(img->name(), "Pack.bundle/Icon");
    EXPECT_EQ(img->scale(), 2);
    EXPECT_EQ(img->size(), (CGSize{4, 4}));
    EXPECT_EQ(img->rgba()[0], 255);
    EXPECT_EQ(UIImage::imageNamed("Pack.bundle/Icon"), img);

    // Read by path, a picture is named after its file.
    auto byPath = UIImage::imageWithContentsOfFile(resources + "/Pack.bundle/Icon@2x.png");
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->name(), "Icon@2x");
    EXPECT_EQ(byPath->scale(), 2);
}

TEST_F(UIImageTest, MissingNamesGivePlaceholdersThatKeepNameAndSize) {
    write("image-sizes.txt", "# sizes\nHUD_info.png 37x37\nBig 100x50\n");
    auto listed = UIImage::imageNamed("Big");
    EXPECT_TRUE(listed->isPlaceholder());
    EXPECT_EQ(listed->name(), "Big");
    EXPECT_EQ(listed->size(), (CGSize{100, 50}));
    EXPECT_EQ(UIImage::imageNamed("HUD_info.png")->size(), (CGSize{37, 37}));
    EXPECT_EQ(UIImage::imageNamed("Nowhere")->size(), (CGSize{30, 30}));
    EXPECT_EQ(UIImage::imageNamed(""), nullptr);
}

TEST_F(UIImageTest, BytesDecodeAsPNGOrJPEGAndAnythingElseIsNil) {
    auto png = UIImage::imageWithData(*UIImagePNGRepresentation(redSquare(3)));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixelWidth(), 3);
    auto jpeg = UIImage::imageWithData(*UIImageJPEGRepresentation(redSquare(16), 1.0));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->pixelHeight(), 16);
    EXPECT_GT(jpeg->rgba()[0], 240);
    EXPECT_LT(jpeg->rgba()[1], 15);
    EXPECT_EQ(UIImage::imageWithData("not a picture"), nullptr);
    EXPECT_EQ(UIImage::imageWithData(std::string("\xFF\xD8\xFF\xE0 truncated", 14)), nullptr);
    EXPECT_EQ(UIImage::imageWithBitmap(2, 2, std::vector<uint8_t>(15)), nullptr);
    EXPECT_FALSE(UIImagePNGRepresentation(nullptr).has_value());
    // A placeholder still encodes (as grey), so pipelines downstream get a picture.
    EXPECT_TRUE(UIImageJPEGRepresentation(UIImage::placeholder("x", CGSize{2, 2}), 0.5).has_value());
}

namespace {
// Lossless WebP of a 3 × 2 bitmap with distinct colours and alphas.
std::string losslessWebP(std::vector<uint8_t>& px) {
    px = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(px.data(), 3, 2, 12, &out);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return bytes;
}
} // namespace

TEST_F(UIImageTest, WebPBytesAndFilesDecodeWithTheirAlpha) {
    std::vector<uint8_t> px;
    const std::string webp = losslessWebP(px);
    auto img = UIImage::imageWithData(webp, 2);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 3);
    EXPECT_EQ(img->pixelHeight(), 2);
    EXPECT_EQ(img->size(), (CGSize{1.5, 1}));
    const auto decoded = img->rgba();
    // Fully transparent pixels may come back with any colour; the rest is exact.
    for (size_t i = 0; i < px.size(); i += 4) {
        EXPECT_EQ(decoded[i + 3], px[i + 3]) << i;
        if (px[i + 3]) {
            EXPECT_EQ(std::vector<uint8_t>(decoded.begin() + i, decoded.begin() + i + 3),
                      std::vector<uint8_t>(px.begin() + i, px.begin() + i + 3))
                << i;
        }
    }

    write("pic@2x.webp", webp);
    auto file = UIImage::imageWithContentsOfFile(resources + "/pic@2x.webp");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scale(), 2);
}

TEST_F(UIImageTest, DamagedWebPIsNil) {
    std::vector<uint8_t> px;
    const std::string webp = losslessWebP(px);
    EXPECT_EQ(UIImage::imageWithData(webp.substr(0, webp.size() / 2)), nullptr);
    EXPECT_EQ(UIImage::imageWithData(webp.substr(0, 12)), nullptr);
    EXPECT_EQ(UIImage::imageWithData(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)), nullptr);
    std::string corrupt = webp;
    for (size_t i = 20; i < corrupt.size(); ++i) corrupt[i] = char(0xA5);
    EXPECT_EQ(UIImage::imageWithData(corrupt), nullptr);
}
