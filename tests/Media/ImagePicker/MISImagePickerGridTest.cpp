// The album list and the thumbnail grid: which album opens, how the grid is laid out and
// scrolled, the check rule at the maximum, and what finishing hands back.
#include "Media/ImagePicker/PickerPagesFixture.h"

#include "Media/ImagePicker/MISImageGroupCell.h"
#include "Media/ImagePicker/MISImagePickerBottomBar.h"
#include "Media/ImagePicker/MISImagePickerHeaderBar.h"
#include "Media/ImagePicker/MISImagePickerPreviewController.h"
#include "Media/ImagePicker/MISImagePickerThumbCell.h"
#include "Messaging/MISBadgeView.h"
#include "Platform/media/PHImageManager.h"
#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;
using Image = MISImagePickerController::Image;

namespace {

class MISImagePickerGridTest : public testsupport::PickerPagesFixture {
protected:
    // The frames expected below are worked out for this width, so another screen size would change
    // the cell sizes and positions.
    CGSize screenSize() const override { return {320, 568}; }

    // The grid of the one album of `count` pictures, opened by a picker of `max`.
    std::shared_ptr<MISImagePickerThumbController> openGrid(int count, int64_t max = 9) {
        albumOf("相机胶卷", count, 2, 209);
        auto p = multiPicker();
        p->setMaxImageCount(max);
        // The block is handed over here, so a test that wants its own has to assign `limit` before
        // it calls openGrid. Left empty, the picker shows its alert at the maximum.
        p->setSeletedLimitBlock(limit);
        // A failed ASSERT returns without a value, which does not compile in a function that
        // returns a grid, so this is an EXPECT and the wait below still runs.
        EXPECT_TRUE(presentAndWait(p));
        return waitForGrid();
    }

    std::shared_ptr<MISImagePickerThumbCell> cell(const std::shared_ptr<MISImagePickerThumbController>& grid,
                                                  int64_t item) {
        // A collection view has cells only for items on screen, and asking for another one gives
        // null, so the item is scrolled into view first. This moves the grid: a check of the
        // scroll position has to come before any call of this helper. Cells are also reused, so
        // tests fetch them again instead of keeping them across scrolls.
        grid->collectionView()->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0),
                                                        UICollectionViewScrollPositionNone, false);
        driver.settle();
        return std::dynamic_pointer_cast<MISImagePickerThumbCell>(
            grid->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)));
    }
    void check(const std::shared_ptr<MISImagePickerThumbController>& grid, int64_t item) {
        // The tap toggles, so a second call for the same item unchecks it, and a call beyond the
        // maximum leaves it unchecked.
        driver.tap(cell(grid, item)->checkedButton());
    }
    // The widths of the pictures handed back (40 + the item's index, fitted into 1280).
    std::vector<double> pickedHeights() {
        // The heights tell the pictures apart when fitting has given them all the same width. Only
        // the latest hand-back is read, and without one the list stays empty, since back() must
        // not be called on an empty vector.
        std::vector<double> out;
        if (!picked.empty())
            for (const auto& image : picked.back()) out.push_back(image->size().height);
        return out;
    }

    MISImagePickerController::SeletedLimitBlock limit;
};

// The grid is 320 - 2 × 5 = 310 wide. Four cells of 73.75 make 295, and the three gaps of 5
// between them fill the remaining 15.
TEST_F(MISImagePickerGridTest, OnAScreen320WideFourColumnsOf73_75FillTheGridAndItOpensAtItsNewestPicture) {
    albumOf("相机胶卷", 30, 2, 209);
    auto p = multiPicker();
    ASSERT_TRUE(presentAndWait(p));
    runUntil([&] { return presentedStack().size() == 2; });
    auto grid = std::dynamic_pointer_cast<MISImagePickerThumbController>(presentedStack().at(1));
    ASSERT_TRUE(grid);
    // Hidden until the scroll 10 ms after appearing.
    EXPECT_TRUE(grid->view()->isHidden());
    // The offset is still 0 while the page is hidden, so the jump to the newest picture happens
    // before the user sees the grid.
    EXPECT_EQ(grid->collectionView()->contentOffset().y, 0);
    driver.advance(0.01);
    EXPECT_FALSE(grid->view()->isHidden());
    auto cv = grid->collectionView();
    EXPECT_EQ(MISImagePickerThumbCell::sizeForCell(), (CGSize{73.75, 73.75}));
    // The grid starts 5 below the top and is 54 shorter than the page: 5 above it, 5 below it and
    // 44 for the bar.
    EXPECT_EQ(cv->frame(), (CGRect{{5, 5}, {310, grid->view()->bounds().height() - 54}}));
    EXPECT_TRUE(cv->alwaysBounceVertical());
    // The last picture sits at the bottom.
    EXPECT_EQ(cv->contentOffset().y, cv->contentSize().height - cv->bounds().height());
    auto last = cell(grid, 29);
    ASSERT_TRUE(last);
    // Item 29 lies in row 29 / 4 = 7 and column 29 % 4 = 1. A cell and its gap take 73.75 + 5 =
    // 78.75, which gives the origin (78.75, 551.25).
    EXPECT_EQ(last->frame(), (CGRect{{78.75, 7 * 78.75}, {73.75, 73.75}}));
    // The tag is 1000 plus the item's index.
    EXPECT_EQ(last->tag(), 1029);
    // The button of 30 × 30 sits in the cell's top right corner: 73.75 - 30 = 43.75.
    EXPECT_EQ(last->checkedButton()->frame(), (CGRect{{43.75, 0}, {30, 30}}));
    EXPECT_EQ(last->imageView()->contentMode(), UIViewContentMode::ScaleAspectFill);
    // Thumbnails are asked at the cell's size in pixels.
    const auto requests = library->imageRequests();
    ASSERT_FALSE(requests.empty());
    // 73.75 points are 147.5 pixels on a screen of scale 2; asking in points would give a blurred
    // thumbnail.
    EXPECT_EQ(requests.back().targetSize, (CGSize{147.5, 147.5}));
    EXPECT_EQ(requests.back().deliveryMode, 1);
    // The bar at the bottom, no preview without a pick.
    auto bar = grid->footerView();
    EXPECT_EQ(bar->frame(), (CGRect{{0, grid->view()->bounds().height() - 44}, {320, 44}}));
    EXPECT_FALSE(bar->previewButton()->isEnabled());
    EXPECT_EQ(bar->backgroundColor(), UIColor::rgb(249, 249, 249));
}

// The first two albums hold three pictures each, so the count alone cannot decide between them,
// and the grid that opens belongs to the one added first.
TEST_F(MISImagePickerGridTest, TheAlbumListShowsEachAlbumWithItsCountAndATieOpensTheFirst) {
    albumOf("相机胶卷", 3, 2, 209);
    albumOf("班级活动", 3);
    albumOf("小", 1);
    ASSERT_TRUE(presentAndWait(multiPicker()));
    auto grid = waitForGrid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->title(), "相机胶卷");
    // The album list lies under the grid in the same stack, so going back reveals it without
    // presenting the picker again.
    driver.back();
    auto albums = std::dynamic_pointer_cast<MISImagePickerAlbumsController>(presentedStack().at(0));
    ASSERT_EQ(presentedStack().size(), 1u);
    EXPECT_EQ(albums->title(), "照片");
    EXPECT_EQ(albums->table()->rowHeight(), 55);
    const std::string shown = driver.snapshot();
    for (const char* row : {"\"相机胶卷 (3)\"", "\"班级活动 (3)\"", "\"小 (1)\""})
        EXPECT_NE(shown.find(row), std::string::npos) << row << "\n" << shown;
    auto row = std::dynamic_pointer_cast<MISImageGroupCell>(albums->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(row);
    // The poster is a square as high as the row, 55, and the title starts 10 to the right of it.
    EXPECT_EQ(row->posterImageView()->frame().size.width, 55);
    EXPECT_EQ(row->posterImageView()->frame().size.height, 55);
    EXPECT_EQ(row->titleLabel()->frame().origin.x, 65);
    EXPECT_EQ(row->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
    // A tap opens that album; its grid starts with nothing checked.
    driver.tapRow(albums->table(), NSIndexPath::indexPathForRow(1, 0));
    driver.advance(0.01);
    ASSERT_EQ(presentedStack().size(), 2u);
    EXPECT_EQ(presentedStack()[1]->title(), "班级活动");
    // The tapped row is deselected again, so it is not still highlighted when the user comes back
    // to the list.
    EXPECT_FALSE(albums->table()->indexPathForSelectedRow());
}

TEST_F(MISImagePickerGridTest, WithoutAlbumsTheListIsEmptyAndNoGridOpens) {
    // The album exists but holds no picture, and it must not appear as a row either.
    library->addAlbum("空", 1, 2);
    ASSERT_TRUE(presentAndWait(multiPicker()));
    runUntil([&] { return driver.overlays().empty(); });
    // The condition is never true, so this waits the full 0.2 seconds. A grid that opened late
    // would be on the stack by then and fail the size check below.
    runUntil([] { return false; }, 0.2);
    driver.settle();
    ASSERT_EQ(presentedStack().size(), 1u);
    auto albums = std::dynamic_pointer_cast<MISImagePickerAlbumsController>(presentedStack()[0]);
    EXPECT_EQ(albums->table()->numberOfRowsInSection(0), 0);
    driver.tap(Driver::byText("取消"));
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(MISImagePickerGridTest, ATenthCheckAtNineIsUndoneWithTheMaximumAlert) {
    auto grid = openGrid(12);
    for (int64_t item = 0; item < 9; ++item) check(grid, item);
    EXPECT_EQ(grid->selectedAssets->size(), 9u);
    EXPECT_EQ(grid->footerView()->count(), 9);
    // The nine checks before have left pops of their own in the log. It is emptied here so that
    // the count below covers only the refused check.
    AnimationLog::clear();
    check(grid, 10);
    // The set stays at nine and the button goes back to unselected, so what the cells show and
    // what will be handed back still agree.
    EXPECT_EQ(grid->selectedAssets->size(), 9u);
    EXPECT_FALSE(cell(grid, 10)->checkedButton()->isSelected());
    // The check button popped before it was undone (the badge pops as well).
    size_t pops = 0;
    for (const auto& a : driver.animations()) pops += a.key == "SHOW" ? 1 : 0;
    // One pop is the check button's, the other the badge's.
    EXPECT_EQ(pops, 2u);
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->title(), "你最多只能选择9张照片");
    EXPECT_EQ(driver.topAlert()->buttonTitleAtIndex(0), "我知道了");
    driver.pickButton("我知道了");
    // Unchecking makes room again.
    check(grid, 3);
    // Item 3 was unchecked just before, which brings the set from nine to eight, so this check is
    // accepted and fills it to nine again without an alert.
    check(grid, 10);
    EXPECT_EQ(grid->selectedAssets->size(), 9u);
    EXPECT_TRUE(cell(grid, 10)->checkedButton()->isSelected());
    EXPECT_FALSE(cell(grid, 3)->checkedButton()->isSelected());
}

TEST_F(MISImagePickerGridTest, ALimitBlockThatSaysNoAlertSilencesIt) {
    std::vector<int64_t> asked;
    // The block gets the maximum and a flag that says whether the alert is to be shown. Writing
    // false to the flag suppresses only the alert; the check is refused all the same.
    limit = [&asked](int64_t max, bool* show) {
        asked.push_back(max);
        *show = false;
    };
    auto grid = openGrid(3, 1);
    check(grid, 0);
    check(grid, 1);
    // The block is asked once, for the second check. The first one is within the maximum of 1 and
    // does not reach it.
    EXPECT_EQ(asked, (std::vector<int64_t>{1}));
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(grid->selectedAssets->size(), 1u);
    EXPECT_FALSE(cell(grid, 1)->checkedButton()->isSelected());
}

struct Maximum {
    const char* name;
    int64_t max;
    const char* title;
};

// The grid's fixture is already a test class, so only the parameter interface is added to it;
// TestWithParam would bring in a second ::testing::Test base.
class GridMaximumTest : public MISImagePickerGridTest, public ::testing::WithParamInterface<Maximum> {};

// A maximum below zero does not mean "no limit": it refuses the very first check as zero does, and
// the alert shows the number as it was set.
INSTANTIATE_TEST_SUITE_P(Maximums, GridMaximumTest,
                         ::testing::Values(Maximum{"Zero", 0, "你最多只能选择0张照片"},
                                           Maximum{"BelowZero", -1, "你最多只能选择-1张照片"}),
                         [](const ::testing::TestParamInfo<Maximum>& info) { return std::string(info.param.name); });

TEST_P(GridMaximumTest, NothingCanBeChecked) {
    auto grid = openGrid(2, GetParam().max);
    // The second round shows that the refusal left nothing behind. If the item had stayed checked
    // inside, the second tap would uncheck it and no alert would come up.
    for (int round = 0; round < 2; ++round) {
        check(grid, 0);
        EXPECT_TRUE(grid->selectedAssets->empty());
        EXPECT_FALSE(cell(grid, 0)->checkedButton()->isSelected());
        ASSERT_TRUE(driver.topAlert());
        EXPECT_EQ(driver.topAlert()->title(), GetParam().title);
        // The alert has to be closed before the next round, so that the one found then is a new
        // one.
        driver.pickButton(0);
    }
}

TEST_F(MISImagePickerGridTest, FinishingHandsBackThePicturesInCheckingOrderWithoutThoseThatYieldNone) {
    const auto album = library->addAlbum("相机胶卷", 2, 209);
    library->addPhoto(album, testsupport::redPNG(40, 10), 1); // A
    library->addPhoto(album, testsupport::redPNG(40, 20), 2); // B
    library->addPhoto(album, testsupport::redPNG(40, 40), 3); // C
    library->addPhoto(album, "not a picture", 4);             // D
    auto p = multiPicker();
    ASSERT_TRUE(presentAndWait(p));
    auto grid = waitForGrid();
    ASSERT_TRUE(grid);
    // The checking order is C, D, A, B, different from the album's, so a result sorted by position
    // would be noticed. D's data is no picture; it is left out and the others keep their order.
    for (int64_t item : {2, 3, 0, 1}) check(grid, item);
    auto bar = grid->footerView();
    EXPECT_TRUE(bar->confirmButton()->isEnabled());
    driver.tap(bar->confirmButton());
    // The pictures are not there as soon as the tap returns, so the test waits for the hand-back
    // before it reads anything.
    ASSERT_TRUE(runUntil([&] { return !picked.empty(); }));
    driver.settle();
    // C, A, B fitted into 1280 × 1280 (40 points wide at most: 1280 wide each).
    EXPECT_EQ(pickedHeights(), (std::vector<double>{1280, 320, 640}));
    // The caller's block may present something itself, which needs the picker to be off the screen
    // by then.
    EXPECT_TRUE(pickerGoneBeforeBlock);
    EXPECT_TRUE(driver.overlays().empty());
}

TEST_F(MISImagePickerGridTest, FinishingWithoutABlockOnlyCloses) {
    albumOf("相机胶卷", 2, 2, 209);
    // The picker is created directly and not through multiPicker, so that it has no block to hand
    // pictures to. Confirming must then still close it and leave no overlay behind.
    auto p = MISImagePickerController::create();
    ASSERT_TRUE(presentAndWait(p));
    auto grid = waitForGrid();
    ASSERT_TRUE(grid);
    check(grid, 0);
    driver.tap(grid->footerView()->confirmButton());
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(driver.overlays().empty());
}

TEST_F(MISImagePickerGridTest, AnotherAlbumStartsWithNothingChecked) {
    albumOf("相机胶卷", 4, 2, 209);
    albumOf("班级活动", 2);
    ASSERT_TRUE(presentAndWait(multiPicker()));
    auto grid = waitForGrid();
    // One picture is checked in the first album, so an empty set in the second one shows that the
    // choice is not carried over from grid to grid.
    check(grid, 0);
    EXPECT_EQ(grid->footerView()->count(), 1);
    driver.back();
    auto albums = std::dynamic_pointer_cast<MISImagePickerAlbumsController>(presentedStack().at(0));
    driver.tapRow(albums->table(), NSIndexPath::indexPathForRow(1, 0));
    driver.advance(0.01);
    auto other = std::dynamic_pointer_cast<MISImagePickerThumbController>(presentedStack().at(1));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->selectedAssets->empty());
    EXPECT_EQ(other->footerView()->count(), 0);
    EXPECT_FALSE(cell(other, 0)->checkedButton()->isSelected());
}

TEST_F(MISImagePickerGridTest, ACellShowsOnlyTheThumbnailOfItsCurrentAsset) {
    albumOf("相机胶卷", 2, 2, 209);
    auto manager = platform::media::PHImageManager::defaultManager();
    // From here on the thumbnails are held back until the test delivers them by index, which lets
    // it choose the order in which they arrive.
    manager->setHoldsResults(true);
    ASSERT_TRUE(presentAndWait(multiPicker()));
    runUntil([&] { return presentedStack().size() == 2; });
    driver.advance(0.01);
    auto grid = std::dynamic_pointer_cast<MISImagePickerThumbController>(presentedStack().at(1));
    auto first = cell(grid, 0);
    // The number of results held so far is also the index the next request will get.
    const size_t before = manager->heldResultCount();
    // The cell is handed the second asset while the first one's thumbnail is on its way.
    first->updateCellWithObj(grid->assets[1]);
    ASSERT_EQ(manager->heldResultCount(), before + 1);
    manager->deliverHeldResult(before);
    // The pictures are 40 plus their index wide, so 41 means the second asset and 40 would be the
    // first.
    EXPECT_EQ(first->imageView()->image()->size().width, 41);
    // The first cell's first request, late, is dropped.
    manager->deliverHeldResult(0);
    // If the late result were accepted, the width would fall back to 40 and the cell would show a
    // picture that no longer belongs to it.
    EXPECT_EQ(first->imageView()->image()->size().width, 41);
}

TEST_F(MISImagePickerGridTest, ThePreviewOpensAtTheTappedPictureOrOverTheCheckedOnes) {
    std::vector<int64_t> asked;
    limit = [&asked](int64_t max, bool*) { asked.push_back(max); };
    auto grid = openGrid(5);
    // A tap on the picture itself, not on its check button, opens the preview over the whole album
    // at that picture.
    driver.tapItem(grid->collectionView(), NSIndexPath::indexPathForItem(3, 0));
    driver.settle();
    auto preview = std::dynamic_pointer_cast<MISImagePickerPreviewController>(presentedStack().back());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->currentIndex, 3);
    EXPECT_EQ(preview->assets.size(), 5u);
    // Both pages hold the same set, not two equal ones, so a check made in the preview also counts
    // in the grid.
    EXPECT_EQ(preview->selectedAssets, grid->selectedAssets);
    EXPECT_EQ(preview->maxImageCount, 9);
    ASSERT_TRUE(preview->seletedLimitBlock);
    // Calling the block by hand shows that it is the one given to the picker. Null is possible for
    // the flag only because this test's block does not touch it.
    preview->seletedLimitBlock(9, nullptr);
    EXPECT_EQ(asked, (std::vector<int64_t>{9}));
    driver.tap(preview->headerView()->backButton());
    driver.advance(0.01);

    // Item 4 is checked before item 1, so the preview's first picture must be number 4: this
    // preview follows the checking order, not the album's.
    check(grid, 4);
    check(grid, 1);
    driver.tap(grid->footerView()->previewButton());
    preview = std::dynamic_pointer_cast<MISImagePickerPreviewController>(presentedStack().back());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->currentIndex, 0);
    ASSERT_EQ(preview->assets.size(), 2u);
    EXPECT_TRUE(MISImagePickerAssets::same(preview->assets[0], grid->assets[4]));
    // This preview contains only pictures that are already checked, and it gets no limit block,
    // unlike the one opened by a tap on a picture.
    EXPECT_FALSE(preview->seletedLimitBlock);
    // Confirming there finishes through the grid.
    driver.tap(preview->footerView()->confirmButton());
    ASSERT_TRUE(runUntil([&] { return !picked.empty(); }));
    EXPECT_EQ(picked[0].size(), 2u);
}

} // namespace
