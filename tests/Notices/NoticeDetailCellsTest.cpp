// The rows of the notice detail page: the two teacher title rows, the body row, the
// picture grid (tiles, height, photos, the browser, a short full-size list) and the two
// parent rows, each made with its views, texts, colours and height.
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"
#include "Notices/MISHomeworkDetailParentTitleCell.h"
#include "Notices/MISHomeworkDetailTeacherTitleCell.h"
#include "Notices/MISNoticeDetailContentCell.h"
#include "Notices/MISNoticeDetailGirdImageCell.h"
#include "Notices/MISNoticeDetailParentTitleCell.h"
#include "Notices/MISNoticeDetailTeacherTitleCell.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace detailcellstest {

// The 375 width loses five gaps of 10 (both edges and three between tiles), and four tiles share
// the remaining 325. 81.25 and its sums with 10 are exact in binary, so the frames and heights
// below can be compared with EXPECT_EQ.
constexpr double kSide = (375.0 - 50) / 4; // 81.25

// Numbering starts at 1 while indexes start at 0, so the entry at index 5 ends in "6.jpg". An n of
// 0 gives an empty list.
std::vector<std::string> urls(const std::string& stem, size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.push_back("http://files/" + stem + std::to_string(i + 1) + ".jpg");
    return out;
}

// The views a row shows, in its content view.
std::vector<std::shared_ptr<UIView>> shown(const std::shared_ptr<UITableViewCell>& row) {
    // Returned by value, so a caller holds a snapshot that later layouts of the row don't change.
    return row->contentView()->subviews();
}
// Compares by identity and looks only at direct children of the content view.
bool isShown(const std::shared_ptr<UITableViewCell>& row, const std::shared_ptr<UIView>& view) {
    for (const auto& v : shown(row))
        if (v == view) return true;
    return false;
}
// The one-pixel hairline along the row's bottom, or nullptr.
std::shared_ptr<UIView> hairline(const std::shared_ptr<UITableViewCell>& row) {
    // Searches the row's own subviews, not the content view's, so the line never counts among the
    // views from shown(). It is recognised by height and colour alone; a change to either in the
    // rows makes this return nullptr.
    for (const auto& v : row->subviews())
        if (v != row->contentView() && v->frame().height() == 0.5 && v->backgroundColor() == UIColor::rgb(237, 237, 237))
            return v;
    return nullptr;
}

// Shared by the plain tests and, through NoticeDetailGridTest, by the parameterised grid cases.
class NoticeDetailCellsTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // With loads held, tiles keep their placeholder and their requests stay listed in
        // pendingURLs(); the grid test depends on both.
        ImageLoader::setHoldsLoads(true);
    }
    // The row on a screen, so the driver can tap it.
    void showRow(const std::shared_ptr<UITableViewCell>& row) {
        auto vc = UIViewController::create();
        // Only the origin changes. The size is read here once, so fill the row before calling
        // showRow.
        row->setFrame(CGRect{{0, 0}, row->bounds().size});
        vc->view()->addSubview(row);
        show(vc);
    }
};

// ---- Title rows -----------------------------------------------------------------------------------------------------

TEST_F(NoticeDetailCellsTest, TheNoticeTitleRowHasItsTwoLinesAndAnUnplacedTitle) {
    auto row = MISNoticeDetailTeacherTitleCell::create();
    EXPECT_EQ(row->height(), 80);
    EXPECT_EQ(row->selectionStyle(), UITableViewCellSelectionStyle::None);
    // The names line runs from 20 to 295 and the status from 305 to 355, which leaves 10 between
    // them and 20 at the right edge.
    EXPECT_EQ(row->namesLabel()->frame(), (CGRect{{20, 12}, {375 - 100, 20}}));
    EXPECT_EQ(row->namesLabel()->font().pointSize(), 14);
    EXPECT_EQ(row->namesLabel()->textColor(), UIColor::rgb(188, 188, 188));
    EXPECT_EQ(row->statusLabel()->frame(), (CGRect{{375 - 70, 12}, {50, 20}}));
    EXPECT_EQ(row->statusLabel()->text(), "已发送");
    EXPECT_EQ(row->statusLabel()->textColor(), UIColor::rgb(156, 230, 129));
    EXPECT_EQ(row->statusLabel()->textAlignment(), NSTextAlignment::Right);
    EXPECT_EQ(row->timeLabel()->frame().origin, (CGPoint{20, 32}));
    EXPECT_EQ(row->timeLabel()->textColor(), UIColor::grayColor());
    EXPECT_EQ(row->sourceLabel()->frame().maxX(), 375 - 20);
    EXPECT_EQ(row->sourceLabel()->frame().minY(), 32);
    EXPECT_EQ(row->sourceLabel()->text(), "");
    EXPECT_EQ(row->sourceLabel()->textAlignment(), NSTextAlignment::Right);
    EXPECT_EQ(row->titleLabel()->font().pointSize(), 15);
    for (const auto& label : {row->namesLabel(), row->statusLabel(), row->timeLabel(), row->sourceLabel()})
        EXPECT_TRUE(isShown(row, label));
    // The getter still hands out a label with its font set, but that label has no superview.
    EXPECT_FALSE(row->titleLabel()->superview()) << "never placed";
    EXPECT_EQ(row->namesLabel(), row->namesLabel()) << "made once and kept";
    // ASSERT rather than EXPECT, because the next line dereferences the result. The line's top is
    // the row height less its own: 80 - 0.5 = 79.5.
    ASSERT_TRUE(hairline(row));
    EXPECT_EQ(hairline(row)->frame(), (CGRect{{0, 79.5}, {375, 0.5}}));
}

TEST_F(NoticeDetailCellsTest, TheHomeworkTitleRowShowsTheDefaultSubjectUntilTheIconIsSet) {
    auto row = MISHomeworkDetailTeacherTitleCell::create();
    EXPECT_EQ(row->height(), 80);
    EXPECT_EQ(row->subjectIcon()->frame(), (CGRect{{20, 12}, {20, 20}}));
    EXPECT_EQ(row->subjectIcon()->contentMode(), UIViewContentMode::Center);
    EXPECT_EQ(row->subjectIcon()->image()->name(), "MISClassMemberListSubject_01");
    // The text column starts 10 after the icon, which ends at 20 + 20 = 40.
    EXPECT_EQ(row->titleLabel()->frame().origin, (CGPoint{50, 12}));
    EXPECT_EQ(row->titleLabel()->frame().height(), 20);
    EXPECT_EQ(row->titleLabel()->font().pointSize(), 15);
    // (80 - 20) / 2 gives the top of 30.
    EXPECT_EQ(row->statusLabel()->frame(), (CGRect{{375 - 80, 30}, {60, 20}})) << "centred in the row";
    EXPECT_EQ(row->statusLabel()->text(), "已发送");
    EXPECT_EQ(row->timeLabel()->frame().origin, (CGPoint{50, 32})) << "under the names line, at its left edge";
    // Only the gap of 10 between the two labels and the right margin are fixed here; how they
    // divide the width is left open.
    EXPECT_EQ(row->timeLabel()->frame().maxX(), row->sourceLabel()->frame().minX() - 10);
    EXPECT_EQ(row->sourceLabel()->frame().maxX(), 375 - 20);
    EXPECT_TRUE(isShown(row, row->subjectIcon()));
    EXPECT_TRUE(isShown(row, row->titleLabel()));
    EXPECT_FALSE(row->namesLabel()->superview()) << "never placed";
    EXPECT_TRUE(hairline(row));
}

TEST_F(NoticeDetailCellsTest, TheBodyRowStays150HighAndScrollsALongText) {
    auto row = MISNoticeDetailContentCell::create();
    EXPECT_EQ(row->height(), 150);
    EXPECT_EQ(row->backgroundColor(), UIColor::whiteColor());
    auto text = row->contentTextView();
    // An inset of 5 on every side of a 375 by 150 row leaves 365 by 140.
    EXPECT_EQ(text->frame(), (CGRect{{5, 5}, {365, 140}}));
    EXPECT_FALSE(text->isEditable());
    EXPECT_EQ(text->font().pointSize(), 16);
    EXPECT_TRUE(text->showsVerticalScrollIndicator());
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "第" + std::to_string(i) + "行\n";
    text->setText(longText);
    // Lays the text out before contentSize is read. Forty lines of 16-point type need far more
    // than the 140 of the frame, so the content must overflow while the row height stays put.
    text->layoutIfNeeded();
    EXPECT_EQ(row->height(), 150);
    EXPECT_GT(text->contentSize().height, text->frame().height());
    EXPECT_TRUE(hairline(row));
}

TEST_F(NoticeDetailCellsTest, TheParentRowsHaveTheirCaptionsAndNothingElseFilled) {
    auto homework = MISHomeworkDetailParentTitleCell::create();
    EXPECT_EQ(homework->height(), 60);
    EXPECT_EQ(homework->courseImageView()->contentMode(), UIViewContentMode::ScaleAspectFit);
    EXPECT_FALSE(homework->courseImageView()->image());
    EXPECT_EQ(homework->titleLabel()->text(), "来自：");
    EXPECT_EQ(homework->titleLabel()->textColor(), UIColor::blackColor());
    // The content label begins exactly where its caption ends, so the pair reads as one line. The
    // check is relative and holds for any caption width.
    EXPECT_EQ(homework->titleContentLabel()->frame().minX(), homework->titleLabel()->frame().maxX());
    EXPECT_EQ(homework->titleContentLabel()->frame().minY(), homework->titleLabel()->frame().minY());
    EXPECT_EQ(homework->receiptStatusLabel()->text(), "已回执");
    EXPECT_EQ(homework->receiptStatusLabel()->textColor(), UIColor::colorWithRed(0.53, 0.71, 0.98));
    EXPECT_EQ(homework->receiptStatusLabel()->frame().midY(), 30) << "centred in the row";
    EXPECT_GT(homework->timeLabel()->frame().minY(), homework->titleLabel()->frame().maxY());
    EXPECT_EQ(homework->timeLabel()->text(), "");
    EXPECT_TRUE(hairline(homework));

    auto notice = MISNoticeDetailParentTitleCell::create();
    EXPECT_EQ(notice->height(), 100);
    EXPECT_EQ(notice->titleLabel()->text(), "标题:");
    EXPECT_EQ(notice->titleLabel()->frame().width(), 50);
    EXPECT_EQ(notice->receiptStatusLabel()->text(), "已回执");
    EXPECT_EQ(notice->receiptStatusLabel()->textColor(), UIColor::blackColor());
    EXPECT_EQ(notice->fromLabel()->text(), "来自:");
    EXPECT_EQ(notice->fromLabel()->textColor(), UIColor::grayColor());
    EXPECT_EQ(notice->fromContentLabel()->frame().minX(), notice->fromLabel()->frame().maxX());
    EXPECT_GT(notice->fromLabel()->frame().minY(), notice->titleLabel()->frame().maxY());
    EXPECT_GT(notice->timeLabel()->frame().minY(), notice->fromLabel()->frame().maxY());
    EXPECT_EQ(notice->titleContentLabel()->text(), "");
    EXPECT_EQ(notice->fromContentLabel()->text(), "");
    // Matches the six labels read above. The hairline sits on the row itself and is not counted.
    EXPECT_EQ(shown(notice).size(), 6u);
    EXPECT_TRUE(hairline(notice));
}

// ---- The grid -------------------------------------------------------------------------------------------------------

struct GridCase {
    const char* name;
    size_t thumbnails;
    size_t fullSize;
    // The shorter of the two lists decides: 3 thumbnails with 2 full-size pictures give 2 tiles,
    // and so do 2 with 3.
    size_t tiles;
    // Lines times kSide, plus a gap of 10 above, below and between the lines. Five pictures take
    // two lines: 162.5 + 30 = 192.5.
    double height;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GridCase. It makes a failing case print its name instead of its raw bytes.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class NoticeDetailGridTest : public NoticeDetailCellsTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(NoticeDetailGridTest, TilesFourToALineAndTheHeightOfTheirLines) {
    const auto& c = GetParam();
    auto row = MISNoticeDetailGirdImageCell::create();
    EXPECT_EQ(row->height(), 0);
    // The full-size list goes in first, because setting the thumbnails lays out tiles against the
    // list already there. With that list empty no tile appears.
    row->setImageURLs(urls("full", c.fullSize));
    row->setThumbImageURLs(urls("thumb", c.thumbnails));
    const auto tiles = shown(row);
    // Stops here on a wrong count, since the loop indexes tiles by c.tiles.
    ASSERT_EQ(tiles.size(), c.tiles);
    EXPECT_EQ(row->height(), c.height);
    EXPECT_EQ(row->heightForGirdImageView(), c.height);
    ASSERT_EQ(row->photos().size(), c.tiles);
    for (size_t i = 0; i < c.tiles; ++i) {
        SCOPED_TRACE(i);
        auto tile = std::dynamic_pointer_cast<UIImageView>(tiles[i]);
        ASSERT_TRUE(tile);
        // The tag carries the tile's index from a base of 20000; the tap test finds the sixth tile
        // by 20005.
        EXPECT_EQ(tile->tag(), 20000 + static_cast<int64_t>(i));
        // Column is i % 4 and line is i / 4. For i = 5 both are 1, so the tile's origin is
        // (101.25, 101.25).
        EXPECT_EQ(tile->frame(), (CGRect{{10 + double(i % 4) * (kSide + 10), 10 + double(i / 4) * (kSide + 10)},
                                         {kSide, kSide}}));
        EXPECT_EQ(tile->contentMode(), UIViewContentMode::ScaleAspectFill);
        EXPECT_TRUE(tile->clipsToBounds());
        EXPECT_TRUE(tile->isUserInteractionEnabled());
        EXPECT_EQ(tile->image()->name(), "Thumb_Placeholder") << "until the thumbnail arrives";
        // The photo carries the full-size address, while the tile it points back to shows the
        // thumbnail.
        EXPECT_EQ(row->photos()[i]->imageURL, urls("full", c.fullSize)[i]);
        EXPECT_EQ(row->photos()[i]->fromImageView, tile);
    }
    EXPECT_EQ(row->contentView()->backgroundColor(), UIColor::rgb(237, 237, 237));
    EXPECT_TRUE(hairline(row));
    // Every thumbnail laid out is asked for, none past the shorter list.
    auto asked = urls("thumb", c.thumbnails);
    // Cuts the expected list to the tiles laid out: of 3 thumbnails with 2 tiles, the first two
    // remain. It never grows the list, as no case has more tiles than thumbnails.
    asked.resize(c.tiles);
    EXPECT_EQ(ImageLoader::pendingURLs(), asked);
}

// Four pictures fill a line, five start the second and nine the third; the last two cases make
// each list the shorter one in turn. The names become part of the test names, so keep them unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Grids, NoticeDetailGridTest,
                         ::testing::Values(GridCase{"OnePicture", 1, 1, 1, kSide + 20},
                                           GridCase{"FourPictures", 4, 4, 4, kSide + 20},
                                           GridCase{"FivePictures", 5, 5, 5, 2 * kSide + 30},
                                           GridCase{"NinePictures", 9, 9, 9, 3 * kSide + 40},
                                           GridCase{"ThreeThumbnailsTwoFullSize", 3, 2, 2, kSide + 20},
                                           GridCase{"TwoThumbnailsThreeFullSize", 2, 3, 2, kSide + 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeDetailCellsTest, SettingTheThumbnailsAgainReplacesTheOldTiles) {
    auto row = MISNoticeDetailGirdImageCell::create();
    row->setImageURLs(urls("full", 9));
    row->setThumbImageURLs(urls("thumb", 9));
    ASSERT_EQ(shown(row).size(), 9u);
    // The snapshot keeps the old tiles alive after the row drops them, so their superview can
    // still be checked.
    const auto before = shown(row);
    row->setImageURLs(urls("full", 2));
    row->setThumbImageURLs(urls("thumb", 2));
    ASSERT_EQ(shown(row).size(), 2u);
    for (const auto& old : before) EXPECT_FALSE(old->superview()) << "old tiles gone";
    EXPECT_EQ(row->height(), kSide + 20);
    EXPECT_EQ(row->photos().size(), 2u);
    size_t lines = 0;
    for (const auto& v : row->subviews())
        if (v != row->contentView()) ++lines;
    // Counts everything on the row besides the content view, so any other view added there would
    // fail this too.
    EXPECT_EQ(lines, 1u) << "one hairline, not one per layout";
}

TEST_F(NoticeDetailCellsTest, NoThumbnailsOrNoFullSizePicturesLeaveAnEmptyRowOfThePreviousHeight) {
    auto row = MISNoticeDetailGirdImageCell::create();
    row->setImageURLs(urls("full", 5));
    row->setThumbImageURLs(urls("thumb", 5));
    ASSERT_EQ(row->height(), 2 * kSide + 30);

    // An empty list clears the tiles and the hairline but leaves the height at the 192.5 of the
    // five pictures.
    row->setThumbImageURLs({});
    EXPECT_TRUE(shown(row).empty());
    EXPECT_FALSE(hairline(row));
    EXPECT_EQ(row->height(), 2 * kSide + 30);

    row->setImageURLs({});
    row->setThumbImageURLs(urls("thumb", 3));
    EXPECT_TRUE(shown(row).empty()) << "thumbnails while the full-size list is empty";
    EXPECT_FALSE(hairline(row));
    EXPECT_EQ(row->height(), 2 * kSide + 30);
    EXPECT_EQ(row->thumbImageURLs().size(), 3u) << "the list is kept";

    // A new row has no earlier layout, so the height that remains is its initial 0.
    auto fresh = MISNoticeDetailGirdImageCell::create();
    EXPECT_TRUE(fresh->imageURLs().empty());
    fresh->setThumbImageURLs(urls("thumb", 3));
    EXPECT_TRUE(shown(fresh).empty());
    EXPECT_EQ(fresh->height(), 0);
}

TEST_F(NoticeDetailCellsTest, TappingTheSixthTileOpensTheBrowserOnTheSixthOfAllPictures) {
    auto row = MISNoticeDetailGirdImageCell::create();
    row->setImageURLs(urls("full", 7));
    row->setThumbImageURLs(urls("thumb", 7));
    showRow(row);
    driver.tap(driver.get(Driver::byTag(20005)));
    driver.settle();
    std::shared_ptr<MISPhotoBrowserController> browser;
    // The browser is looked for among the root controller's children, so opening it in another
    // way, such as presenting it, would leave the pointer empty.
    for (const auto& child : window->rootViewController()->childViewControllers())
        if (auto b = std::dynamic_pointer_cast<MISPhotoBrowserController>(child)) browser = b;
    ASSERT_TRUE(browser);
    // Counted from zero: tag 20005 less the base of 20000.
    EXPECT_EQ(browser->currentIndex(), 5);
    ASSERT_EQ(browser->photos().size(), 7u);
    // The browser gets the row's own photo objects, in the same order, not equal copies.
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(browser->photos()[i], row->photos()[i]);
    EXPECT_EQ(browser->photos()[5]->imageURL, "http://files/full6.jpg");
}

TEST_F(NoticeDetailCellsTest, TheGridIsDrawnOnItsGreyGround) {
    auto row = MISNoticeDetailGirdImageCell::create();
    row->setImageURLs(urls("full", 2));
    row->setThumbImageURLs(urls("thumb", 2));
    row->layoutIfNeeded();
    // A scale of 1 makes pixel coordinates equal to the row's points.
    auto picture = Renderer::view(*row, 1);
    ASSERT_TRUE(picture);
    // Between the second tile and the right edge: the grid's ground.
    EXPECT_EQ(testsupport::pixelAt(*picture, 300, 40), (testsupport::Pixel{237, 237, 237, 255}));
}

} // namespace detailcellstest
