/*
 * Checks two paging controls: PageControl, whose pages are the characters of a key string, each
 * showing the image registered for its character, and UIPageControl, which is given a plain page
 * count. Both pull the current page back into range when it is set too high or the pages become
 * fewer. Pages count from 0 in code and from 1 in the snapshot.
 */
#include "support/UIFixture.h"

#include "Platform/ui/PageControl.h"
#include "Platform/ui/UIPageControl.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

class PageControlTest : public testsupport::UIFixture {};

TEST_F(PageControlTest, EveryPageShowsTheImageOfItsKeyAndTheCurrentPageItsCurrentImage) {
    auto dots = PageControl::initWithFrame(CGRectMake(0, 600, 375, 60));
    auto dot = UIImage::imageNamed("Dot"), dotOn = UIImage::imageNamed("DotOn");
    auto star = UIImage::imageNamed("Star");
    dots->setImagesForKey('a', dot, dotOn);
    dots->setImagesForKey('s', star, nullptr); // no image of its own for the current page
    dots->setKeyString("saaa");
    EXPECT_EQ(dots->numberOfPages(), 4);
    EXPECT_EQ(dots->imageForKey('a'), dot);
    EXPECT_EQ(dots->currentImageForKey('a'), dotOn);
    EXPECT_EQ(dots->imageForKey('x'), nullptr);

    // Lists the image name for each page, with "-" where a page has none.
    auto shown = [&] {
        std::vector<std::string> names;
        for (int64_t i = 0; i < dots->numberOfPages(); ++i) {
            auto image = dots->imageForPage(i);
            names.push_back(image ? image->name() : "-");
        }
        return names;
    };
    // Page 0 is current, but its key has no image for that state, so it falls back to Star.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Star", "Dot", "Dot", "Dot"}));
    dots->setCurrentPage(2);
    // Only the current page changes to DotOn; its neighbours with the same key keep Dot.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Star", "Dot", "DotOn", "Dot"}));
    EXPECT_EQ(dots->imageForPage(4), nullptr);
    EXPECT_EQ(dots->imageForPage(-1), nullptr);
    dots->setKeyString("saxa"); // a key without images shows nothing
    // The unknown key still counts as a page, and being the current one gives it no image either.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Star", "Dot", "-", "Dot"}));
}

TEST_F(PageControlTest, TheCurrentPageStaysAmongThePagesAndTheSnapshotCountsFromOne) {
    auto screen = UIViewController::create();
    auto dots = PageControl::initWithFrame(CGRectMake(0, 600, 375, 60));
    screen->view()->addSubview(dots);
    show(screen);
    EXPECT_EQ(driver.snapshot(), "window 375x667\n  screen (UIViewController)\n    pages 0/0\n");

    dots->setKeyString("aaaa");
    // Four pages have indexes 0 to 3, so 9 becomes 3 and shows as 4/4, while -2 becomes 0 and
    // shows as 1/4.
    const std::pair<int64_t, const char*> cases[] = {{0, "pages 1/4"}, {3, "pages 4/4"}, {9, "pages 4/4"},
                                                     {-2, "pages 1/4"}};
    for (auto [page, line] : cases) {
        dots->setCurrentPage(page);
        EXPECT_EQ(driver.snapshot(), std::string("window 375x667\n  screen (UIViewController)\n    ") + line + "\n")
            << page;
    }
    dots->setCurrentPage(3);
    dots->setKeyString("aa"); // fewer pages: the current one moves to the last
    EXPECT_EQ(dots->currentPage(), 1);
    dots->setKeyString("");
    // With no pages left the current page is 0, not -1.
    EXPECT_EQ(dots->currentPage(), 0);
}

// ---- The platform's page dots ----

TEST_F(PageControlTest, PageDotsHideForASinglePageWhenAskedAndKeepTheCurrentPageInRange) {
    auto dots = UIPageControl::initWithFrame(CGRectMake(0, 528, 320, 20));
    dots->setHidesForSinglePage(true);
    dots->setNumberOfPages(1);
    EXPECT_TRUE(dots->isHidden());
    dots->setNumberOfPages(5);
    EXPECT_FALSE(dots->isHidden());
    dots->setCurrentPage(3);
    EXPECT_EQ(dots->currentPage(), 3);
    dots->setCurrentPage(9);
    EXPECT_EQ(dots->currentPage(), 4);
    dots->setNumberOfPages(2);
    // Index 4 does not exist among two pages, so the last one, 1, becomes current.
    EXPECT_EQ(dots->currentPage(), 1);
    // Hidden as asked stays hidden whatever the count.
    dots->setHidden(true);
    dots->setNumberOfPages(3);
    EXPECT_TRUE(dots->isHidden());
    // Hiding by request and hiding for a single page are separate: with three pages, lifting the
    // request is enough to show the dots.
    dots->setHidden(false);
    EXPECT_FALSE(dots->isHidden());
    dots->setHidesForSinglePage(false);
    dots->setNumberOfPages(1);
    EXPECT_FALSE(dots->isHidden());

    auto vc = UIViewController::create();
    dots->setNumberOfPages(5);
    dots->setCurrentPage(3);
    vc->view()->addSubview(dots);
    show(vc);
    EXPECT_NE(driver.snapshot().find("dots 4/5"), std::string::npos) << driver.snapshot();
}
