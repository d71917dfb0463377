// The widgets the forum shows, on a 320-point screen: the picture grid (tiles, height,
// the photo browser at a tapped tile, refills replacing the tiles, short thumbnail
// lists), the month and day badge, and the new-messages pill.
#include "support/UIFixture.h"

#include "Notices/MISDateView.h"
#include "Notices/MISGirdImageView.h"
#include "Notices/MISNoticeView.h"

#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"

#include "Platform/DateFormatter.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIControl.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// The kind tells the lists apart in the expectations: "t" with 2 gives t0.png and t1.png, while
// "f" marks full-size addresses.
std::vector<std::string> urls(const std::string& kind, size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.push_back("http://pics.example/" + kind + std::to_string(i) + ".png");
    return out;
}

} // namespace

// Shrinks the shared screen to 320 points for each test and shows an empty root controller, to
// which widgets are added and on which the photo browser appears.
class ForumWidgetsTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        const CGRect bounds{{0, 0}, {320, 568}};
        // The screen and the window change before the root is made and shown, so that everything
        // after is built at the smaller size.
        UIScreen::mainScreen()->setBounds(bounds);
        window->setFrame(bounds);
        root = UIViewController::create();
        show(root);
        ImageLoader::setHoldsLoads(true);
    }
    void TearDown() override {
        // The screen is shared with other tests, which expect 375 by 667. This also undoes the
        // narrower screen one test below sets.
        UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {375, 667}});
        UIFixture::TearDown();
    }
    // Only the origin is given here; width and height remain the grid's own, and the height grows
    // when pictures are set.
    std::shared_ptr<MISGirdImageView> shownGrid() {
        auto grid = MISGirdImageView::create();
        grid->setFrame(CGRect{{10, 80}, grid->frame().size});
        root->view()->addSubview(grid);
        return grid;
    }
    std::vector<std::shared_ptr<UIImageView>> tiles(const MISGirdImageView& grid) const {
        std::vector<std::shared_ptr<UIImageView>> out;
        for (const auto& v : grid.subviews())
            if (auto t = std::dynamic_pointer_cast<UIImageView>(v)) out.push_back(t);
        return out;
    }
    // Collected in subview order like the tiles, so button i and tile i belong to the same
    // picture.
    std::vector<std::shared_ptr<UIButton>> buttons(const MISGirdImageView& grid) const {
        std::vector<std::shared_ptr<UIButton>> out;
        for (const auto& v : grid.subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v)) out.push_back(b);
        return out;
    }
    // The browser is looked for among the root's child controllers; null means that none was
    // opened.
    std::shared_ptr<MISPhotoBrowserController> browser() const {
        for (const auto& child : root->childViewControllers())
            if (auto b = std::dynamic_pointer_cast<MISPhotoBrowserController>(child)) return b;
        return nullptr;
    }
    std::shared_ptr<UIViewController> root;
};

TEST_F(ForumWidgetsTest, ANewGridIsThreeTilesWideAndEmpty) {
    EXPECT_EQ(kGirdImageViewSize(), 75);
    // The bounds change about the frame's centre, as a view's do.
    auto grid = MISGirdImageView::initWithFrame(CGRect{{10, 80}, {50, 50}});
    // Three tiles of 75 and two gaps of 5 make 235. The height stays 0 until there are pictures.
    EXPECT_EQ(grid->bounds(), (CGRect{{0, 0}, {235, 0}}));
    // The given frame runs from (10, 80) for 50 points each way, so its centre is (35, 105), and
    // that point stays while the size changes.
    EXPECT_EQ(grid->center(), (CGPoint{35, 105}));
    EXPECT_EQ(grid->backgroundColor(), UIColor::clearColor());
    EXPECT_TRUE(grid->photos().empty());
    EXPECT_TRUE(grid->subviews().empty());
    EXPECT_EQ(MISGirdImageView::create()->bounds(), (CGRect{{0, 0}, {235, 0}}));
}

TEST_F(ForumWidgetsTest, FourPicturesMakeTwoRowsOfTwo) {
    auto grid = shownGrid();
    grid->setThumbImageURLs(urls("t", 4), urls("f", 4));
    // Two rows and one gap make 155. The width remains that of three tiles although only two stand
    // in a row.
    EXPECT_EQ(grid->frame(), (CGRect{{10, 80}, {235, 155}}));
    const auto t = tiles(*grid);
    ASSERT_EQ(t.size(), 4u);
    // Four pictures are a case of their own: filled by threes, the third tile would be at (160, 0)
    // instead of starting the second row.
    const std::vector<CGPoint> at{{0, 0}, {80, 0}, {0, 80}, {80, 80}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i]->frame(), (CGRect{at[i], {75, 75}})) << i;
        EXPECT_EQ(buttons(*grid)[i]->frame(), t[i]->frame());
        // The tag carries the picture's index, offset by 1000.
        EXPECT_EQ(buttons(*grid)[i]->tag(), 1000 + int64_t(i));
    }
    EXPECT_EQ(t[0]->image()->name(), "Thumb_Placeholder");
    EXPECT_EQ(t[0]->contentMode(), UIViewContentMode::ScaleAspectFill);
    EXPECT_TRUE(t[0]->clipsToBounds());
    // Only thumbnails are loaded for the tiles; the full-size addresses are just kept.
    EXPECT_EQ(ImageLoader::pendingURLs(), urls("t", 4));
    EXPECT_EQ(grid->imageURLs(), urls("f", 4));
}

TEST_F(ForumWidgetsTest, SevenPicturesMakeRowsOfThreeThreeAndOne) {
    auto grid = shownGrid();
    grid->setThumbImageURLs(urls("t", 7), urls("f", 7));
    EXPECT_EQ(grid->frame().height(), 3 * 75 + 10);
    const auto t = tiles(*grid);
    ASSERT_EQ(t.size(), 7u);
    // With a step of 80 points, tile i is at column i % 3 and row i / 3, so tile 6 starts the
    // third row at y 160.
    EXPECT_EQ(t[2]->frame().origin, (CGPoint{160, 0}));
    EXPECT_EQ(t[3]->frame().origin, (CGPoint{0, 80}));
    EXPECT_EQ(t[6]->frame().origin, (CGPoint{0, 160}));
}

TEST_F(ForumWidgetsTest, TheThirdTileOpensTheBrowserAtItWithAllPhotos) {
    auto grid = shownGrid();
    grid->setThumbImageURLs(urls("t", 5), urls("f", 5));
    driver.settle();
    // The tap goes to the button lying over the tile, as the tile itself is only a picture.
    driver.tap(buttons(*grid).at(2));
    auto b = browser();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->currentIndex(), 2);
    ASSERT_EQ(b->photos().size(), 5u);
    EXPECT_EQ(b->photos(), grid->photos());
    // The browser gets the full-size address, not the thumbnail the tile shows.
    EXPECT_EQ(b->photos()[2]->imageURL, "http://pics.example/f2.png");
    // Each photo also knows the tile it was opened from, so the tiles and photos have to be built
    // in the same order.
    EXPECT_EQ(b->photos()[2]->fromImageView, tiles(*grid)[2]);
}

TEST_F(ForumWidgetsTest, ImageTilesTakeNoTaps) {
    auto grid = shownGrid();
    std::vector<std::shared_ptr<UIImage>> images(3, UIImage::placeholder("picture", CGSize{10, 10}));
    grid->setImages(images);
    driver.settle();
    EXPECT_EQ(grid->frame().height(), 75);
    ASSERT_EQ(tiles(*grid).size(), 3u);
    EXPECT_EQ(tiles(*grid)[1]->image(), images[1]);
    // Pictures given as images get no buttons, so there is nothing to open the browser.
    EXPECT_TRUE(buttons(*grid).empty());
    driver.tap(tiles(*grid)[1]);
    EXPECT_FALSE(browser());
}

TEST_F(ForumWidgetsTest, ARefilledGridShowsOnlyItsNewPictures) {
    auto grid = shownGrid();
    grid->setThumbImageURLs(urls("t", 5), urls("f", 5));
    grid->setThumbImageURLs(urls("u", 2), urls("g", 2));
    EXPECT_EQ(tiles(*grid).size(), 2u);
    EXPECT_EQ(buttons(*grid).size(), 2u);
    ASSERT_EQ(grid->photos().size(), 2u);
    EXPECT_EQ(grid->photos()[1]->imageURL, "http://pics.example/g1.png");
    EXPECT_EQ(grid->frame().height(), 75);
    // Changing from addresses to images must also clear the old buttons, or they would still take
    // taps above the new tile.
    grid->setImages({UIImage::placeholder("picture", CGSize{10, 10})});
    EXPECT_EQ(tiles(*grid).size(), 1u);
    EXPECT_TRUE(buttons(*grid).empty());
    // No pictures empty the grid and leave its frame.
    grid->setThumbImageURLs({}, {});
    EXPECT_TRUE(grid->subviews().empty());
    // The frame keeps the one-row height of the last filling, so an owner that wants the space
    // back has to see to it.
    EXPECT_EQ(grid->frame().height(), 75);
}

TEST_F(ForumWidgetsTest, TilesBeyondTheThumbnailsShowTheirFullSizePicture) {
    auto grid = shownGrid();
    grid->setThumbImageURLs(urls("t", 3), urls("f", 5));
    // The full-size list decides the number of tiles. With three thumbnails for five pictures,
    // tiles 3 and 4 load f3 and f4 in their place.
    EXPECT_EQ(tiles(*grid).size(), 5u);
    EXPECT_EQ(grid->photos().size(), 5u);
    EXPECT_EQ(ImageLoader::pendingURLs(), (std::vector<std::string>{"http://pics.example/t0.png", "http://pics.example/t1.png",
                                                                    "http://pics.example/t2.png", "http://pics.example/f3.png",
                                                                    "http://pics.example/f4.png"}));
}

TEST_F(ForumWidgetsTest, TheDateBadgeShowsTheMonthOverTheDay) {
    auto badge = MISDateView::create();
    EXPECT_EQ(badge->frame(), (CGRect{{0, 0}, {40, 40}}));
    EXPECT_EQ(badge->mothLabel()->frame(), (CGRect{{0, 0}, {40, 10}}));
    EXPECT_EQ(badge->mothLabel()->font().pointSize(), 9);
    EXPECT_TRUE(badge->mothLabel()->font().isBold());
    // The day begins where the month's 10 points end, and the two fill the 40-point square.
    EXPECT_EQ(badge->dayLabel()->frame(), (CGRect{{0, 10}, {40, 30}}));
    EXPECT_EQ(badge->dayLabel()->font().pointSize(), 28);
    platform::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd");
    const auto march5 = *f.dateFromString("2024-03-05");
    badge->setDate(march5);
    // The month has no leading zero while the day is padded to two digits.
    EXPECT_EQ(badge->mothLabel()->text(), "3月");
    EXPECT_EQ(badge->dayLabel()->text(), "05");
    EXPECT_EQ(badge->date(), march5);
    // An equal date leaves the labels alone.
    badge->dayLabel()->setText("untouched");
    badge->setDate(*f.dateFromString("2024-03-05"));
    // The second date is parsed afresh, so it is equal by value, and the marker text shows that
    // the labels were not written again.
    EXPECT_EQ(badge->dayLabel()->text(), "untouched");
}

TEST_F(ForumWidgetsTest, ThePillIsHiddenAtZeroAndSizedToItsTextAndCentred) {
    auto pill = MISNoticeView::initWithFrame(CGRect{{0, 70}, {100, 35}});
    root->view()->addSubview(pill);
    EXPECT_TRUE(pill->isHidden());
    EXPECT_EQ(pill->backgroundColor(), UIColor::blackColor().colorWithAlphaComponent(0.7));
    EXPECT_EQ(pill->layer().cornerRadius, 6);
    EXPECT_EQ(pill->avatar()->frame(), (CGRect{{5, 5}, {25, 25}}));
    EXPECT_EQ(pill->rightArrow()->image()->name(), "AlbumTimeLineTipArrow.png");
    pill->setUnReadCount(0);
    EXPECT_TRUE(pill->isHidden());

    pill->setUnReadCount(12);
    EXPECT_FALSE(pill->isHidden());
    EXPECT_EQ(pill->unReadCount(), 12);
    EXPECT_EQ(pill->label()->text(), "12条新消息");
    // Measured with the bold 12-point font the label must use; the widths and positions below are
    // derived from it.
    const double w = TextMetrics::sizeWithFont("12条新消息", UIFont::boldSystemFontOfSize(12)).width;
    ASSERT_GT(w, 50);
    // The avatar ends at 30 and a gap of 5 follows, giving 35. The 20-point label is centred in
    // the 35-point height: (35 - 20) / 2 = 7.5.
    EXPECT_EQ(pill->label()->frame(), (CGRect{{35, 7.5}, {w, 20}}));
    EXPECT_EQ(pill->rightArrow()->frame().minX(), 35 + w + 5);
    EXPECT_EQ(pill->frame().width(), w + 65);
    // The pill is centred across the 320-point screen after its width changes, while its vertical
    // place stays.
    EXPECT_EQ(pill->center(), (CGPoint{160, 70 + 17.5}));
    EXPECT_EQ(pill->touch()->frame(), pill->bounds());

    int taps = 0;
    pill->addTarget([&] { ++taps; });
    driver.settle();
    // This point is over the avatar, and the tap must still count because the touch area covers
    // the whole pill.
    driver.tapAt(pill, CGPoint{10, 10});
    EXPECT_EQ(taps, 1);
    pill->setUnReadCount(0);
    EXPECT_TRUE(pill->isHidden());
}

TEST_F(ForumWidgetsTest, ALongCountKeepsThePillTwentyPointsNarrowerThanTheScreen) {
    // A 200-point screen makes the limit easy to reach: 200 - 20 = 180, with the centre at 100.
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {200, 480}});
    auto pill = MISNoticeView::initWithFrame(CGRect{{0, 70}, {100, 35}});
    // Nineteen digits still fit a signed 64-bit count. The pill is in no view here, so the sizing
    // must happen in this call.
    pill->setUnReadCount(1234567890123456789);
    EXPECT_EQ(pill->frame().width(), 180);
    EXPECT_EQ(pill->center().x, 100);
}

TEST_F(ForumWidgetsTest, TheAvatarLoadsWithTheDefaultMeanwhile) {
    auto pill = MISNoticeView::initWithFrame(CGRect{{0, 70}, {100, 35}});
    pill->setAvatarURL("http://pics.example/face.png");
    // The load is held, so the default picture must have been set along with the request and not
    // after a failure.
    EXPECT_EQ(pill->avatar()->image()->name(), "Avatar_default_small.png");
    EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://pics.example/face.png"});
}
