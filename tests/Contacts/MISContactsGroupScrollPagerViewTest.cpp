// The tabbed pager hosted by a recording owner: titles and pages replaced together or not
// at all, selecting by index and by title tap, the line following the content while it is
// dragged, the shared title widths, a long title bar that never scrolls past its end, and
// the indices and widths that cannot be paged.
#include "support/UIFixture.h"

#include "Contacts/MISContactsGroupScrollPagerView.h"
#include "Core/MISCommen.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIViewController.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;
using Pager = MISContactsGroupScrollPagerView;

// Each callback appends to its own vector, so a test can compare the whole run of calls and catch
// a repeated or an extra one as well as a wrong index. The indices in scrolled and the views in
// pages grow together: entry i of one belongs to entry i of the other.
struct RecordingPagerOwner : MISContactsGroupScrollPagerViewDelegate {
    std::vector<int64_t> scrolled, reloaded;
    std::vector<std::shared_ptr<UIView>> pages;
    void withContentViewDidScrolledAtIndex(Pager&, const std::shared_ptr<UIView>& page, int64_t index) override {
        scrolled.push_back(index);
        pages.push_back(page);
    }
    void withContentViewDidReloadAtIndex(Pager&, const std::shared_ptr<UIView>&, int64_t index) override {
        reloaded.push_back(index);
    }
};

class PagerTest : public testsupport::UIFixture {
protected:
    // The pager joins a host that is already shown, with a fixed 320 by 400 frame on which the
    // numbers in the tests below rest. The fixture keeps its own pointer to the owner, so the
    // recording lasts as long as the test.
    void SetUp() override {
        UIFixture::SetUp();
        host = UIViewController::create();
        show(host);
        pager = Pager::initWithFrame(CGRect{{0, 0}, {320, 400}});
        owner = std::make_shared<RecordingPagerOwner>();
        pager->delegate = owner;
        host->view()->addSubview(pager);
    }
    // The pages are plain but separate views, so a test can tell by pointer which one was handed
    // to the owner.
    std::vector<std::shared_ptr<UIView>> pagesOf(size_t n) {
        std::vector<std::shared_ptr<UIView>> views;
        for (size_t i = 0; i < n; ++i) views.push_back(UIView::create());
        return views;
    }
    // One page per title, the only pairing the pager accepts. The forced layout makes the frames
    // final, so tests can read them right after this call. Nothing is selected yet: selectedIndex
    // stays at -1 until a test picks a title.
    void fill(const std::vector<std::string>& titles) {
        pager->addSegmentsWithTitles(titles, pagesOf(titles.size()));
        pager->layoutIfNeeded();
    }
    // Title widths are measured with the 16-point system font rather than written as numbers, so
    // the expected frames follow the font's own metrics.
    static double titleWidth(const std::string& title) {
        return MISCommen::mis_sizeWithFont(title, UIFont::systemFontOfSize(16)).width;
    }

    std::shared_ptr<UIViewController> host;
    std::shared_ptr<Pager> pager;
    std::shared_ptr<RecordingPagerOwner> owner;
};

TEST_F(PagerTest, CreationGivesTheDefaults) {
    // -1 stands for no selection; the first title has index 0.
    EXPECT_EQ(pager->selectedIndex, -1);
    EXPECT_DOUBLE_EQ(pager->animationDuration, 0.2);
    EXPECT_TRUE(pager->lineFollow);
    EXPECT_TRUE(pager->titleMoveWithContent);
    EXPECT_FALSE(pager->contentAnimation);
    EXPECT_TRUE(pager->titleCanScroll);
    EXPECT_TRUE(pager->titleScrollView()->delaysContentTouches());
    EXPECT_TRUE(pager->titleScrollView()->canCancelContentTouches());
    EXPECT_TRUE(pager->contentScrollView()->isPagingEnabled());
}

TEST_F(PagerTest, TitlesAndPagesOfDifferentLengthsOrNoneChangeNothing) {
    fill({"班级", "群组"});
    // A copy of the list, not a reference to it. The later comparison is of pointers, so labels
    // rebuilt with the same texts would also fail it.
    auto before = pager->titleLabels();
    // Three refused calls: more titles than pages, none of either, and a title without any page.
    // The two titles from fill must outlast them all.
    pager->addSegmentsWithTitles({"一", "二", "三"}, pagesOf(2));
    pager->addSegmentsWithTitles({}, {});
    pager->addSegmentsWithTitles({"一"}, {});
    EXPECT_EQ(pager->titleLabels(), before);
    EXPECT_EQ(pager->contentViews().size(), 2u);
    EXPECT_EQ(pager->selectedIndex, -1);
}

TEST_F(PagerTest, TitlesAndPagesAreLaidOutSideBySide) {
    fill({"班级", "群组", "老师"});
    const auto& titles = pager->titleLabels();
    ASSERT_EQ(titles.size(), 3u);
    // A gap of 10 stands before the first title, between neighbours and after the last, which is
    // why the container ends 10 past the last title.
    EXPECT_EQ(titles[0]->frame().minX(), 10);
    EXPECT_DOUBLE_EQ(titles[0]->frame().width(), titleWidth("班级"));
    EXPECT_DOUBLE_EQ(titles[1]->frame().minX(), titles[0]->frame().maxX() + 10);
    EXPECT_EQ(titles[2]->tag(), 2);
    EXPECT_DOUBLE_EQ(pager->titleScrollContainerView()->frame().width(), titles[2]->frame().maxX() + 10);
    // The line is 2 high and starts at 42, so it ends at 44, where the content begins. That leaves
    // 400 - 44 = 356 for the pages, and three pages of 320 make the content 960 wide.
    EXPECT_EQ(pager->lineView()->frame(), (CGRect{{10, 42}, {titleWidth("班级"), 2}}));
    EXPECT_EQ(pager->contentScrollView()->frame(), (CGRect{{0, 44}, {320, 356}}));
    EXPECT_EQ(pager->contentViews()[1]->frame(), (CGRect{{320, 0}, {320, 356}}));
    EXPECT_EQ(pager->contentScrollView()->contentSize(), (CGSize{960, 356}));
}

TEST_F(PagerTest, WithoutScrollingTitlesShareTheBarEqually) {
    // Set before filling, so that the layout fill forces already shares out the widths.
    pager->titleCanScroll = false;
    fill({"班级", "群组", "老师"});
    // Three titles have four gaps of 10 around them: 320 - 40 = 280, about 93.33 for each. Thirds
    // have no exact double, hence the tolerance. The last title then ends at 310, one gap short of
    // the bar's end.
    for (const auto& title : pager->titleLabels()) EXPECT_NEAR(title->frame().width(), (320 - 40) / 3.0, 1e-9);
    EXPECT_NEAR(pager->titleLabels()[2]->frame().maxX(), 310, 1e-9);
    EXPECT_EQ(pager->titleScrollContainerView()->frame().width(), 320);
}

TEST_F(PagerTest, SelectingMovesTheLineAndTellsTheOwnerOnce) {
    fill({"班级", "群组", "老师"});
    // The last argument marks a first move; the later calls in this test pass false for it.
    pager->setSelectedIndex(0, false, true, true);
    driver.settle();
    EXPECT_EQ(pager->selectedIndex, 0);
    EXPECT_TRUE(pager->titleLabels()[0]->isSelected());
    EXPECT_EQ(owner->scrolled, std::vector<int64_t>{0});
    // at() throws when nothing was recorded, where plain indexing would read past the end, since
    // the expectation above does not stop the test.
    EXPECT_EQ(owner->pages.at(0), pager->contentViews()[0]);

    // The same index again, not as a first move: nothing.
    pager->setSelectedIndex(0, true, true, false);
    driver.settle();
    EXPECT_EQ(owner->scrolled, std::vector<int64_t>{0});

    pager->setSelectedIndex(2, true, true, false);
    driver.settle();
    EXPECT_FALSE(pager->titleLabels()[0]->isSelected());
    EXPECT_TRUE(pager->titleLabels()[2]->isSelected());
    EXPECT_EQ(pager->lineView()->frame().minX(), pager->titleLabels()[2]->frame().minX());
    EXPECT_EQ(pager->titleLabels()[2]->titleColorForState(UIControlStateNormal), UIColor::rgb(0, 140, 221));
    // Page 2 starts at 2 * 320 = 640.
    EXPECT_EQ(pager->contentScrollView()->contentOffset().x, 640);
    // Going from 0 to 2 passes page 1, which must not be reported.
    EXPECT_EQ(owner->scrolled, (std::vector<int64_t>{0, 2}));
}

TEST_F(PagerTest, TappingTheSelectedTitleReloadsAndAnotherPages) {
    fill({"班级", "群组"});
    pager->setSelectedIndex(0, false, true, true);
    driver.settle();
    // A tap on the title already selected goes to the reload callback and leaves the content where
    // it is; a tap on another title pages and must not reload.
    driver.tap(pager->titleLabels()[0]);
    driver.settle();
    EXPECT_EQ(owner->reloaded, std::vector<int64_t>{0});
    EXPECT_EQ(pager->contentScrollView()->contentOffset().x, 0);

    driver.tap(pager->titleLabels()[1]);
    driver.settle();
    EXPECT_EQ(pager->selectedIndex, 1);
    EXPECT_EQ(pager->contentScrollView()->contentOffset().x, 320);
    EXPECT_EQ(owner->reloaded, std::vector<int64_t>{0});
}

TEST_F(PagerTest, HalfAPageDragPutsTheLineHalfWay) {
    // Titles of two and four characters differ in width, so the width check below sees a real
    // change; with equal widths it would hold even if the line never resized.
    fill({"班级", "全部群组"});
    const CGRect a = pager->titleLabels()[0]->frame(), b = pager->titleLabels()[1]->frame();
    // 160 of 320 is half a page, so both the line's left edge and its width must be the mean of
    // the two titles'.
    pager->contentScrollView()->setContentOffset(CGPoint{160, 0});
    EXPECT_DOUBLE_EQ(pager->lineView()->frame().minX(), (a.minX() + b.minX()) / 2);
    EXPECT_DOUBLE_EQ(pager->lineView()->frame().width(), (a.width() + b.width()) / 2);

    pager->titleMoveWithContent = false;
    // With the flag off, a full page of scrolling leaves the line at the halfway place of the step
    // before.
    pager->contentScrollView()->setContentOffset(CGPoint{320, 0});
    EXPECT_DOUBLE_EQ(pager->lineView()->frame().minX(), (a.minX() + b.minX()) / 2);
}

TEST_F(PagerTest, ALongTitleBarNeverScrollsPastItsEnd) {
    fill({"一年级一班", "一年级二班", "二年级一班", "二年级二班", "三年级一班", "三年级二班", "四年级一班"});
    // The furthest offset at which the 320-point bar is still filled. It must be above 0, or the
    // checks on the offset would show nothing.
    const double limit = pager->titleScrollView()->contentSize().width - 320;
    ASSERT_GT(limit, 0);
    pager->setSelectedIndex(6, false, true, true);
    driver.settle();
    // The last title's left edge less the gap lies beyond this limit, so the offset is held at the
    // limit. Title 1 is near enough to the start to get its own place, and title 0 starts at 10,
    // which less the gap gives 0.
    EXPECT_DOUBLE_EQ(pager->titleScrollView()->contentOffset().x, limit);
    pager->setSelectedIndex(1, false, true, false);
    driver.settle();
    EXPECT_DOUBLE_EQ(pager->titleScrollView()->contentOffset().x, pager->titleLabels()[1]->frame().minX() - 10);
    pager->setSelectedIndex(0, false, true, false);
    driver.settle();
    EXPECT_DOUBLE_EQ(pager->titleScrollView()->contentOffset().x, 0);
}

// Where a long title bar stands as a person pages it (a 320-point bar): with the line
// following, the selected title goes to the bar's left edge (less the gap), as far as the
// bar reaches; without it the bar moves only as far as it must to show the title.
struct TitleBarCase {
    const char* name;
    bool lineFollow;
    // The bar's offset for the selected title's frame: a title in view at the start, then
    // the last title (the bar's furthest offset given), then the second one again.
    double (*inView)(const CGRect& title);
    // The expected offsets are functions of a frame because the titles have no frames until the
    // test has filled the pager.
    double (*last)(const CGRect& title, double limit);
    double (*back)(const CGRect& title);
};
// GoogleTest finds this by argument lookup and prints the case's name in messages, not the bytes
// of the struct.
void PrintTo(const TitleBarCase& c, std::ostream* os) { *os << c.name; }

class PagerTitleBarTest : public PagerTest, public ::testing::WithParamInterface<TitleBarCase> {};

TEST_P(PagerTitleBarTest, PagingMovesTheTitleBarToShowTheSelectedTitle) {
    const auto& c = GetParam();
    pager->lineFollow = c.lineFollow;
    fill({"一年级一班", "一年级二班", "二年级一班", "二年级二班", "三年级一班", "三年级二班", "四年级一班"});
    pager->setSelectedIndex(0, false, true, true);
    driver.settle();
    auto bar = pager->titleScrollView();
    const double limit = bar->contentSize().width - 320;
    ASSERT_GT(limit, 0);
    const auto& titles = pager->titleLabels();
    // With lineFollow off the expected offset after the first tap is 0, which holds only if the
    // third title already fits in the bar.
    ASSERT_LT(titles[2]->frame().maxX(), 320) << "the third title is in view";

    driver.tap(titles[2]);
    driver.settle();
    ASSERT_EQ(pager->selectedIndex, 2);
    EXPECT_DOUBLE_EQ(bar->contentOffset().x, c.inView(titles[2]->frame()));

    // Four pages on from index 2 is 6, and the swipe of -5 below comes back to 1. The owner hears
    // of the page each move ends on, not of those in between.
    driver.swipePage(pager->contentScrollView(), 4);
    driver.settle();
    ASSERT_EQ(pager->selectedIndex, 6);
    EXPECT_DOUBLE_EQ(bar->contentOffset().x, c.last(titles[6]->frame(), limit));

    driver.swipePage(pager->contentScrollView(), -5);
    driver.settle();
    ASSERT_EQ(pager->selectedIndex, 1);
    EXPECT_DOUBLE_EQ(bar->contentOffset().x, c.back(titles[1]->frame()));
    EXPECT_EQ(owner->scrolled, (std::vector<int64_t>{0, 2, 6, 1}));
}

// The bar's content ends 10 past the last title, so the limit is maxX + 10 - 320. With following
// on, the last title stops at that limit; with it off, the bar stops at maxX - 320, ten points
// sooner, with the title's right edge on the bar's. Going back, off aligns the title's left edge
// without a gap, on keeps the 10.
INSTANTIATE_TEST_SUITE_P(
    LineFollow, PagerTitleBarTest,
    ::testing::Values(TitleBarCase{"On", true, [](const CGRect& t) { return t.minX() - 10; },
                                   [](const CGRect&, double limit) { return limit; },
                                   [](const CGRect& t) { return t.minX() - 10; }},
                      TitleBarCase{"Off", false, [](const CGRect&) { return 0.0; },
                                   [](const CGRect& t, double) { return t.maxX() - 320; },
                                   [](const CGRect& t) { return t.minX(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PagerTest, IndicesOutsideTheTitlesAndAContentWithoutWidthDoNothing) {
    fill({"班级", "群组", "老师"});
    pager->setSelectedIndex(5, false, true, true);
    pager->setSelectedIndex(-1, false, true, true);
    driver.settle();
    EXPECT_EQ(pager->selectedIndex, -1);
    EXPECT_TRUE(owner->scrolled.empty());

    // A page settled beyond the last is the last.
    pager->contentScrollView()->setContentOffset(CGPoint{1600, 0});
    // The offset was set directly, so the end of the movement is reported by hand. 1600 / 320
    // gives page 5, which is brought down to 2, the last of three.
    pager->scrollViewDidEndDecelerating(*pager->contentScrollView());
    driver.settle();
    EXPECT_EQ(pager->selectedIndex, 2);
    EXPECT_EQ(pager->lineView()->frame().minX(), pager->titleLabels()[2]->frame().minX());

    // No width: the line and the selection stay where they are.
    pager->setSelectedIndex(1, false, true, false);
    driver.settle();
    pager->setFrame(CGRect{{0, 0}, {0, 400}});
    pager->layoutIfNeeded();
    // Taken after the layout at zero width, so the comparison covers only what the scroll and its
    // end do. With no page width, an offset of 50 cannot be turned into a page.
    const CGRect line = pager->lineView()->frame();
    pager->contentScrollView()->setContentOffset(CGPoint{50, 0});
    pager->scrollViewDidEndDecelerating(*pager->contentScrollView());
    driver.settle();
    EXPECT_EQ(pager->lineView()->frame(), line);
    EXPECT_EQ(pager->selectedIndex, 1);
}

} // namespace
