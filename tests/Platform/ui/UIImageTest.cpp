/*
 * Checks how pictures get into UIImage and out again: by bundle name, by path, from bytes in PNG,
 * JPEG and WebP, and from raw RGBA. Most inputs are made in the tests by encoding a small bitmap,
 * so the expected pixels are known. The damaged and oversized ones are cut or patched from such
 * real encodings at offsets fixed by each format. Bytes that do not decode must give null, while a
 * missing name gives a placeholder; memory growth is measured to show that a claimed size is not
 * allocated.
 */
#include "support/AppFixture.h"

#include "Platform/Bundle.h"
#include "Platform/ui/UIImage.h"

#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace platform::ui;
using testsupport::AppFixture;

// Gives each test a resource folder of its own under root() and makes it the bundle's resource
// path, so imageNamed finds what write() puts there.
class UIImageTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        resources = root() + "/res";
        // An ofstream does not create folders, so write() needs this one to be there already.
        std::filesystem::create_directories(resources + "/Pack.bundle");
        platform::Bundle::setResourcePath(resources);
    }
    void write(const std::string& rel, const std::string& bytes) {
        // Binary mode keeps the bytes unchanged, and the temporary stream is closed at the end of
        // the statement, so the file is complete before a test reads it.
        std::ofstream(resources + "/" + rel, std::ios::binary) << bytes;
    }
    static std::shared_ptr<UIImage> redSquare(int side) {
        // The vector starts as zeros; only red and alpha are set, which leaves green and blue at
        // 0. The cast makes the whole product a size_t.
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
    // The @2x suffix sets the scale to 2, so 8 pixels a side become 4 points. The lookup below
    // leaves out both suffix and extension.
    write("Pack.bundle/Icon@2x.png", *UIImagePNGRepresentation(redSquare(8)));
    auto img = UIImage::imageNamed("Pack.bundle/Icon");
    ASSERT_TRUE(img);
    EXPECT_FALSE(img->isPlaceholder());
    EXPECT_EQ(img->name(), "Pack.bundle/Icon");
    EXPECT_EQ(img->scale(), 2);
    EXPECT_EQ(img->size(), (CGSize{4, 4}));
    EXPECT_EQ(img->rgba()[0], 255);
    // Comparing shared pointers compares addresses: the second lookup has to return the same
    // object, not an equal copy.
    EXPECT_EQ(UIImage::imageNamed("Pack.bundle/Icon"), img);

    // Read by path, a picture is named after its file.
    auto byPath = UIImage::imageWithContentsOfFile(resources + "/Pack.bundle/Icon@2x.png");
    ASSERT_TRUE(byPath);
    // The suffix stays part of this name, whereas imageNamed keeps the name it was asked for. The
    // scale is still taken from the suffix.
    EXPECT_EQ(byPath->name(), "Icon@2x");
    EXPECT_EQ(byPath->scale(), 2);
}

TEST_F(UIImageTest, MissingNamesGivePlaceholdersThatKeepNameAndSize) {
    // Each entry is a name, with or without extension, and a width and height; the line starting
    // with # is a comment. Placeholders take their size from here.
    write("image-sizes.txt", "# sizes\nHUD_info.png 37x37\nBig 100x50\n");
    auto listed = UIImage::imageNamed("Big");
    EXPECT_TRUE(listed->isPlaceholder());
    EXPECT_EQ(listed->name(), "Big");
    EXPECT_EQ(listed->size(), (CGSize{100, 50}));
    EXPECT_EQ(UIImage::imageNamed("HUD_info.png")->size(), (CGSize{37, 37}));
    // A name that is not in the list gets 30 × 30. An empty name gets no placeholder at all but
    // null.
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
    // JPEG is lossy, so even at quality 1.0 the red is checked within bounds and not exactly.
    EXPECT_GT(jpeg->rgba()[0], 240);
    EXPECT_LT(jpeg->rgba()[1], 15);
    EXPECT_EQ(UIImage::imageWithData("not a picture"), nullptr);
    // The first four bytes are JPEG's start marker and the opening of its next segment, so the
    // data looks like a JPEG but holds no picture.
    EXPECT_EQ(UIImage::imageWithData(std::string("\xFF\xD8\xFF\xE0 truncated", 14)), nullptr);
    // 2 × 2 pixels of four bytes need 16; one byte less is refused.
    EXPECT_EQ(UIImage::imageWithBitmap(2, 2, std::vector<uint8_t>(15)), nullptr);
    EXPECT_FALSE(UIImagePNGRepresentation(nullptr).has_value());
    // A placeholder still encodes (as grey), so pipelines downstream get a picture.
    EXPECT_TRUE(UIImageJPEGRepresentation(UIImage::placeholder("x", CGSize{2, 2}), 0.5).has_value());
}

namespace {
// Lossless WebP of a 3 × 2 bitmap with distinct colours and alphas.
std::string losslessWebP(std::vector<uint8_t>& px) {
    // Handed back through px so that the caller can compare. The second pixel is half transparent
    // and the third fully.
    px = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
    uint8_t* out = nullptr;
    // The stride of 12 is three pixels of four bytes. The encoder allocates the output, so it is
    // copied into the string and then released with WebPFree.
    const size_t size = WebPEncodeLosslessRGBA(px.data(), 3, 2, 12, &out);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return bytes;
}
} // namespace

TEST_F(UIImageTest, WebPBytesAndFilesDecodeWithTheirAlpha) {
    std::vector<uint8_t> px;
    const std::string webp = losslessWebP(px);
    // The scale given here divides the pixel size: 3 × 2 pixels at 2 are 1.5 × 1 points.
    auto img = UIImage::imageWithData(webp, 2);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 3);
    EXPECT_EQ(img->pixelHeight(), 2);
    EXPECT_EQ(img->size(), (CGSize{1.5, 1}));
    const auto decoded = img->rgba();
    // Fully transparent pixels may come back with any colour; the rest is exact.
    for (size_t i = 0; i < px.size(); i += 4) {
        // Alpha has to match in every pixel, also where the colour is left open.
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
    // Twelve bytes are just the RIFF header with its WEBP tag, with no chunk after it.
    EXPECT_EQ(UIImage::imageWithData(webp.substr(0, 12)), nullptr);
    // The explicit length keeps the zero bytes in the string. It ends right after the chunk's tag,
    // before its size and data.
    EXPECT_EQ(UIImage::imageWithData(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)), nullptr);
    std::string corrupt = webp;
    // The first 20 bytes are the 12-byte RIFF header and the chunk's tag and size. They stay
    // valid, so the decoder has to notice the damage in the data itself.
    for (size_t i = 20; i < corrupt.size(); ++i) corrupt[i] = char(0xA5);
    EXPECT_EQ(UIImage::imageWithData(corrupt), nullptr);
}

// ---- Every stored kind of PNG reads as 8-bit RGBA -------------------------------------

namespace {
// One row of the PNG table: what pngOf() encodes and what decoding must give back.
struct PNGKind {
    // Also the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    // A PNG_FORMAT_ value of libpng's simplified API; it decides how pixels and colormap are read.
    png_uint_32 format;
    std::vector<uint8_t> pixels; // two pixels in the stored format (bytes or 16-bit words)
    // Palette entries of three or four bytes, depending on the format; empty for kinds without a
    // palette.
    std::vector<uint8_t> colormap;
    std::vector<uint8_t> rgba;   // what decoding gives; alpha 0 leaves the colour open
};
// googletest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const PNGKind& k, std::ostream* os) { *os << k.name; }

// Encodes the row's two pixels as a PNG. libpng is called twice with the same input: first without
// a buffer to learn the size, then to write.
std::string pngOf(const PNGKind& kind) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = 2;
    img.height = 1;
    img.format = kind.format;
    // The format's channel count turns bytes into entries: 6 bytes of RGB or 8 of RGBA are both 2
    // entries, and an empty colormap gives 0.
    img.colormap_entries = static_cast<png_uint_32>(kind.colormap.size() / PNG_IMAGE_SAMPLE_CHANNELS(kind.format));
    const void* colormap = kind.colormap.empty() ? nullptr : kind.colormap.data();
    png_alloc_size_t size = 0;
    // A null buffer makes libpng only report the size needed. The row stride of 0 lets it work out
    // the stride from the width.
    EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, kind.pixels.data(), 0, colormap));
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, kind.pixels.data(), 0, colormap));
    // The second call sets size to the number of bytes really written.
    out.resize(size);
    return out;
}

std::vector<uint8_t> words(std::initializer_list<uint16_t> values) {
    // libpng reads 16-bit samples as words in the machine's own byte order, so they are copied as
    // they lie in memory.
    std::vector<uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

class PNGKindTest : public ::testing::TestWithParam<PNGKind> {};
} // namespace

TEST_P(PNGKindTest, DecodesToEightBitRGBA) {
    const PNGKind& kind = GetParam();
    auto img = UIImage::imageWithData(pngOf(kind));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 2);
    EXPECT_EQ(img->pixelHeight(), 1);
    const auto decoded = img->rgba();
    // Stops here on a wrong size, as the loop below indexes all 8 bytes.
    ASSERT_EQ(decoded.size(), 8u);
    for (size_t i = 0; i < 8; i += 4) {
        EXPECT_EQ(decoded[i + 3], kind.rgba[i + 3]) << "alpha of pixel " << i / 4;
        if (kind.rgba[i + 3] != 0) {
            EXPECT_EQ(std::vector<uint8_t>(decoded.begin() + i, decoded.begin() + i + 3),
                      std::vector<uint8_t>(kind.rgba.begin() + i, kind.rgba.begin() + i + 3))
                << "colour of pixel " << i / 4;
        }
    }
}

// Grey is spread over three channels: 10 with alpha 128 gives 10, 10, 10, 128. Palette pixels are
// indices, so {1, 0} gives the second entry, blue, before the first, red. The 16-bit row uses only
// the ends of the range, which map to 0 and 255 whatever the gamma.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PNGKindTest,
    ::testing::Values(
        PNGKind{"Grey", PNG_FORMAT_GRAY, {0, 255}, {}, {0, 0, 0, 255, 255, 255, 255, 255}},
        PNGKind{"GreyAlpha", PNG_FORMAT_GA, {10, 128, 200, 0}, {}, {10, 10, 10, 128, 0, 0, 0, 0}},
        PNGKind{"RGB", PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6}, {}, {1, 2, 3, 255, 4, 5, 6, 255}},
        PNGKind{"RGBA", PNG_FORMAT_RGBA, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {1, 2, 3, 4, 5, 6, 7, 8}},
        PNGKind{"Palette", PNG_FORMAT_RGB_COLORMAP, {1, 0}, {255, 0, 0, 0, 0, 255}, {0, 0, 255, 255, 255, 0, 0, 255}},
        PNGKind{"PaletteWithTransparency", PNG_FORMAT_RGBA_COLORMAP, {0, 1}, {255, 0, 0, 0, 0, 255, 0, 255},
                {0, 0, 0, 0, 0, 255, 0, 255}},
        PNGKind{"SixteenBitGrey", PNG_FORMAT_LINEAR_Y, words({0, 65535}), {}, {0, 0, 0, 255, 255, 255, 255, 255}}),
    [](const ::testing::TestParamInfo<PNGKind>& info) { return std::string(info.param.name); });

// ---- Outside bytes that claim a huge picture ------------------------------------------

namespace {
// The process's peak of virtual memory, in kB: it grows by whatever a decoder
// allocates, even memory it never touches.
long peakVirtualKB() {
    // The peak never falls, so the difference of two readings also shows memory that was freed in
    // between. The result is -1 where there is no VmPeak line.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmPeak:", 0) == 0) return std::stol(line.substr(7));
    return -1;
}

void appendBE32(std::string& out, uint32_t v) {
    // The highest byte goes first, as PNG stores its numbers: 0x77000000 is written as 77 00 00
    // 00.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

// A PNG chunk with a correct checksum whose length field says `claimed`.
void appendChunk(std::string& png, const char* type, const std::string& data, uint32_t claimed) {
    // The claim is written as given, whatever the size of data. PNG's checksum covers only the
    // type and the data, so a false length does not spoil it.
    appendBE32(png, claimed);
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    appendBE32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                static_cast<uInt>(typed.size()))));
}

// The 1 × 1 picture `png` with a text chunk claiming 0x77000000 bytes put in after
// the chunk at `offset`.
std::string withHugeTextChunk(const std::string& png, size_t offset) {
    std::string chunk;
    // The 15 bytes are a keyword, the zero byte PNG puts after it, and the text; the explicit
    // length keeps that zero. The claim, nearly 2 billion, is still below PNG's limit of 2^31 - 1
    // for a chunk.
    appendChunk(chunk, "tEXt", std::string("Comment\0claimed", 15), 0x77000000);
    return png.substr(0, offset) + chunk + png.substr(offset);
}

struct Oversized {
    const char* name;
    std::string bytes;
};
} // namespace

TEST_F(UIImageTest, ClaimsOfHugeSizesAreRefusedBeforeAnythingIsAllocated) {
    const std::string onePixel = *UIImagePNGRepresentation(redSquare(1));
    // 33 bytes: the signature, then the chunk's length and type, its 13 bytes of data and its
    // checksum.
    const size_t afterHeader = 8 + 8 + 13 + 4; // signature and IHDR

    // JPEG: the frame header of a real 16 × 16 picture says 16384 × 16384.
    std::string jpeg = *UIImageJPEGRepresentation(redSquare(16), 0.9);
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the marker come two bytes of length and one of precision, so height and width start at
    // offset 5, two bytes each. 0x4000 is 16384.
    jpeg.replace(sof + 5, 4, std::string("\x40\x00\x40\x00", 4));

    // WebP: the lossless header of a real 3 × 2 picture says 16384 × 16384. After the
    // signature byte come 32 bits, little-endian: width - 1 and height - 1 in 14 bits
    // each, then the alpha flag and the version.
    std::vector<uint8_t> px;
    std::string webp = losslessWebP(px);
    // The offsets below hold only if the lossless chunk comes directly after the RIFF header; then
    // byte 20 is the signature and the size bits start at 21.
    ASSERT_EQ(webp.compare(12, 4, "VP8L"), 0);
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= uint32_t(uint8_t(webp[21 + i])) << (8 * i);
    // The mask keeps the top four bits, the alpha flag and the version. 16383 is 16384 - 1 and
    // fills 14 bits.
    bits = (bits & 0xF0000000u) | 16383u | (16383u << 14);
    for (int i = 0; i < 4; ++i) webp[21 + i] = char((bits >> (8 * i)) & 0xFF);

    // The first case ends 40 bytes after the header: the text chunk's real 27 bytes and 13 of what
    // follows, far fewer than it claims.
    const std::vector<Oversized> cases = {
        {"PNG text chunk before the pixels", withHugeTextChunk(onePixel, afterHeader).substr(0, afterHeader + 40)},
        {"PNG of 16384 x 16384", [&] {
             // The header chunk (checksum included) says 16384 × 16384; the pixel data stays.
             std::string header = onePixel.substr(16, 13);
             // Width and height are the first eight bytes of the header data. appendChunk() then
             // computes a fresh checksum, so a checksum mismatch cannot be the reason for refusing
             // the picture.
             header.replace(0, 8, std::string("\x00\x00\x40\x00\x00\x00\x40\x00", 8));
             std::string png = onePixel.substr(0, 8);
             appendChunk(png, "IHDR", header, 13);
             return png + onePixel.substr(afterHeader);
         }()},
        {"JPEG of 16384 x 16384", jpeg},
        {"WebP of 16384 x 16384", webp},
    };
    // Each case decodes in a process of its own, whose peak no other case has raised.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // As RGBA, 16384 × 16384 pixels would take 1 GiB. The child exits with 0 only if the
        // picture was refused and its peak grew by less than 256 MiB; the message on stderr shows
        // which of the two failed.
        EXPECT_EXIT(
            {
                const long before = peakVirtualKB();
                const bool refused = UIImage::imageWithData(c.bytes) == nullptr;
                const long grewKB = peakVirtualKB() - before;
                std::fprintf(stderr, "refused %d, grew by %ld kB\n", refused, grewKB);
                std::exit(refused && grewKB < 256 * 1024 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "refused 1");
    }
}

TEST_F(UIImageTest, AHugeTextChunkAfterThePixelsLeavesThePictureWhole) {
    const std::string onePixel = *UIImagePNGRepresentation(redSquare(1));
    // The end chunk has no data, so it is 12 bytes: length, type and checksum. The huge claim goes
    // in just before it.
    const size_t iend = onePixel.size() - 12;
    // Everything after the pixel data, the end chunk included, is cut off behind the claim.
    const std::string png = withHugeTextChunk(onePixel, iend).substr(0, iend + 30);
    const long before = peakVirtualKB();
    auto img = UIImage::imageWithData(png);
    EXPECT_LT(peakVirtualKB() - before, 256 * 1024);
    ASSERT_TRUE(img);
    // The pixel data came complete before the damage, so the picture is kept and not refused.
    EXPECT_EQ(img->rgba(), (std::vector<uint8_t>{255, 0, 0, 255}));
}
