// The photo browser over the key window: the fitted geometry, paging with reuse and
// prefetching, the progress ring and the failure note, zooming and closing by taps,
// and saving the full picture to the photo album.
#include "support/Pictures.h"
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"
#include "Media/PhotoBrowser/MISPhotoView.h"

#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIPageControl.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

using namespace platform::ui;
using testsupport::Pixel;

namespace {

// The same string is the loader's key for a picture, so tests pass it to completeLoad, failLoad
// and reportProgress to reach one page's load.
std::string browserURL(int i) { return "http://pics.example/p" + std::to_string(i) + ".png"; }

std::shared_ptr<UIImage> browserPicture(int w, int h) {
    return UIImage::imageWithData(testsupport::redPNG(w, h));
}

} // namespace

// Puts a window with one thumbnail under the browser and holds the picture loads, so that a test
// decides when, and whether, a load ends.
class PhotoBrowserTest : public testsupport::UIFixture {
protected:
    // The screen and the window get the same bounds, because the frames expected below are worked
    // out from a page of 320 × 568. The root is shown before a browser is opened, since show()
    // attaches the browser to it as a child.
    void SetUp() override {
        UIFixture::SetUp();
        const CGRect bounds{{0, 0}, {320, 568}};
        UIScreen::mainScreen()->setBounds(bounds);
        window->setFrame(bounds);
        root = UIViewController::create();
        thumb = UIImageView::initWithFrame(CGRect{{20, 100}, {60, 60}});
        thumb->setImage(browserPicture(6, 3));
        root->view()->addSubview(thumb);
        show(root);
        // From here a load stays pending until completeLoad or failLoad is called for its URL.
        ImageLoader::setHoldsLoads(true);
    }

    // Only the picture at `index` gets the thumbnail to grow from. With `image` given it counts as
    // loaded; with nullptr it has to come through the held loader. The other pictures have just a
    // URL.
    std::shared_ptr<MISPhotoBrowserController> open(int count, int64_t index = 0,
                                                    std::shared_ptr<UIImage> image = nullptr) {
        std::vector<std::shared_ptr<MISPhoto>> photos;
        for (int i = 0; i < count; ++i) {
            auto p = MISPhoto::create();
            p->imageURL = browserURL(i);
            p->index = i;
            if (i == index) {
                p->fromImageView = thumb;
                p->image = image;
            }
            photos.push_back(p);
        }
        auto browser = MISPhotoBrowserController::create();
        browser->setPhotos(photos);
        browser->setCurrentIndex(index);
        browser->show();
        // The grow animation lasts 0.25 s, so tests that need it finished advance the clock by 0.3
        // themselves.
        driver.settle();
        return browser;
    }
    // Finds a page on screen by its tag: picture 3 has tag 1003. nullptr means the picture has no
    // visible page, even if its former view waits in the reserve.
    std::shared_ptr<MISPhotoView> page(const std::shared_ptr<MISPhotoBrowserController>& b, int64_t index) {
        for (const auto& p : b->visiblePhotoViewSet())
            if (p->tag() == 1000 + index) return p;
        return nullptr;
    }

    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UIImageView> thumb;
};

// ---- Geometry --------------------------------------------------------------------------------------

struct FitCase {
    const char* name;
    int w, h;
    // The expected minimum zoom, at which the picture is as wide as the page.
    double zoom;
    CGRect frame;
};
// googletest finds this overload by argument lookup and prints the name instead of the struct's
// raw bytes.
inline void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class PhotoFitTest : public PhotoBrowserTest, public ::testing::WithParamInterface<FitCase> {};

// For the 1000 × 500 picture the zoom is 320 / 1000 = 0.32, the height 500 × 0.32 = 160 and the
// top (568 − 160) / 2 = 204. The image is handed over loaded, so no load has to end before the
// page can be zoomed.
TEST_P(PhotoFitTest, ThePictureFillsThePageWidthAndSitsInTheMiddle) {
    const auto& c = GetParam();
    auto b = open(1, 0, browserPicture(c.w, c.h));
    auto p = page(b, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->minimumZoomScale(), c.zoom);
    EXPECT_DOUBLE_EQ(p->maximumZoomScale(), 2.0);
    const CGRect frame = p->imageView()->frame();
    EXPECT_DOUBLE_EQ(frame.minX(), c.frame.minX());
    EXPECT_DOUBLE_EQ(frame.minY(), c.frame.minY());
    EXPECT_DOUBLE_EQ(frame.width(), c.frame.width());
    EXPECT_DOUBLE_EQ(frame.height(), c.frame.height());
    EXPECT_TRUE(p->isScrollEnabled());
}

// A picture 320 wide keeps scale 1 and is only centred: (568 − 480) / 2 = 44. The third case gives
// 84 × 0.8 = 67.2, so a change to plain centring would show up there.
INSTANTIATE_TEST_SUITE_P(Pictures, PhotoFitTest,
                         ::testing::Values(FitCase{"TallerThanWideWithinThePage", 320, 480, 1, {{0, 44}, {320, 480}}},
                                           FitCase{"WideIsShrunk", 1000, 500, 0.32, {{0, 204}, {320, 160}}},
                                           // s = 0.8: 400 high, 84 from the top, raised by s.
                                           FitCase{"TallWiderThanThePageIsShrunkAndRaised", 400, 500, 0.8,
                                                   {{0, 67.2}, {320, 400}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoBrowserTest, TheFirstPictureGrowsOutOfItsThumbnailOverABlackBackground) {
    auto b = open(1, 0, browserPicture(100, 50));
    const auto growth = driver.animations();
    // Other animations may be listed too, so one of 0.25 s among them is enough.
    bool grew = false;
    for (const auto& a : growth) grew = grew || a.duration == 0.25;
    EXPECT_TRUE(grew);
    EXPECT_EQ(b->view()->superview(), window);
    EXPECT_EQ(b->parentViewController(), root);
    EXPECT_EQ(b->view()->frame(), (CGRect{{0, 0}, {320, 568}}));
    // The scroll view reaches 10 past the page on both sides, so paging moves by 340 and
    // neighbouring pages stay 20 apart. Page 0 starts 10 in, which brings it back to the window's
    // left edge.
    EXPECT_EQ(b->scrollView()->frame(), (CGRect{{-10, 0}, {340, 568}}));
    EXPECT_EQ(page(b, 0)->frame(), (CGRect{{10, 0}, {320, 568}}));
    EXPECT_FALSE(b->photos()[0]->isFirstShow);
    EXPECT_TRUE(b->pageControl()->isHidden());

    // Black behind a red 100 × 50 picture (320 × 160 on the page) in the middle.
    auto shot = Renderer::view(*b->view(), 1);
    ASSERT_NE(shot, nullptr);
    // The picture covers y from 204 to 364, so 50 and 500 fall on the background and 284 on the
    // picture. The point at x = 5 shows that it reaches the side.
    EXPECT_EQ(testsupport::pixelAt(*shot, 160, 50), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(testsupport::pixelAt(*shot, 160, 284), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(testsupport::pixelAt(*shot, 5, 284), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(testsupport::pixelAt(*shot, 160, 500), (Pixel{0, 0, 0, 255}));
}

TEST_F(PhotoBrowserTest, AnEmptyListShowsNothing) {
    auto b = MISPhotoBrowserController::create();
    b->setPhotos({});
    b->show();
    // Asks isViewLoaded() and not view(), which in UIKit would itself load the view.
    EXPECT_FALSE(b->isViewLoaded());
    EXPECT_TRUE(root->childViewControllers().empty());
}

// ---- Pages -------------------------------------------------------------------------------------------

TEST_F(PhotoBrowserTest, FivePicturesAtTheFourthLayOutOnlyItAndPrefetchItsNeighbours) {
    auto b = open(5, 3);
    ASSERT_EQ(b->visiblePhotoViewSet().size(), 1u);
    EXPECT_NE(page(b, 3), nullptr);
    // At 340 a page, picture 3 scrolls to 1020, its page starts at 1030 and the content is 1700
    // wide.
    EXPECT_EQ(page(b, 3)->frame().minX(), 3 * 340 + 10);
    EXPECT_EQ(b->scrollView()->contentOffset().x, 3 * 340);
    EXPECT_EQ(b->scrollView()->contentSize().width, 5 * 340);
    const auto pending = ImageLoader::pendingURLs();
    // The neighbours are asked for exactly once, and picture 1, two pages away, not at all.
    EXPECT_EQ(std::count(pending.begin(), pending.end(), browserURL(2)), 1);
    EXPECT_EQ(std::count(pending.begin(), pending.end(), browserURL(4)), 1);
    EXPECT_EQ(std::count(pending.begin(), pending.end(), browserURL(1)), 0);
    EXPECT_EQ(ImageLoader::optionsForURL(browserURL(2)), ImageLoaderRetryFailed | ImageLoaderLowPriority);
    EXPECT_FALSE(b->pageControl()->isHidden());
    EXPECT_EQ(b->pageControl()->currentPage(), 3);
    // The page control counts from 0, the snapshot's dots from 1.
    EXPECT_NE(driver.snapshot().find("dots 4/5"), std::string::npos);
}

TEST_F(PhotoBrowserTest, PagingThroughTwentyKeepsAtMostTwoPagesInReserve) {
    auto b = open(20, 0);
    for (int i = 1; i < 20; ++i) {
        // Stops half way first: for i = 1, offset 170 shows pages 0 and 1 together and 340 leaves
        // only page 1. The reserve is measured at both stops, so a bound kept only at rest would
        // not pass.
        b->scrollView()->setContentOffset(CGPoint{340.0 * i - 170, 0});
        EXPECT_LE(b->reusablePhotoViewSet().size(), 2u) << i;
        b->scrollView()->setContentOffset(CGPoint{340.0 * i, 0});
        EXPECT_LE(b->reusablePhotoViewSet().size(), 2u) << i;
        EXPECT_EQ(b->visiblePhotoViewSet().size(), 1u) << i;
        EXPECT_NE(page(b, i), nullptr) << i;
        EXPECT_EQ(b->pageControl()->currentPage(), i);
    }
}

TEST_F(PhotoBrowserTest, APageLeavingTheScreenStopsItsLoad) {
    auto b = open(3, 0);
    // Kept by pointer, because page() can't find the view once it has left the screen.
    auto first = page(b, 0);
    ASSERT_NE(first, nullptr);
    driver.advance(0.3); // the grow animation ends and the full picture is asked for
    // Half way, both pages show; then the first leaves for the reserve, unused.
    b->scrollView()->setContentOffset(CGPoint{170, 0});
    b->scrollView()->setContentOffset(CGPoint{340, 0});
    ASSERT_EQ(b->reusablePhotoViewSet().count(first), 1u);
    // The load ends after the page has left. If the page still took it, the 10 × 10 picture would
    // replace the thumbnail's.
    ImageLoader::completeLoad(browserURL(0), testsupport::redPNG(10, 10));
    driver.settle();
    // Its picture no longer comes to it.
    EXPECT_EQ(first->imageView()->image(), thumb->image());
}

struct RingCase {
    const char* name;
    int count;
    // The offsets the scroll view passes through; the page that loaded picture 0 leaves.
    std::vector<double> offsets;
    // The picture that page shows afterwards (-1: it waits in the reserve).
    int64_t showsAfter;
};
inline void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }

class PhotoRingTest : public PhotoBrowserTest, public ::testing::WithParamInterface<RingCase> {};

// The first picture is still loading, its ring up, when the person pages on: the page
// taken off screen drops its ring, whether it waits in the reserve or is reused at once
// for a picture that has already loaded.
TEST_P(PhotoRingTest, APageTakenOffScreenWhileLoadingDropsItsRing) {
    const auto& c = GetParam();
    // Built here and not by open(), since the later pictures need their images from the start: a
    // page reused for one of them then has no load, and no ring, of its own.
    std::vector<std::shared_ptr<MISPhoto>> photos;
    for (int i = 0; i < c.count; ++i) {
        auto p = MISPhoto::create();
        p->imageURL = browserURL(i);
        if (i == 0) p->fromImageView = thumb;
        else p->image = browserPicture(100, 50);
        photos.push_back(p);
    }
    auto b = MISPhotoBrowserController::create();
    b->setPhotos(photos);
    b->show();
    driver.settle();
    auto first = page(b, 0);
    ASSERT_NE(first, nullptr);
    driver.advance(0.3); // grown: the full picture is asked for
    // The assertion also makes sure that the load is pending. 0 of 100 bytes is enough to put the
    // ring up.
    ASSERT_TRUE(ImageLoader::reportProgress(browserURL(0), 0, 100));
    ASSERT_NE(ProgressOverlay::overlayForView(first), nullptr);

    for (double x : c.offsets) b->scrollView()->setContentOffset(CGPoint{x, 0});
    driver.settle();
    if (c.showsAfter < 0) {
        ASSERT_EQ(b->reusablePhotoViewSet().count(first), 1u);
    } else {
        // The same object, so the view was reused and not made anew.
        ASSERT_EQ(page(b, c.showsAfter), first);
        EXPECT_EQ(first->imageView()->image(), photos[static_cast<size_t>(c.showsAfter)]->image);
    }
    EXPECT_EQ(ProgressOverlay::overlayForView(first), nullptr);
    // The snapshot would also show a ring left on some other view.
    EXPECT_EQ(driver.snapshot().find("overlay"), std::string::npos) << driver.snapshot();
    // The late bytes of picture 0 bring no ring back.
    ImageLoader::reportProgress(browserURL(0), 50, 100);
    EXPECT_EQ(ProgressOverlay::overlayForView(first), nullptr);
}

// Going to 340 in one step, page 0 leaves just as picture 1 wants a view, and is reused. By way of
// 170 both show at once, so picture 1 has a second view by then and page 0 is left to wait.
INSTANTIATE_TEST_SUITE_P(Pages, PhotoRingTest,
                         ::testing::Values(RingCase{"ReusedAtOnceForALoadedPicture", 2, {340}, 1},
                                           RingCase{"ParkedInTheReserve", 3, {170, 340}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Loading -----------------------------------------------------------------------------------------

TEST_F(PhotoBrowserTest, TheRingFollowsTheBytesAndThePictureBecomesZoomable) {
    auto b = open(1, 0);
    auto p = page(b, 0);
    // The thumbnail's picture stands in while the full one loads.
    EXPECT_EQ(p->imageView()->image(), thumb->image());
    driver.settle();
    EXPECT_FALSE(p->isScrollEnabled());
    ASSERT_TRUE(ImageLoader::reportProgress(browserURL(0), 0, 100));
    auto ring = ProgressOverlay::overlayForView(p);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->mode(), ProgressOverlayMode::AnnularDeterminate);
    ImageLoader::reportProgress(browserURL(0), 50, 100);
    EXPECT_DOUBLE_EQ(ring->progress(), 0.5);
    ImageLoader::completeLoad(browserURL(0), testsupport::redPNG(1000, 500));
    driver.settle();
    EXPECT_TRUE(p->isScrollEnabled());
    // `ring` was fetched earlier, so it can be asked even once the page no longer has it as its
    // overlay.
    EXPECT_TRUE(ring->isHiding());
    EXPECT_EQ(p->imageView()->frame(), (CGRect{{0, 204}, {320, 160}}));
    // The picture is stored in the photo as well as in the view, so it outlasts the page.
    ASSERT_NE(b->photos()[0]->image, nullptr);
    EXPECT_EQ(b->photos()[0]->image->pixelWidth(), 1000);
}

TEST_F(PhotoBrowserTest, AFailedLoadSaysSoAndStaysUnzoomable) {
    auto b = open(1, 0);
    auto p = page(b, 0);
    ImageLoader::failLoad(browserURL(0), "timed out");
    driver.settle();
    // Failed a second time, so that a request repeated after the first failure fails too.
    ImageLoader::failLoad(browserURL(0), "timed out");
    driver.settle();
    EXPECT_NE(driver.snapshot().find("加载图片失败"), std::string::npos);
    EXPECT_FALSE(p->isScrollEnabled());
    EXPECT_EQ(p->imageView()->image(), thumb->image());
    // The note goes away by itself within 1.5 s.
    driver.advance(1.5);
    EXPECT_EQ(driver.snapshot().find("加载图片失败"), std::string::npos);
}

// ---- Taps ----------------------------------------------------------------------------------------------

TEST_F(PhotoBrowserTest, ADoubleTapZoomsToTwoAndASecondReturnsToTheMinimum) {
    auto b = open(1, 0, browserPicture(1000, 500));
    auto p = page(b, 0);
    driver.doubleTap(p, CGPoint{160, 284});
    EXPECT_DOUBLE_EQ(p->zoomScale(), 2.0);
    // Where the page shows now, whatever it scrolled to.
    driver.doubleTap(p);
    // Back to the minimum, 320 / 1000, and not to 1.
    EXPECT_DOUBLE_EQ(p->zoomScale(), 0.32);
    // Leaves time for a close that a tap might have set off with a delay.
    driver.advance(1);
    EXPECT_EQ(b->view()->superview(), window); // neither double tap closed it
}

TEST_F(PhotoBrowserTest, ADoubleTapRightAfterATapDoesNotClose) {
    auto b = open(1, 0, browserPicture(1000, 500));
    auto p = page(b, 0);
    driver.tap(p);
    // The first tap alone would close the browser; the double tap 0.1 s later has to call that off
    // and still zoom.
    driver.advance(0.1);
    driver.doubleTap(p, CGPoint{160, 284});
    driver.advance(1);
    EXPECT_EQ(b->view()->superview(), window);
    EXPECT_DOUBLE_EQ(p->zoomScale(), 2.0);
}

TEST_F(PhotoBrowserTest, ATapShrinksThePictureIntoItsThumbnailAndCloses) {
    auto b = open(1, 0, browserPicture(1000, 500));
    auto p = page(b, 0);
    std::weak_ptr<MISPhotoBrowserController> weak = b;
    driver.tap(p);
    // By now the image view's frame already reads as the thumbnail's, while the browser is taken
    // out of the window only later.
    driver.advance(0.21);
    EXPECT_EQ(p->imageView()->frame(), (CGRect{{20, 100}, {60, 60}}));
    driver.settle();
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_TRUE(root->childViewControllers().empty());
    // Both local references go first, so the weak one expires only if nothing else, such as the
    // root or a callback, still holds the browser.
    b.reset();
    p.reset();
    EXPECT_TRUE(weak.expired());
}

// ---- Saving -----------------------------------------------------------------------------------------------

TEST_F(PhotoBrowserTest, ALongPressSavesTheFullPictureToTheCameraRoll) {
    auto library = platform::media::PhotoLibrary::shared();
    library->setAuthorizationStatus(3);
    auto b = open(1, 0, browserPicture(100, 50));
    auto p = page(b, 0);
    driver.longPress(p);
    auto sheet = driver.topSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "保存图片");
    driver.pickButton("保存图片");
    driver.settle();
    EXPECT_NE(driver.snapshot().find("已保存到系统相册"), std::string::npos);
    const auto albums = library->albums();
    // The test adds no album itself, so the one listed is where the save went.
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].subtype, 209);
    ASSERT_EQ(albums[0].items.size(), 1u);
    // A width of 100 means the full picture was saved; the thumbnail's is 6 wide.
    EXPECT_EQ(library->pictureOf(albums[0].items[0]->identifier)->pixelWidth(), 100);
}

TEST_F(PhotoBrowserTest, AFailedSaveSaysSo) {
    auto library = platform::media::PhotoLibrary::shared();
    library->setAuthorizationStatus(3);
    // Access is granted here, so it is the write that makes the save fail.
    library->setWritesFail(true);
    auto b = open(1, 0, browserPicture(100, 50));
    driver.longPress(page(b, 0));
    driver.pickButton("保存图片");
    driver.settle();
    EXPECT_NE(driver.snapshot().find("保存失败"), std::string::npos);
    EXPECT_EQ(driver.snapshot().find("已保存到系统相册"), std::string::npos);
}

TEST_F(PhotoBrowserTest, RefusedAccessFailsTheSave) {
    auto library = platform::media::PhotoLibrary::shared();
    // With access refused the failure note is the same, and the library must stay empty.
    library->setAuthorizationStatus(2);
    auto b = open(1, 0, browserPicture(100, 50));
    driver.longPress(page(b, 0));
    driver.pickButton("保存图片");
    driver.settle();
    EXPECT_NE(driver.snapshot().find("保存失败"), std::string::npos);
    EXPECT_TRUE(library->albums().empty());
}

TEST_F(PhotoBrowserTest, NoSaveIsOfferedBeforeTheFullPictureHasLoaded) {
    // The load is held, so the page has only the thumbnail's small picture to offer, and a long
    // press opens no sheet.
    auto b = open(1, 0);
    driver.longPress(page(b, 0));
    EXPECT_EQ(driver.topSheet(), nullptr);
}
