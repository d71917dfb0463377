/*
 * Exercises a picture view that shows a spinner while its image loads, and a paging preview from
 * which chosen pictures can be deleted. The view tests hold image loads back and finish or fail
 * them by hand, so the waiting state can be looked at. The preview tests push the controller onto
 * a navigation stack and share one picture list with it, so a deletion in the preview shows in the
 * caller's list. Deletion goes from button to question to list, then to the change block, and last
 * to the new page or back to the screen below.
 */
#include "support/Pictures.h"
#include "support/UIFixture.h"

#include "Media/ImagePicker/MISImagePickerPhotoView.h"
#include "Media/ImagePicker/MISLoadImageView.h"
#include "Media/ImagePicker/MISSelectedImagePreviewController.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

// ---- The loading picture view ----------------------------------------------------------------------------

class MISLoadImageViewTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Held loads wait until completeLoad or failLoad names their address; otherwise the
        // spinner might be gone before a test could see it.
        ImageLoader::setHoldsLoads(true);
    }
    // Puts the view into a controller on screen. Its origin of (10, 10) is deliberately not zero,
    // so frames inside it that used the outer coordinates would be noticed.
    std::shared_ptr<MISLoadImageView> hosted() {
        auto v = MISLoadImageView::initWithFrame(CGRect{{10, 10}, {270, 150}});
        auto vc = UIViewController::create();
        vc->view()->addSubview(v);
        show(vc);
        return v;
    }
};

TEST_F(MISLoadImageViewTest, ThePictureFillsTheViewAndTheGreySpinnerWaitsHiddenInItsMiddle) {
    auto v = hosted();
    EXPECT_EQ(v->imageView()->frame(), (CGRect{{0, 0}, {270, 150}}));
    EXPECT_EQ(v->imageView()->contentMode(), UIViewContentMode::ScaleAspectFill);
    EXPECT_EQ(v->loadingView()->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle::Gray);
    // The middle in the view's own coordinates: 270 / 2 and 150 / 2, without the origin.
    EXPECT_EQ(v->loadingView()->center(), (CGPoint{135, 75}));
    EXPECT_TRUE(v->loadingView()->isHidden());
}

TEST_F(MISLoadImageViewTest, TheSpinnerRunsWhileTheLoadWaitsAndGoesWhenThePictureArrives) {
    auto v = hosted();
    v->setImageWithURL("http://pics.example/a.png");
    EXPECT_FALSE(v->loadingView()->isHidden());
    EXPECT_TRUE(v->loadingView()->isAnimating());
    ASSERT_TRUE(ImageLoader::completeLoad("http://pics.example/a.png", testsupport::redPNG(8, 6)));
    driver.settle();
    EXPECT_TRUE(v->loadingView()->isHidden());
    EXPECT_FALSE(v->loadingView()->isAnimating());
    ASSERT_TRUE(v->imageView()->image());
    // The width of 8 identifies the picture that was delivered.
    EXPECT_EQ(v->imageView()->image()->pixelWidth(), 8);
}

// The placeholder shows at once, while the load waits. A failure must stop the waiting too, or the
// spinner would stay over a picture that never comes.
TEST_F(MISLoadImageViewTest, AFailedLoadHidesTheSpinnerAndKeepsThePlaceholder) {
    auto v = hosted();
    auto placeholder = UIImage::imageNamed("Message.Bundle/Thumb_Placeholder");
    v->setImageWithURL("http://pics.example/b.png", placeholder);
    EXPECT_EQ(v->imageView()->image(), placeholder);
    EXPECT_FALSE(v->loadingView()->isHidden());
    ASSERT_TRUE(ImageLoader::failLoad("http://pics.example/b.png", "gone"));
    driver.settle();
    EXPECT_TRUE(v->loadingView()->isHidden());
    EXPECT_EQ(v->imageView()->image(), placeholder);
}

// Null is ignored rather than clearing the view, so setImage can't be used to empty it.
TEST_F(MISLoadImageViewTest, SettingNoPictureKeepsTheOneShown) {
    auto v = hosted();
    auto picture = UIImage::imageWithData(testsupport::redPNG(4, 4));
    v->setImage(picture);
    EXPECT_EQ(v->imageView()->image(), picture);
    v->setImage(nullptr);
    EXPECT_EQ(v->imageView()->image(), picture);
}

// ---- The chosen-picture preview ------------------------------------------------------------------------------

class MISSelectedImagePreviewTest : public testsupport::UIFixture {
protected:
    // The controller below gives the preview something to pop back to, and shares the navigation
    // bar whose fading is tested.
    void SetUp() override {
        UIFixture::SetUp();
        below = UIViewController::create();
        below->setTitle("发通知");
        nav = UINavigationController::initWithRootViewController(below);
        show(nav);
    }
    // Pictures 40 + i pixels wide, so that the pages can be told apart.
    std::shared_ptr<MISSelectedImagePreviewController> open(int count, int64_t index = 0) {
        for (int i = 0; i < count; ++i) chosen->push_back(UIImage::imageWithData(testsupport::redPNG(40 + i, 30)));
        auto preview = MISSelectedImagePreviewController::create();
        preview->setSelectedImages(chosen);
        preview->currentIndex = index;
        // The preview stores this block, so a strong pointer to the preview inside it would keep
        // it alive for good. The block also notes whether the preview was still on top, which
        // shows that the caller is told before the pop.
        preview->imageDidChangeBlock = [this, weak = std::weak_ptr(preview)] {
            ++changes;
            auto p = weak.lock();
            onTopAtChange = p && nav->topViewController() == p;
        };
        nav->pushViewController(preview, false);
        driver.settle();
        return preview;
    }
    // The button is wrapped in a bar item as its custom view, so it has to be fetched from there
    // to be tapped.
    std::shared_ptr<UIButton> deleteButton(MISSelectedImagePreviewController& preview) {
        return std::dynamic_pointer_cast<UIButton>(preview.navigationItem()->rightBarButtonItem()->customView());
    }
    // A failed ASSERT here leaves only this helper; the test that called it goes on.
    void deleteCurrent(MISSelectedImagePreviewController& preview) {
        driver.tap(deleteButton(preview));
        ASSERT_TRUE(driver.topSheet());
        driver.pickButton("删除");
        driver.settle();
    }
    // Finds a page by its tag, 1000 plus the index, and returns the width of its picture: 40 for
    // the first, 41 for the second. -1 means the page isn't among the visible ones or has no
    // picture.
    int pageWidth(MISSelectedImagePreviewController& preview, int64_t index) {
        for (const auto& page : preview.visiblePhotoViewSet())
            if (page->tag() == 1000 + index && page->imageView()->image())
                return page->imageView()->image()->pixelWidth();
        return -1;
    }

    std::shared_ptr<UIViewController> below;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<MISSelectedImagePreviewController::Images> chosen =
        std::make_shared<MISSelectedImagePreviewController::Images>();
    int changes = 0;
    bool onTopAtChange = false;
};

TEST_F(MISSelectedImagePreviewTest, TheTitleCountsThePicturesAndFollowsASwipe) {
    auto preview = open(3);
    EXPECT_EQ(preview->title(), "1/3");
    EXPECT_EQ(preview->view()->backgroundColor(), UIColor::blackColor());
    const double sw = UIScreen::mainScreen()->bounds().width();
    // The scroll view is 20 points wider than the screen and starts 10 to its left, which leaves a
    // gap between pages while swiping. On a screen 375 wide a page step is 395 and three pages
    // make 1185. The page itself starts at 10, which brings it back to the screen's edge.
    EXPECT_EQ(preview->scrollView()->frame(), (CGRect{{-10, -64}, {sw + 20, UIScreen::mainScreen()->bounds().height()}}));
    EXPECT_EQ(preview->scrollView()->contentSize().width, 3 * (sw + 20));
    ASSERT_EQ(preview->visiblePhotoViewSet().size(), 1u);
    EXPECT_EQ(preview->visiblePhotoViewSet()[0]->frame().minX(), 10);
    EXPECT_EQ(pageWidth(*preview, 0), 40);

    driver.swipePage(preview->scrollView(), 1);
    EXPECT_EQ(preview->currentIndex, 1);
    EXPECT_EQ(preview->title(), "2/3");
    EXPECT_EQ(pageWidth(*preview, 1), 41);
}

TEST_F(MISSelectedImagePreviewTest, OpeningAtAPageScrollsToIt) {
    auto preview = open(3, 2);
    EXPECT_EQ(preview->title(), "3/3");
    // Two page steps, gap included; counting in bare screen widths would stop 40 points short.
    EXPECT_EQ(preview->scrollView()->contentOffset().x, 2 * preview->scrollView()->frame().width());
    EXPECT_EQ(pageWidth(*preview, 2), 42);
}

// Index 2 no longer exists once two pictures are left, so the place moves back to 1 and the title
// reads 2/2. The page must then hold the picture 41 wide.
TEST_F(MISSelectedImagePreviewTest, DeletingTheLastOfSeveralShowsTheOneBeforeAndDeletingStillWorks) {
    auto preview = open(3, 2);
    driver.tap(deleteButton(*preview));
    ASSERT_TRUE(driver.topSheet());
    EXPECT_EQ(driver.topSheet()->title(), "要删除这张照片吗？");
    driver.pickButton("删除");
    ASSERT_EQ(chosen->size(), 2u);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(preview->images().size(), 2u);
    EXPECT_EQ(preview->currentIndex, 1);
    EXPECT_EQ(preview->title(), "2/2");
    EXPECT_EQ(pageWidth(*preview, 1), 41);

    // The button still answers: the second picture goes too.
    deleteCurrent(*preview);
    // Deleting at index 1, now the last again, moves back to 0 and leaves the picture 40 wide.
    ASSERT_EQ(chosen->size(), 1u);
    EXPECT_EQ(chosen->front()->pixelWidth(), 40);
    EXPECT_EQ(preview->title(), "1/1");
    EXPECT_EQ(changes, 2);
}

// The index stays 1 while the picture under it changes from 41 to 42 wide, so the page has to be
// filled anew although its number is the same. The scroll width shrinks by one page, or a swipe
// could reach an empty one.
TEST_F(MISSelectedImagePreviewTest, DeletingAPictureInTheMiddleKeepsThePlaceAndShowsTheNextOne) {
    auto preview = open(3, 1);
    deleteCurrent(*preview);
    ASSERT_EQ(chosen->size(), 2u);
    EXPECT_EQ(chosen->at(1)->pixelWidth(), 42);
    EXPECT_EQ(preview->currentIndex, 1);
    EXPECT_EQ(preview->title(), "2/2");
    EXPECT_EQ(pageWidth(*preview, 1), 42);
    EXPECT_EQ(preview->scrollView()->contentSize().width, 2 * (UIScreen::mainScreen()->bounds().width() + 20));
}

// The change block must stay silent as well, since the caller would take a call as a deletion.
TEST_F(MISSelectedImagePreviewTest, CancellingTheQuestionDeletesNothing) {
    auto preview = open(2);
    driver.tap(deleteButton(*preview));
    driver.pickButton("取消");
    EXPECT_EQ(chosen->size(), 2u);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(preview->title(), "1/2");
}

// With no page left to show, the preview leaves by itself. The block runs while the preview is
// still on top, and the list is already empty by the end. The bar belongs to the navigation
// controller, so if it stayed faded the screen below would have none.
TEST_F(MISSelectedImagePreviewTest, DeletingTheOnlyPictureTellsTheCallerThenPopsWithTheBarShown) {
    auto preview = open(1);
    driver.tap(preview->visiblePhotoViewSet().at(0));
    driver.advance(0.25);
    EXPECT_EQ(nav->navigationBar()->alpha(), 0);
    // The faded bar's button can't be touched: the question is asked in code.
    preview->deleteImage();
    driver.pickButton("删除");
    driver.settle();
    EXPECT_TRUE(chosen->empty());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(onTopAtChange);
    EXPECT_EQ(nav->topViewController(), below);
    EXPECT_EQ(nav->navigationBar()->alpha(), 1);
}

TEST_F(MISSelectedImagePreviewTest, ATapFadesTheBarOutAndTheNextBringsItBack) {
    auto preview = open(2);
    // Emptied first, so that the last entry read below comes from this tap and not from opening
    // the preview.
    platform::ui::AnimationLog::clear();
    driver.tap(preview->visiblePhotoViewSet().at(0));
    // Moves time on by the length of the fade, so that the bar's alpha is read at its end.
    driver.advance(0.25);
    EXPECT_TRUE(preview->isHidenNavigationBar);
    EXPECT_EQ(nav->navigationBar()->alpha(), 0);
    const auto log = platform::ui::AnimationLog::entries();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().duration, 0.25);
    driver.tap(preview->visiblePhotoViewSet().at(0));
    driver.advance(0.25);
    EXPECT_FALSE(preview->isHidenNavigationBar);
    EXPECT_EQ(nav->navigationBar()->alpha(), 1);
}

// The same duty to bring the bar back as after the last deletion, but reached by an ordinary
// animated pop, without the deletion code having run.
TEST_F(MISSelectedImagePreviewTest, GoingBackWithTheBarFadedLeavesItShownBelow) {
    auto preview = open(2);
    driver.tap(preview->visiblePhotoViewSet().at(0));
    driver.advance(0.25);
    ASSERT_EQ(nav->navigationBar()->alpha(), 0);
    nav->popViewControllerAnimated(true);
    driver.settle();
    EXPECT_EQ(nav->topViewController(), below);
    EXPECT_EQ(nav->navigationBar()->alpha(), 1);
}
