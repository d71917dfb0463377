// The banner carousel on the manual clock: its page views, the wrap at both ends, the
// 3-second advance, the dots, taps and the reuse of page views.
#include "support/UIFixture.h"

#include "Campus/MISAdScrollView.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIGestureRecognizer.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIPageControl.h"
#include "Platform/ui/UIViewController.h"

#include <set>

using namespace platform::ui;

namespace {

// A delegate that gives `pages` pictures by URL and records the taps.
struct BannerSource : MISAdScrollViewDelegate {
    // Read when the carousel reloads, so a test sets it through load() instead of assigning it
    // afterwards.
    int64_t pages = 0;
    // False makes the count nullopt, which is a different answer from a count of 0; `pages` is
    // then ignored.
    bool answersCount = true;
    // Page indices in the order the taps arrived, so a test can check both the page and the
    // sequence.
    std::vector<int64_t> taps;
    std::optional<int64_t> numberOfPagesInAdScrollView(MISAdScrollView&) override {
        return answersCount ? std::optional<int64_t>(pages) : std::nullopt;
    }
    // There is no direct picture in this source, so the index in the URL shows which page a view
    // asked for.
    std::optional<std::string> imageURLAtPageIndex(MISAdScrollView&, int64_t index) override {
        return "http://banners.test/" + std::to_string(index) + ".png";
    }
    void touchedAtPageIndex(MISAdScrollView&, int64_t index) override { taps.push_back(index); }
};

} // namespace

// The carousel is 320 wide, so scroll offsets are multiples of 320. With several pages a copy of
// the last page comes first in the strip, which puts page p at (p + 1) * 320: page 0 at 320, page
// 2 at 960.
class MISAdScrollViewTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Held before the carousel exists, so picture requests stay pending: the tests can list
        // their URLs, and views keep their placeholders.
        ImageLoader::setHoldsLoads(true);
        page = UIViewController::create();
        show(page);
        carousel = MISAdScrollView::initWithFrame(CGRect{{0, 64}, {320, 150}});
        page->view()->addSubview(carousel);
        source = std::make_shared<BannerSource>();
        carousel->delegate = source;
    }
    // The count must be in place before reloadData(), which makes the carousel ask its delegate
    // again. Settling then lets the reload finish before a test looks at the views.
    void load(int64_t pages) {
        source->pages = pages;
        carousel->reloadData();
        driver.settle();
    }
    // The pages the strip's views show, left to right.
    std::vector<int64_t> shownPages() const {
        // Pairs of left edge and page index. Sorting by the edge makes the result independent of
        // the order of the subviews, which reuse may change. An end copy carries the tag of the
        // page it shows, so three pages read 2, 0, 1, 2, 0.
        std::vector<std::pair<double, int64_t>> views;
        for (const auto& v : carousel->scrollView()->subviews())
            if (std::dynamic_pointer_cast<UIImageView>(v))
                views.emplace_back(v->frame().minX(), v->tag() - MISAdScrollView::kPageTagBase);
        std::sort(views.begin(), views.end());
        std::vector<int64_t> pages;
        for (const auto& [x, p] : views) pages.push_back(p);
        return pages;
    }
    double offset() const { return carousel->scrollView()->contentOffset().x; }
    int64_t dot() const { return carousel->pageControl()->currentPage(); }

    std::shared_ptr<UIViewController> page;
    std::shared_ptr<MISAdScrollView> carousel;
    std::shared_ptr<BannerSource> source;
};

TEST_F(MISAdScrollViewTest, NoPagesShowNothingAndRunNoTimer) {
    load(0);
    EXPECT_TRUE(shownPages().empty());
    EXPECT_TRUE(carousel->pageControl()->isHidden());
    EXPECT_EQ(carousel->timerSource(), nullptr);
}

TEST_F(MISAdScrollViewTest, ADelegateWithoutACountGetsAnEmptyCarousel) {
    source->answersCount = false;
    // The source holds 3 pages here, yet the missing count wins and nothing is shown.
    load(3);
    EXPECT_TRUE(shownPages().empty());
    EXPECT_EQ(carousel->timerSource(), nullptr);
}

TEST_F(MISAdScrollViewTest, OnePageFillsTheCarouselWithoutDotsOrTimerAlsoAfterThree) {
    // The same carousel goes through both rounds. The round after 3 pages checks that five views,
    // an offset of 320, the dots and a running timer are all undone by a reload with one page.
    for (int64_t before : {0, 3}) {
        SCOPED_TRACE(before);
        load(before);
        load(1);
        EXPECT_EQ(shownPages(), std::vector<int64_t>{0});
        auto view = carousel->scrollView()->subviews().front();
        EXPECT_EQ(view->frame(), (CGRect{{0, 0}, {320, 150}}));
        EXPECT_EQ(carousel->scrollView()->contentSize(), (CGSize{320, 150}));
        EXPECT_EQ(offset(), 0);
        EXPECT_TRUE(carousel->pageControl()->isHidden());
        EXPECT_EQ(carousel->timerSource(), nullptr);
        // A scroll callback of the one-page strip keeps it where it is.
        carousel->scrollView()->setContentOffset(CGPoint{0, 0});
        EXPECT_EQ(offset(), 0);
        // Ten seconds span three advance periods, so a timer left running would have moved the
        // strip.
        driver.advance(10);
        EXPECT_EQ(offset(), 0);
    }
}

TEST_F(MISAdScrollViewTest, ThreePagesShowTheLastAndFirstCopiesAroundThemStartingOnTheFirst) {
    load(3);
    EXPECT_EQ(shownPages(), (std::vector<int64_t>{2, 0, 1, 2, 0}));
    EXPECT_EQ(carousel->scrollView()->contentSize(), (CGSize{5 * 320, 150}));
    // Offset 0 holds the copy of page 2, so the real first page starts one width in.
    EXPECT_EQ(offset(), 320);
    EXPECT_FALSE(carousel->pageControl()->isHidden());
    EXPECT_EQ(carousel->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(dot(), 0);
    ASSERT_NE(carousel->timerSource(), nullptr);
    // Each view loads its page's picture.
    const auto pending = ImageLoader::pendingURLs();
    // Five views show three pages, so the end copies may repeat a URL; the set drops repeats and
    // order.
    const std::set<std::string> urls(pending.begin(), pending.end());
    EXPECT_EQ(urls, (std::set<std::string>{"http://banners.test/0.png", "http://banners.test/1.png",
                                           "http://banners.test/2.png"}));
}

TEST_F(MISAdScrollViewTest, EveryThreeSecondsTheStripMovesOnAndWrapsToTheRealFirstPage) {
    load(3);
    // Stopping just short of 3 seconds shows that the strip does not move early; the next 0.1
    // completes the period.
    driver.advance(2.9);
    EXPECT_EQ(offset(), 320);
    driver.advance(0.1);
    EXPECT_EQ(offset(), 640);
    EXPECT_EQ(dot(), 1);
    driver.advance(3);
    EXPECT_EQ(offset(), 960);
    EXPECT_EQ(dot(), 2);
    driver.advance(3); // the copy of page 0 comes into view: at once the real page 0
    // The copy of page 0 lies at 4 * 320 = 1280. The strip reads 320 instead, so the next advance
    // again has a page to its right.
    EXPECT_EQ(offset(), 320);
    EXPECT_EQ(dot(), 0);
}

TEST_F(MISAdScrollViewTest, SwipingRightFromTheFirstPageJumpsToTheRealLastPage) {
    load(3);
    // One page back from 320 is offset 0, the copy of page 2; the strip then jumps to the real
    // page 2 at 3 * 320 = 960.
    driver.swipePage(carousel->scrollView(), -1);
    EXPECT_EQ(offset(), 960);
    EXPECT_EQ(dot(), 2);
}

TEST_F(MISAdScrollViewTest, ADragStopsTheTimerAndTheEndOfItsDecelerationRestartsIt) {
    load(3);
    auto strip = carousel->scrollView();
    // The drag callbacks are called directly, so the offset stays at 320 and any later change
    // comes from the timer.
    carousel->scrollViewWillBeginDragging(*strip);
    EXPECT_EQ(carousel->timerSource(), nullptr);
    driver.advance(10);
    EXPECT_EQ(offset(), 320); // no advance without the timer
    carousel->scrollViewDidEndDecelerating(*strip);
    ASSERT_NE(carousel->timerSource(), nullptr);
    // A full period counted from the end of the deceleration, not from the time before the drag.
    driver.advance(3);
    EXPECT_EQ(offset(), 640);
}

TEST_F(MISAdScrollViewTest, TapsReportThePageAndTheEndCopiesThePagesTheyShow) {
    load(3);
    std::vector<std::shared_ptr<UIView>> views(carousel->scrollView()->subviews().begin(),
                                               carousel->scrollView()->subviews().end());
    // Sorted by left edge, index 0 is the copy of page 2, 1 to 3 are the real pages and 4 is the
    // copy of page 0.
    std::sort(views.begin(), views.end(), [](const auto& a, const auto& b) { return a->frame().minX() < b->frame().minX(); });
    driver.tap(views[1]); // page 0, in view
    // The copies lie outside the view until the strip jumps away from them: their
    // recognisers report as a tap would.
    for (size_t i : {size_t{0}, size_t{4}})
        for (const auto& recognizer : views[i]->gestureRecognizers())
            recognizer->simulate(UIGestureRecognizerState::Ended, CGPoint{0, 0});
    // The tap on the real page 0 comes first, then the copies at index 0 and 4, which report 2 and
    // 0 rather than their places in the strip.
    EXPECT_EQ(source->taps, (std::vector<int64_t>{0, 2, 0}));
}

TEST_F(MISAdScrollViewTest, ReloadsReuseThePageViews) {
    load(3);
    // The addresses serve only as identities for comparing the views before and after a reload.
    std::set<UIView*> first;
    for (const auto& v : carousel->scrollView()->subviews()) first.insert(v.get());
    load(2);
    std::set<UIView*> second;
    for (const auto& v : carousel->scrollView()->subviews()) second.insert(v.get());
    EXPECT_EQ(shownPages(), (std::vector<int64_t>{1, 0, 1, 0}));
    for (UIView* v : second) EXPECT_TRUE(first.count(v));
    // Three pages need five views and two pages need four, so one view is left waiting for reuse.
    EXPECT_EQ(carousel->reuseSet().size(), 1u);
    // Growing back to five views takes the spare one and empties the set.
    load(3);
    EXPECT_TRUE(carousel->reuseSet().empty());
    EXPECT_EQ(carousel->scrollView()->subviews().size(), 5u);
}

namespace {

// A delegate that gives page 0 its picture directly and the others by URL, page 2 with
// a placeholder of its own.
struct MixedSource : MISAdScrollViewDelegate {
    // Both pictures are kept as members so that the test can compare the very same objects with
    // what the views show.
    std::shared_ptr<UIImage> direct = UIImage::imageNamed("Avatar_group_small");
    std::shared_ptr<UIImage> own = UIImage::imageNamed("HUD_info");
    std::optional<int64_t> numberOfPagesInAdScrollView(MISAdScrollView&) override { return 3; }
    // Null for pages 1 and 2 makes the carousel turn to their URLs.
    std::shared_ptr<UIImage> imageAtPageIndex(MISAdScrollView&, int64_t index) override {
        return index == 0 ? direct : nullptr;
    }
    // Page 0 gets a URL too, so the test can tell that a direct picture keeps it from being
    // requested.
    std::optional<std::string> imageURLAtPageIndex(MISAdScrollView&, int64_t index) override {
        return "http://banners.test/mixed-" + std::to_string(index) + ".png";
    }
    // Null makes the carousel fall back to its own placeholderImage, as page 1 does.
    std::shared_ptr<UIImage> placeholderImageAtPageIndex(MISAdScrollView&, int64_t index) override {
        return index == 2 ? own : nullptr;
    }
};

} // namespace

TEST_F(MISAdScrollViewTest, PicturesComeDirectlyOrByURLWithThePagesOwnPlaceholderOrTheCarousels) {
    auto mixed = std::make_shared<MixedSource>();
    carousel->delegate = mixed;
    carousel->placeholderImage = UIImage::imageNamed("HUD_success");
    carousel->reloadData();
    driver.settle();
    for (const auto& v : carousel->scrollView()->subviews()) {
        auto view = std::static_pointer_cast<UIImageView>(v);
        const int64_t pageShown = view->tag() - MISAdScrollView::kPageTagBase;
        SCOPED_TRACE(pageShown);
        // With loads held, a page without a direct picture still shows its placeholder. The end
        // copies follow the same rule as the pages they show.
        const auto expected = pageShown == 0 ? mixed->direct : pageShown == 2 ? mixed->own : carousel->placeholderImage;
        EXPECT_EQ(view->image(), expected);
    }
    const auto pending = ImageLoader::pendingURLs();
    const std::set<std::string> urls(pending.begin(), pending.end());
    // The URL for page 0 is absent although the source offers one.
    EXPECT_EQ(urls, (std::set<std::string>{"http://banners.test/mixed-1.png", "http://banners.test/mixed-2.png"}));
}

TEST_F(MISAdScrollViewTest, AFreedCarouselLeavesNoTimerScheduled) {
    load(3);
    // This reference keeps the timer object alive past the carousel, so its validity can still be
    // asked at the end.
    const std::shared_ptr<platform::Timer> timer = carousel->timerSource();
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isValid());
    const std::weak_ptr<MISAdScrollView> gone = carousel;
    // The page's view and the fixture each hold the carousel; both must let go before it can be
    // freed.
    carousel->removeFromSuperview();
    carousel.reset();
    driver.settle();
    // Checked first, because a timer still valid would prove nothing while the carousel is alive.
    ASSERT_TRUE(gone.expired());
    EXPECT_FALSE(timer->isValid()); // nothing left to fire every 3 s
}
