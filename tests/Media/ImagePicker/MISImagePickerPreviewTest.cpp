// The full-screen preview, its pages and its bars: page recycling, the current page, the
// check rule, the bars' states, zooming and taps, and late pictures on reused pages.
#include "Media/ImagePicker/PickerPagesFixture.h"

#include "Media/ImagePicker/MISImagePickerBottomBar.h"
#include "Media/ImagePicker/MISImagePickerHeaderBar.h"
#include "Media/ImagePicker/MISImagePickerPhotoView.h"
#include "Media/ImagePicker/MISImagePickerPreviewController.h"
#include "Media/ImagePicker/MISImagePickerThumbCell.h"
#include "Messaging/MISBadgeView.h"
#include "Platform/media/PHImageManager.h"
#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

#include <set>

using namespace platform::ui;

namespace {

class MISImagePickerPreviewTest : public testsupport::PickerPagesFixture {
protected:
    // The assets of one album of `count` pictures (the i-th 40 + i pixels wide).
    std::vector<std::any> assets(int count) {
        albumOf("相机胶卷", count, 2, 209);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. If the load failed, `at(0)` below throws instead of reading past the
        // end.
        EXPECT_TRUE(loadAlbums());
        return manager()->albums.at(0)->assets;
    }

    // Everything is set before the push, because showing the preview reads it: the start page, the
    // header's check and the footer's count. `selectedAssets` shares the test's vector rather than
    // copying it, so a tap on the check button shows up in `selected` directly.
    std::shared_ptr<MISImagePickerPreviewController> open(std::vector<std::any> pages, int64_t current = 0,
                                                           int64_t max = 9) {
        auto preview = MISImagePickerPreviewController::create();
        preview->assets = std::move(pages);
        preview->selectedAssets = selected;
        preview->currentIndex = current;
        preview->maxImageCount = max;
        preview->selectedFinishBlock = [this] { ++finished; };
        screen->navigationController()->pushViewController(preview, false);
        driver.settle();
        return preview;
    }

    // The page shown at an index, its picture's width (0 without one).
    static double pictureWidth(const std::shared_ptr<MISImagePickerPreviewController>& preview, int64_t index) {
        for (const auto& page : preview->visiblePhotoViewSet())
            if (page->tag() == 1000 + index)
                return page->imageView()->image() ? page->imageView()->image()->size().width : 0;
        return -1;
    }

    // Counts in slots of the scroll view, which are 395 wide (the screen's 375 plus 20), not in
    // screen widths: 1.5 pages is an offset of 592.5.
    static void scrollTo(const std::shared_ptr<MISImagePickerPreviewController>& preview, double pages) {
        auto scroll = preview->scrollView();
        scroll->setContentOffset(CGPoint{pages * scroll->frame().width(), 0});
    }

    std::shared_ptr<std::vector<std::any>> selected = std::make_shared<std::vector<std::any>>();
    int finished = 0;
};

TEST_F(MISImagePickerPreviewTest, ThePreviewIsLaidOutFullScreenWithTranslucentBarsOverItsPages) {
    auto preview = open(assets(3), 1);
    const double W = 375, H = 667;
    EXPECT_EQ(preview->view()->backgroundColor(), UIColor::blackColor());
    EXPECT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden());
    EXPECT_TRUE(screen->navigationController()->isNavigationBarHidden());
    // Ten points wider than the screen on each side. Paging moves by the scroll view's own width,
    // so each step is 395 and neighbouring pages have a gap of 20 between them that is out of
    // sight at rest.
    EXPECT_EQ(preview->scrollView()->frame(), (CGRect{{-10, 0}, {W + 20, H}}));
    EXPECT_TRUE(preview->scrollView()->isPagingEnabled());
    // The height of 0 leaves nothing to scroll vertically; sideways the three slots make 1185.
    EXPECT_EQ(preview->scrollView()->contentSize(), (CGSize{3 * (W + 20), 0}));
    EXPECT_EQ(preview->scrollView()->contentOffset(), (CGPoint{W + 20, 0}));
    EXPECT_EQ(preview->headerView()->frame(), (CGRect{{0, 0}, {W, 64}}));
    EXPECT_EQ(preview->headerView()->backgroundColor(), UIColor::colorWithWhite(0, 0.5));
    EXPECT_EQ(preview->footerView()->frame(), (CGRect{{0, H - 44}, {W, 44}}));
    EXPECT_TRUE(preview->footerView()->previewButton()->isHidden());
    EXPECT_TRUE(preview->footerView()->line()->isHidden());
    const auto& subviews = preview->view()->subviews();
    ASSERT_EQ(subviews.size(), 3u);
    // The scroll view has to be the first subview: later ones are drawn on top, and the half-clear
    // bars lie over the pages.
    EXPECT_EQ(subviews[0], preview->scrollView());
    EXPECT_EQ(subviews[2], preview->footerView());
    // The page of the current picture, 10 points into its slot.
    ASSERT_EQ(preview->visiblePhotoViewSet().size(), 1u);
    // Slot 1 starts at 395, and the page sits at 405. Take away the offset of 395 and the scroll
    // view's own -10, and the page's left edge falls on the screen's 0.
    EXPECT_EQ(preview->visiblePhotoViewSet()[0]->frame(), (CGRect{{W + 20 + 10, 0}, {W, H}}));
    EXPECT_EQ(pictureWidth(preview, 1), 41);

    // Leaving shows the bars of the stack again.
    driver.tap(preview->headerView()->backButton());
    EXPECT_FALSE(screen->navigationController()->isNavigationBarHidden());
    EXPECT_FALSE(UIApplication::sharedApplication()->isStatusBarHidden());
    EXPECT_EQ(screen->navigationController()->topViewController(), screen);
}

TEST_F(MISImagePickerPreviewTest, APreviewOfOneAssetShowsItsPageAndNeverRecycles) {
    auto preview = open(assets(1));
    // Covers offsets inside the page, before it and far beyond it. Even at 3.0, where no part of
    // the page is in view, it must stay in the visible set, or coming back to 0.0 would need a
    // page that has been put aside.
    for (double offset : {0.0, 0.6, -0.5, 3.0, 0.0}) {
        scrollTo(preview, offset);
        ASSERT_EQ(preview->visiblePhotoViewSet().size(), 1u) << offset;
        EXPECT_EQ(preview->visiblePhotoViewSet()[0]->tag(), 1000);
        EXPECT_TRUE(preview->reusablePhotoViewSet().empty()) << offset;
    }
}

TEST_F(MISImagePickerPreviewTest, AcrossTwentyPagesOnlyTheShownPagesAndTwoSparesExist) {
    auto preview = open(assets(20));
    // Gathers page objects over the whole run. A recycled page is the same object and counts once,
    // so the size of the set is the number of views made, not of pages passed.
    std::set<MISImagePickerPhotoView*> made;
    auto count = [&] {
        for (const auto& p : preview->visiblePhotoViewSet()) made.insert(p.get());
        for (const auto& p : preview->reusablePhotoViewSet()) made.insert(p.get());
        EXPECT_LE(preview->reusablePhotoViewSet().size(), 2u);
    };
    // 38 half steps end at 19.0, the last of the twenty pages. Odd steps stop between two pages
    // and need both; even steps stop on one.
    for (int step = 1; step <= 38; ++step) {
        // Half a page at a time: two pages are in view between the stops.
        scrollTo(preview, step / 2.0);
        count();
        EXPECT_EQ(preview->visiblePhotoViewSet().size(), step % 2 ? 2u : 1u) << step;
    }
    // Two pages in view at most, plus the two spares. A page made anew for each index would bring
    // this to 20.
    EXPECT_LE(made.size(), 4u);
    EXPECT_EQ(preview->currentIndex, 19);
    // The pages shown hold the pictures of their places.
    driver.settle();
    // The i-th picture is 40 + i wide, so page 19 must show 59. A recycled page still holding an
    // earlier picture would give a smaller number.
    EXPECT_EQ(pictureWidth(preview, 19), 59);
    // Going back needs page 18 again, so a page has to take on a picture it may not have held
    // last.
    driver.swipePage(preview->scrollView(), -1);
    EXPECT_EQ(preview->currentIndex, 18);
    EXPECT_EQ(pictureWidth(preview, 18), 58);
}

// One scroll position, in pages, and the index expected after it. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores.
struct Offset {
    const char* name;
    double pages;
    int64_t index;
};

class PreviewIndexTest : public MISImagePickerPreviewTest, public ::testing::WithParamInterface<Offset> {};

// The offset is rounded to the nearest page: 1.4 gives 1, while 1.5 and 1.6 give 2. With three
// pages, -0.6 and 3.6 round to -1 and 4, which don't exist, and the index then stays as it was.
// Starting from 1 makes that visible, since clamping to the nearest end would give 0 or 2.
INSTANTIATE_TEST_SUITE_P(Offsets, PreviewIndexTest,
                         ::testing::Values(Offset{"LessThanHalfStays", 1.4, 1}, Offset{"ExactlyHalfMovesOn", 1.5, 2},
                                           Offset{"MoreThanHalfMovesOn", 1.6, 2}, Offset{"BeforeTheFirstKeepsIt", -0.6, 1},
                                           Offset{"PastTheLastKeepsIt", 3.6, 1}),
                         [](const ::testing::TestParamInfo<Offset>& info) { return std::string(info.param.name); });

TEST_P(PreviewIndexTest, TheCurrentPageIsTheNearestOne) {
    auto preview = open(assets(3), 1);
    scrollTo(preview, GetParam().pages);
    EXPECT_EQ(preview->currentIndex, GetParam().index);
}

TEST_F(MISImagePickerPreviewTest, TheHeaderShowsWhetherTheCurrentPictureIsChosen) {
    auto pages = assets(3);
    // Chosen before the preview opens and lying two pages away, so the header has to look the
    // picture up again on each page change; the footer counts the whole selection, whichever page
    // is shown.
    selected->push_back(pages[2]);
    auto preview = open(pages, 0);
    EXPECT_FALSE(preview->headerView()->checkButton()->isSelected());
    driver.swipePage(preview->scrollView(), 1);
    driver.swipePage(preview->scrollView(), 1);
    EXPECT_EQ(preview->currentIndex, 2);
    EXPECT_TRUE(preview->headerView()->checkButton()->isSelected());
    EXPECT_EQ(preview->footerView()->count(), 1);
}

TEST_F(MISImagePickerPreviewTest, ACheckAtTheMaximumIsRefusedWithTheAlertAndTheButtonShownOff) {
    auto pages = assets(4);
    *selected = {pages[0], pages[1]};
    auto preview = open(pages, 3, 2);
    // The tap would turn the button on, but two of two are already chosen. The refusal has to undo
    // that, or the header would show a check for a picture that is not in `selected`.
    driver.tap(preview->headerView()->checkButton());
    EXPECT_EQ(selected->size(), 2u);
    EXPECT_FALSE(preview->headerView()->checkButton()->isSelected());
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->title(), "你最多只能选择2张照片");
    EXPECT_EQ(driver.topAlert()->message(), "");
    // The alert must be gone before the second half, where `topAlert()` being null is the proof
    // that no new one came up.
    driver.pickButton("我知道了");

    // A limit block that says no alert silences it; a maximum below 0 refuses as well.
    std::vector<int64_t> asked;
    preview->seletedLimitBlock = [&asked](int64_t max, bool* show) {
        asked.push_back(max);
        *show = false;
    };
    // Changed while the preview is open, so the limit has to be read at each tap. The comparison
    // must also be signed: as an unsigned number, -1 would be larger than any count and let the
    // picture in. The block still gets the -1 as it is.
    preview->maxImageCount = -1;
    driver.tap(preview->headerView()->checkButton());
    EXPECT_EQ(asked, (std::vector<int64_t>{-1}));
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(selected->size(), 2u);
}

TEST_F(MISImagePickerPreviewTest, UncheckingTheLastPictureTurnsTheBarOffAndCheckingAgainPopsTheBadge) {
    auto pages = assets(2);
    *selected = {pages[0]};
    auto preview = open(pages, 0);
    auto bar = preview->footerView();
    EXPECT_TRUE(bar->confirmButton()->isEnabled());
    EXPECT_FALSE(bar->countLabel()->isHidden());
    // The first tap takes the only picture out, the second puts it back. Both go through the
    // shared vector, and the footer has to follow at once, because its confirm button may only
    // work while something is chosen.
    driver.tap(preview->headerView()->checkButton());
    EXPECT_TRUE(selected->empty());
    EXPECT_FALSE(bar->confirmButton()->isEnabled());
    EXPECT_TRUE(bar->countLabel()->isHidden());
    driver.tap(preview->headerView()->checkButton());
    ASSERT_EQ(selected->size(), 1u);
    EXPECT_TRUE(bar->confirmButton()->isEnabled());
    EXPECT_EQ(bar->countLabel()->badgeValue(), 1);
    driver.tap(bar->confirmButton());
    EXPECT_EQ(finished, 1);
}

TEST_F(MISImagePickerPreviewTest, ASingleTapHidesTheBarsAFifthOfASecondLaterAndADoubleTapZoomsInstead) {
    auto preview = open(assets(2));
    auto page = preview->visiblePhotoViewSet().at(0);
    driver.tap(page);
    EXPECT_FALSE(preview->footerView()->isHidden());
    // At 0.1 after the tap nothing has changed yet; at 0.25 the bars are gone. The pause leaves
    // time for a second tap, which would make it a double tap.
    driver.advance(0.1);
    EXPECT_EQ(preview->footerView()->alpha(), 1);
    driver.advance(0.15);
    EXPECT_TRUE(preview->footerView()->isHidden());
    EXPECT_TRUE(preview->headerView()->isHidden());
    EXPECT_EQ(preview->headerView()->alpha(), 0);
    driver.tapAt(page, CGPoint{100, 100});
    driver.advance(0.25);
    EXPECT_FALSE(preview->footerView()->isHidden());
    EXPECT_EQ(preview->footerView()->alpha(), 1);

    // A double tap: to 1.5, then back to the smallest; the bars stay.
    const double minimum = page->minimumZoomScale();
    driver.doubleTap(page, CGPoint{100, 300});
    // Long enough for the zoom to finish and for the single tap's delay to pass. If a double tap
    // also counted as a single one, the bars would be hidden by now.
    driver.advance(1);
    EXPECT_EQ(page->zoomScale(), 1.5);
    EXPECT_FALSE(preview->footerView()->isHidden());
    driver.doubleTap(page, CGPoint{100, 300});
    driver.advance(1);
    EXPECT_EQ(page->zoomScale(), minimum);
    EXPECT_FALSE(preview->footerView()->isHidden());
}

TEST_F(MISImagePickerPreviewTest, ALatePictureForAReusedPageIsDropped) {
    auto pages = assets(2);
    auto manager = platform::media::PHImageManager::defaultManager();
    // Turned on only after `assets()` has loaded the album, so that the four results counted below
    // are all from the page's two requests.
    manager->setHoldsResults(true);
    auto page = MISImagePickerPhotoView::initWithFrame(CGRect{{0, 0}, {375, 667}});
    page->setAsset(pages[0]);
    page->prepareForReuse();
    page->setAsset(pages[1]);
    // Each request brings a quick picture and then the full one.
    ASSERT_EQ(manager->heldResultCount(), 4u);
    // Results 0 and 1 belong to the first asset, 2 and 3 to the second. A delivered result leaves
    // the list, so the one behind it moves up and index 2 is delivered twice.
    manager->deliverHeldResult(2);
    manager->deliverHeldResult(2);
    EXPECT_EQ(page->imageView()->image()->size().width, 41);
    // Now the first asset's pictures arrive, after the page has moved on. They are 40 wide, so a
    // width still at 41 shows that the page checks which request a picture belongs to before
    // showing it.
    manager->deliverHeldResult(0);
    manager->deliverHeldResult(0);
    EXPECT_EQ(page->imageView()->image()->size().width, 41);
}

struct PictureFit {
    const char* name;
    int w, h;
    double zoom;
    CGRect frame;
};

class PhotoViewFitTest : public MISImagePickerPreviewTest, public ::testing::WithParamInterface<PictureFit> {};

// The zoom is the smaller of 375 / w and 667 / h, or 0.8 when the picture is smaller than the
// page: 750 × 1000 gives min(0.5, 0.667) = 0.5. The frame is always 375 wide and keeps the
// picture's shape, and y is half the space left over, rounded down: (667 - 500) / 2 = 83.5 gives
// 83, and (667 - 1500) / 2 = -416.5 gives -417. The small tall picture gets (667 - 750) / 2 =
// -41.5, so -42, which is then multiplied by 0.8.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PhotoViewFitTest,
    ::testing::Values(PictureFit{"LargeFitsTheWidth", 750, 1000, 0.5, CGRect{{0, 83}, {375, 500}}},
                      PictureFit{"TallFitsTheHeight", 667, 2668, 0.25, CGRect{{0, -417}, {375, 1500}}},
                      PictureFit{"SmallWideStartsAt08", 100, 50, 0.8, CGRect{{0, 239}, {375, 187.5}}},
                      PictureFit{"SmallTallMovesByTheZoom", 100, 200, 0.8, CGRect{{0, -42 * 0.8}, {375, 750}}}),
    [](const ::testing::TestParamInfo<PictureFit>& info) { return std::string(info.param.name); });

TEST_P(PhotoViewFitTest, ThePictureStartsFittedOrAt08) {
    auto page = MISImagePickerPhotoView::initWithFrame(CGRect{{0, 0}, {375, 667}});
    page->setImage(UIImage::placeholder("p", CGSize{double(GetParam().w), double(GetParam().h)}, 1));
    EXPECT_DOUBLE_EQ(page->minimumZoomScale(), GetParam().zoom);
    EXPECT_DOUBLE_EQ(page->zoomScale(), GetParam().zoom);
    EXPECT_EQ(page->maximumZoomScale(), 1.5);
    const CGRect f = page->imageView()->frame();
    EXPECT_DOUBLE_EQ(f.origin.y, GetParam().frame.origin.y);
    EXPECT_DOUBLE_EQ(f.size.width, GetParam().frame.size.width);
    EXPECT_DOUBLE_EQ(f.size.height, GetParam().frame.size.height);
    // A picture without a size is not laid out.
    auto blank = MISImagePickerPhotoView::initWithFrame(CGRect{{0, 0}, {375, 667}});
    // The fit divides by the picture's width, so a width of 0 has no usable result. The page keeps
    // a zoom of 1 as both current and largest value.
    blank->setImage(UIImage::placeholder("none", CGSize{0, 10}, 1));
    EXPECT_EQ(blank->zoomScale(), 1);
    EXPECT_EQ(blank->maximumZoomScale(), 1);
}

TEST_F(MISImagePickerPreviewTest, ZoomingKeepsASmallPictureInTheMiddleOfThePage) {
    auto page = MISImagePickerPhotoView::initWithFrame(CGRect{{0, 0}, {375, 667}});
    page->setImage(UIImage::placeholder("p", CGSize{100, 50}, 1));
    page->setZoomScale(1.5);
    // The content is the picture's 375 × 187.5 frame at 1.5 over 0.8.
    const CGSize content = page->contentSize();
    // The frame grows by 1.5 / 0.8 = 1.875 to about 703 × 352. That is wider than the page, so the
    // centre's x is half the content, about 351.6. It is lower than the page, so the missing 315.4
    // is added to the height and y becomes 333.5, the middle of the page.
    EXPECT_EQ(page->imageView()->center(),
              (CGPoint{(content.width + std::max(375 - content.width, 0.0)) / 2,
                       (content.height + std::max(667 - content.height, 0.0)) / 2}));
    EXPECT_DOUBLE_EQ(page->imageView()->center().y, 667.0 / 2);
}

TEST_F(MISImagePickerPreviewTest, TheBottomBarTurnsOnWithACountAndPopsItsBadge) {
    auto bar = MISImagePickerBottomBar::initWithFrame(CGRect{{0, 300}, {320, 44}});
    screen->view()->addSubview(bar);
    driver.settle();
    EXPECT_EQ(bar->backgroundColor(), UIColor::rgb(0, 138, 224));
    EXPECT_EQ(bar->previewButton()->frame(), (CGRect{{15, 0}, {96, 44}}));
    // Ends at 305, leaving 15 on the right to match the preview button's 15 on the left.
    EXPECT_EQ(bar->confirmButton()->frame(), (CGRect{{257, 0}, {48, 44}}));
    EXPECT_EQ(bar->line()->frame(), (CGRect{{0, 0}, {320, 0.5}}));
    EXPECT_EQ(bar->subviews().size(), 4u);
    EXPECT_EQ(bar->subviews()[2], bar->countLabel());
    EXPECT_FALSE(bar->previewButton()->isEnabled());
    EXPECT_FALSE(bar->confirmButton()->isEnabled());
    EXPECT_EQ(bar->previewButton()->titleColorForState(UIControlStateDisabled),
              UIColor::blackColor().colorWithAlphaComponent(0.5));
    EXPECT_EQ(bar->countLabel()->backgroundColor(), UIColor::rgb(50, 137, 228));

    bar->setCount(1);
    EXPECT_TRUE(bar->previewButton()->isEnabled());
    EXPECT_TRUE(bar->confirmButton()->isEnabled());
    EXPECT_FALSE(bar->countLabel()->isHidden());
    EXPECT_EQ(bar->countLabel()->label()->text(), "1");
    EXPECT_TRUE(bar->countLabel()->layer().animationForKey("SHOW"));
    // The badge is placed by layout, so its frame is read only after this. Its right edge then
    // overlaps the confirm button by 10 points (257 + 10 = 267), and its centre is at half the
    // bar's 44.
    driver.settle();
    EXPECT_EQ(bar->countLabel()->frame().maxX(), bar->confirmButton()->frame().minX() + 10);
    EXPECT_EQ(bar->countLabel()->center().y, 22);

    bar->setCount(0);
    EXPECT_FALSE(bar->previewButton()->isEnabled());
    EXPECT_FALSE(bar->confirmButton()->isEnabled());
    EXPECT_TRUE(bar->countLabel()->isHidden());
    EXPECT_FALSE(bar->countLabel()->layer().animationForKey("SHOW"));

    int previews = 0, confirms = 0;
    bar->previewBlock = [&] { ++previews; };
    bar->confirmBlock = [&] { ++confirms; };
    // A count above 0 is needed before the taps: at 0 both buttons are disabled and neither block
    // would run. From 120 the badge shows "99+", while the bar itself still takes the full number.
    bar->setCount(120);
    EXPECT_EQ(bar->countLabel()->label()->text(), "99+");
    driver.tap(bar->previewButton());
    driver.tap(bar->confirmButton());
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(confirms, 1);
}

TEST_F(MISImagePickerPreviewTest, TheHeaderCheckPopsAndReportsWhileSetCheckedOnlyShows) {
    auto bar = MISImagePickerHeaderBar::initWithFrame(CGRect{{0, 0}, {375, 64}});
    screen->view()->addSubview(bar);
    driver.settle();
    EXPECT_EQ(bar->backButton()->frame(), (CGRect{{15, 20}, {112.5, 44}}));
    EXPECT_EQ(bar->checkButton()->frame(), (CGRect{{311, 20}, {64, 44}}));
    std::vector<bool> reported;
    bar->checkBlock = [&](bool checked) { reported.push_back(checked); };
    // Lets a caller bring the button in line with the current picture. It must not report: the
    // block would take it for a tap and change the selection.
    bar->setChecked(true);
    EXPECT_TRUE(bar->checkButton()->isSelected());
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(bar->checkButton()->layer().animationForKey("SHOW"));
    // The button was on, so the tap turns it off and the block gets the new state, false, not the
    // one before the tap. The pop runs for unchecking too.
    bar->checkButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(bar->checkButton()->isSelected());
    EXPECT_TRUE(bar->checkButton()->layer().animationForKey("SHOW"));
    EXPECT_EQ(reported, (std::vector<bool>{false}));
}

TEST_F(MISImagePickerPreviewTest, ChecksMadeInThePreviewShowInTheGridOnReturn) {
    albumOf("相机胶卷", 3, 2, 209);
    ASSERT_TRUE(presentAndWait(multiPicker()));
    auto grid = waitForGrid();
    ASSERT_TRUE(grid);
    // The preview opens on the tapped item, so checking there must mark item 1 of the grid and no
    // other place.
    driver.tapItem(grid->collectionView(), NSIndexPath::indexPathForItem(1, 0));
    auto preview = std::dynamic_pointer_cast<MISImagePickerPreviewController>(presentedStack().back());
    ASSERT_TRUE(preview);
    driver.tap(preview->headerView()->checkButton());
    driver.tap(preview->headerView()->backButton());
    // The grid is brought up to date on the way back, so the clock has to move a little before its
    // footer and cells are read.
    driver.advance(0.01);
    EXPECT_EQ(grid->footerView()->count(), 1);
    auto cell = std::dynamic_pointer_cast<MISImagePickerThumbCell>(
        grid->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0)));
    // A collection view gives no cell for an item that is not on screen, so this is tested before
    // the button is read.
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->checkedButton()->isSelected());
}

} // namespace
