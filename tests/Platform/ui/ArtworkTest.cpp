// The artwork generator (tools/artwork, built as mis-artwork) run as the build runs it, on
// small tables of its own, and the bundle the build made with it, as the image loader
// finds it.
#include "support/BuildPaths.h"
#include "support/ShellRun.h"
#include "support/AppFixture.h"
#include "support/Pixels.h"

#include "Platform/Bundle.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

using namespace platform::ui;
using testsupport::Pixel;
using testsupport::pixelAt;

namespace {
const Pixel kClear{0, 0, 0, 0};

struct GeneratorRun {
    int status = -1;
    std::string output; // standard output and error
};
} // namespace

class ArtworkTest : public testsupport::AppFixture {
protected:
    // Writes the table into a folder of its own and draws it into `bundle`.
    GeneratorRun generate(const std::string& table) {
        const std::string source = root() + "/source";
        std::filesystem::create_directories(source);
        std::ofstream(source + "/image-sizes.txt") << table;
        const std::string command =
            "'" + std::string(MIS_ARTWORK_BINARY) + "' '" + source + "/image-sizes.txt' '" + bundle() + "' 2>&1";
        const auto ran = testsupport::runShell(command);
        return GeneratorRun{ran.exitCode, ran.output};
    }
    std::string bundle() const { return root() + "/bundle"; }
    std::shared_ptr<UIImage> file(const std::string& name) {
        return UIImage::imageWithContentsOfFile(bundle() + "/" + name);
    }
};

TEST_F(ArtworkTest, FillsGradientsAndDotsAreDrawnAtOneAndTwoTimes) {
    const GeneratorRun run = generate("# a comment\n"
                             "Pack.bundle/Fill   4x2    fill colour=#FF000080\n"
                             "Ramp.png           2x10   gradient top=#000000 bottom=#FFFFFF\n"
                             "Dot                8x8    dot colour=#00C000\n"
                             "Later              20x20\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "mis-artwork: 3 pictures in " + bundle() + "\n");
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const std::string at = scale == 1 ? "" : "@2x";
        auto fill = file("Pack.bundle/Fill" + at + ".png");
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->pixelWidth(), 4 * scale);
        EXPECT_EQ(fill->pixelHeight(), 2 * scale);
        EXPECT_EQ(pixelAt(*fill, 0, 0), (Pixel{255, 0, 0, 128}));
        EXPECT_EQ(pixelAt(*fill, 4 * scale - 1, 2 * scale - 1), (Pixel{255, 0, 0, 128}));

        // The ".png" of the name is not doubled; dark at the top, light at the bottom.
        auto ramp = file("Ramp" + at + ".png");
        ASSERT_TRUE(ramp);
        EXPECT_EQ(ramp->pixelHeight(), 10 * scale);
        const Pixel top = pixelAt(*ramp, 0, 0), middle = pixelAt(*ramp, 1, 5 * scale),
                    bottom = pixelAt(*ramp, 0, 10 * scale - 1);
        EXPECT_LT(top[0], 20);
        EXPECT_GT(bottom[0], 235);
        EXPECT_NEAR(middle[0], 128, 16);
        EXPECT_EQ(middle[3], 255);

        // Round: the middle in the colour, the corners clear.
        auto dot = file("Dot" + at + ".png");
        ASSERT_TRUE(dot);
        EXPECT_EQ(pixelAt(*dot, 4 * scale, 4 * scale), (Pixel{0, 192, 0, 255}));
        EXPECT_EQ(pixelAt(*dot, 0, 0), kClear);
        EXPECT_EQ(pixelAt(*dot, 8 * scale - 1, 8 * scale - 1), kClear);
    }
    // A picture without a kind is left to be a light box.
    EXPECT_FALSE(std::filesystem::exists(bundle() + "/Later.png"));
    EXPECT_FALSE(std::filesystem::exists(bundle() + "/Later@2x.png"));
}

TEST_F(ArtworkTest, AGlyphIsSetInItsFontInItsColourOverItsBackground) {
    const GeneratorRun run = generate("Tick 20x20 glyph glyph=U+F00C colour=#FF0000\n"
                             "Face 40x40 glyph glyph=U+F007 colour=#FFFFFF size=0.5 background=#0000FF shape=circle\n");
    ASSERT_EQ(run.status, 0) << run.output;
    double ink[3] = {};
    for (int scale : {1, 2}) {
        auto tick = file(scale == 1 ? "Tick.png" : "Tick@2x.png");
        ASSERT_TRUE(tick);
        EXPECT_EQ(tick->pixelWidth(), 20 * scale);
        EXPECT_EQ(pixelAt(*tick, 0, 0), kClear);
        for (int y = 0; y < tick->pixelHeight(); ++y)
            for (int x = 0; x < tick->pixelWidth(); ++x) {
                const Pixel p = pixelAt(*tick, x, y);
                if (p[3] > 0) {
                    EXPECT_EQ((Pixel{p[0], p[1], p[2], 255}), (Pixel{255, 0, 0, 255}));
                }
                ink[scale] += p[3] / 255.0;
            }
    }
    // The same drawing at twice the pixels: four times the ink.
    EXPECT_GT(ink[1], 40);
    EXPECT_NEAR(ink[2] / ink[1], 4.0, 0.2);

    // The glyph in white, its ink centred in the circle; the circle's colour round it.
    auto face = file("Face@2x.png");
    ASSERT_TRUE(face);
    EXPECT_EQ(pixelAt(*face, 1, 1), kClear);                   // outside the circle
    EXPECT_EQ(pixelAt(*face, 40, 6), (Pixel{0, 0, 255, 255})); // the circle
    int minX = 80, maxX = -1, minY = 80, maxY = -1;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            if (pixelAt(*face, x, y) == Pixel{255, 255, 255, 255}) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, 40, 2);
    EXPECT_NEAR((minY + maxY) / 2.0, 40, 2);
    // size=0.5: a font of half the picture's side, whose glyph's ink is a little less.
    EXPECT_GT(maxY - minY, 24);
    EXPECT_LE(maxY - minY, 40);
}

// A rounded button keeps its corners when stretched: the loader gives it caps of its radius.
TEST_F(ArtworkTest, AStretchedButtonKeepsItsCorners) {
    const GeneratorRun run = generate("Pill 40x20 button colour=#0000FF radius=8\n");
    ASSERT_EQ(run.status, 0) << run.output;
    auto pill = file("Pill.png");
    ASSERT_TRUE(pill);
    EXPECT_EQ(pixelAt(*pill, 0, 0), kClear);
    EXPECT_EQ(pixelAt(*pill, 20, 10), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*pill, 20, 0), (Pixel{0, 0, 255, 255})); // the straight edge between the corners

    std::filesystem::copy_file(root() + "/source/image-sizes.txt", bundle() + "/image-sizes.txt");
    platform::Bundle::setResourcePath(bundle());
    auto named = UIImage::imageNamed("Pill");
    ASSERT_FALSE(named->isPlaceholder());
    EXPECT_EQ(named->size(), (CGSize{40, 20}));
    EXPECT_EQ(named->capInsets(), (UIEdgeInsets{8, 8, 8, 8}));

    // Five times as wide: the corner stays 8 points round and the top edge straight right
    // after it (stretched whole, (10, 1) would fall in the corner's clear part).
    auto view = UIImageView::initWithFrame(CGRectMake(0, 0, 200, 20));
    view->setImage(named);
    auto drawn = Renderer::view(*view, 1);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(pixelAt(*drawn, 0, 0), kClear);
    EXPECT_EQ(pixelAt(*drawn, 10, 1), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*drawn, 100, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*drawn, 199, 19), kClear);
}

TEST_F(ArtworkTest, AFaultyLineStopsTheGeneratorWithItsNumber) {
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"Bar 10 fill colour=#FFFFFF", "line 2: the size \"10\" is not WxH in points"},
        {"Bar 10x10 paint colour=#FFFFFF", "line 2: Bar: unknown kind \"paint\""},
        {"Bar 10x10 fill", "line 2: Bar: fill needs colour="},
        {"Bar 10x10 fill colour=white", "line 2: Bar: bad value colour=white"},
        {"Bar 10x10 fill colour=#FFFFFF radius=3", "line 2: Bar: fill takes no radius="},
        {"Bar 10x10 glyph glyph=U+F00C colour=#000000 font=NoSuchFontAnywhere", "line 2: Bar: the font \"NoSuchFontAnywhere\""},
        {"Bar 10x10 glyph glyph=U+10FFFD colour=#000000", "line 2: Bar: the font \"FontAwesome\""},
        {"Bar 10x10 button colour=#000000 radius=2 text=\"open", "line 2: a double quote is not closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const GeneratorRun run = generate(std::string("Fine 4x4 fill colour=#000000\n") + c.line + "\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

// The build's bundle holds the drawn pictures beside the files of Resources/, and the app
// finds them by the names it asks for.
TEST_F(ArtworkTest, TheLoaderFindsTheBundlesDrawnPictures) {
    EXPECT_EQ(platform::Bundle::resourcePath(), MIS_BUNDLE_DIR);
    auto bar = UIImage::imageNamed("NavigationAndTabBar.bundle/NavigationBarBgTeacher");
    ASSERT_FALSE(bar->isPlaceholder());
    EXPECT_EQ(bar->scale(), 2);
    EXPECT_EQ(bar->size(), (CGSize{375, 64}));
    const Pixel top = pixelAt(*bar, 10, 0), bottom = pixelAt(*bar, 10, 127);
    EXPECT_GT(top[1], top[0]); // green
    EXPECT_GT(top[1], bottom[1]); // lighter at the top

    auto tab = UIImage::imageNamed("NavigationAndTabBar.bundle/TabMessageHLTeacher");
    EXPECT_FALSE(tab->isPlaceholder());
    EXPECT_EQ(tab->size(), (CGSize{25, 25}));
    auto avatar = UIImage::imageNamed("Avatar_default_small.png");
    EXPECT_FALSE(avatar->isPlaceholder());
    EXPECT_EQ(avatar->size(), (CGSize{40, 40}));
    auto enter = UIImage::imageNamed("IntroductionPages.bundle/EnterAppN");
    EXPECT_FALSE(enter->isPlaceholder());
    EXPECT_EQ(enter->capInsets(), (UIEdgeInsets{22, 22, 22, 22}));
    // A page named "…@2x" is found with its size in points.
    auto page = UIImage::imageNamed("IntroductionPages.bundle/1-667h@2x");
    EXPECT_FALSE(page->isPlaceholder());
    EXPECT_EQ(page->size(), (CGSize{375, 667}));
    // The files of Resources/ are there too.
    EXPECT_FALSE(UIImage::imageNamed("Login.bundle/MessageBg")->isPlaceholder());
}

// The app's icon is drawn as a finished picture: a rounded green square (its corners
// clear), the mark in white in its upper part and the app's name in white under it.
TEST_F(ArtworkTest, TheAppIconIsItsMarkAndNameOnTheTeachersGreen) {
    auto icon = UIImage::imageNamed("TeacherAppIcon60x60@2x");
    ASSERT_FALSE(icon->isPlaceholder());
    ASSERT_EQ(icon->pixelWidth(), 120);
    ASSERT_EQ(icon->pixelHeight(), 120);
    EXPECT_EQ(pixelAt(*icon, 0, 0), kClear);
    const Pixel field = pixelAt(*icon, 6, 60);
    EXPECT_GT(field[1], field[0]);
    EXPECT_GT(field[1], field[2]);
    int markInk = 0, nameInk = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            const Pixel p = pixelAt(*icon, x, y);
            if (p[0] > 230 && p[1] > 230 && p[2] > 230 && p[3] == 255) ++(y < 80 ? markInk : nameInk);
        }
    EXPECT_GT(markInk, 300);
    EXPECT_GT(nameInk, 100);
}
