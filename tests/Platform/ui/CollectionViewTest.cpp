// The collection view with its flow layout: where items go, which cells exist while
// scrolling, reloads of one item or all, scrolling to an item, and taps.
#include "support/UIFixture.h"

#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UICollectionView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

namespace {

// A cell that shows its item's number and counts how often it was prepared for reuse, so that a
// test can tell a recycled cell from one that stayed where it was.
struct NumberCell : UICollectionViewCell {
    std::shared_ptr<UILabel> label = UILabel::create();
    int reused = 0;
    void initialize() override {
        UICollectionViewCell::initialize();
        contentView()->addSubview(label);
    }
    void prepareForReuse() override {
        UICollectionViewCell::prepareForReuse();
        ++reused;
    }
};

// Items numbered from 1; records what the view asks.
struct Numbers : UICollectionViewDataSource, UICollectionViewDelegateFlowLayout {
    // One entry per section, so the vector's length is the section count: {40} is a single section
    // of forty items. Changing it tells the grid nothing; a test has to follow it with a reload.
    std::vector<int64_t> counts{40};
    std::vector<std::string> calls;
    // Empty until a test sets it. An empty answer leaves the item at the layout's itemSize, which
    // is how the other items get their size in any case.
    std::optional<CGSize> firstItemSize;
    bool refuse = false;
    std::optional<int64_t> numberOfSectionsInCollectionView(UICollectionView&) override { return int64_t(counts.size()); }
    // The section is not checked, so it must be below counts.size().
    int64_t numberOfItemsInSection(UICollectionView&, int64_t s) override { return counts[size_t(s)]; }
    // Records the request, then fills a dequeued cell. The cast gives null unless "n" is
    // registered as a NumberCell, and the next line uses the result at once. Indexes count from 0
    // and labels from 1: item 4 is logged as "cell 4" and shows "5".
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& cv, const NSIndexPath& ip) override {
        calls.push_back("cell " + std::to_string(ip.item()));
        auto cell = std::dynamic_pointer_cast<NumberCell>(cv.dequeueReusableCellWithReuseIdentifier("n", ip));
        cell->label->setText(std::to_string(ip.item() + 1));
        return cell;
    }
    // The flag is inverted here: refuse set to true answers false, and the tap must then select
    // nothing.
    std::optional<bool> shouldSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override { return !refuse; }
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override {
        calls.push_back("select " + std::to_string(ip.item()));
    }
    void didDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override {
        calls.push_back("deselect " + std::to_string(ip.item()));
    }
    // Only item 0 can differ in size, which is enough to build a row of mixed heights.
    std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView&, UICollectionViewFlowLayout&,
                                                 const NSIndexPath& ip) override {
        if (ip.item() == 0) return firstItemSize;
        return std::nullopt;
    }
};

class CollectionViewTest : public testsupport::UIFixture {
protected:
    // A grid as the picker lays it out on a screen 320 points wide: 5 points of spacing,
    // the view inset by 5 from the screen's sides.
    void SetUp() override {
        UIFixture::SetUp();
        auto layout = UICollectionViewFlowLayout::create();
        // Four items and three gaps fill the view exactly: 4 * 73.75 + 3 * 5 = 310. With nothing
        // left over, the gaps stay at their minimum of 5.
        layout->itemSize = CGSize{73.75, 73.75};
        layout->minimumLineSpacing = 5;
        layout->minimumInteritemSpacing = 5;
        grid = UICollectionView::initWithFrame(CGRect{{5, 5}, {310, 300}}, layout);
        // The class is registered before the data source is set and the screen shown, because
        // cellForItemAtIndexPath dequeues "n" as soon as the grid asks for a cell.
        grid->registerClass<NumberCell>("n");
        grid->setDataSource(numbers);
        grid->setDelegate(numbers);
        screen->view()->addSubview(grid);
        show(screen);
    }

    // The item must exist: the layout returns no attributes for an index past the end, and this
    // dereferences the result without a check.
    CGRect frameOf(int64_t item) { return grid->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0))->frame; }
    // Keeps the grid's own order and drops the section, which loses nothing while there is one
    // section.
    std::vector<int64_t> shownItems() {
        std::vector<int64_t> out;
        for (const auto& ip : grid->indexPathsForVisibleItems()) out.push_back(ip.item());
        return out;
    }

    std::shared_ptr<UIViewController> screen = UIViewController::create();
    std::shared_ptr<UICollectionView> grid;
    // Held by the fixture so that a test can change the counts and read the calls while the grid
    // is using the same object.
    std::shared_ptr<Numbers> numbers = std::make_shared<Numbers>();
};

TEST_F(CollectionViewTest, FourColumnsFillTheWidthAndTheContentHoldsEveryRow) {
    ASSERT_TRUE(grid->hasLoadedData());
    EXPECT_EQ(frameOf(0), (CGRect{{0, 0}, {73.75, 73.75}}));
    // Column 3 starts after three items and three gaps: 3 * (73.75 + 5) = 236.25. Item 4 wraps to
    // the next row, at 73.75 + 5 = 78.75.
    EXPECT_EQ(frameOf(3), (CGRect{{236.25, 0}, {73.75, 73.75}}));
    EXPECT_EQ(frameOf(4), (CGRect{{0, 78.75}, {73.75, 73.75}}));
    // Ten rows of 73.75 and nine gaps of 5.
    EXPECT_EQ(grid->contentSize(), (CGSize{310, 782.5}));
    // Rows 0 to 3 meet the 300 points shown.
    EXPECT_EQ(shownItems().size(), 16u);
    // The snapshot names items as section.item. Item 15 ends row 3; item 16 would start row 4 at 4
    // * 78.75 = 315, below the 300 points shown.
    const std::string shown = driver.snapshot();
    EXPECT_NE(shown.find("collection"), std::string::npos) << shown;
    EXPECT_NE(shown.find("item 0.15"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("item 0.16"), std::string::npos) << shown;
}

TEST_F(CollectionViewTest, AFullRowSharesItsLeftoverAmongItsGapsAndTheLastRowKeepsTheMinimum) {
    // The layout, the counts and the first size are all changed before the one reloadData(), and
    // the frames are read only after it.
    grid->collectionViewLayout()->itemSize = CGSize{70, 50};
    grid->collectionViewLayout()->sectionInset = UIEdgeInsets{10, 2, 20, 2};
    numbers->counts = {6};
    numbers->firstItemSize = CGSize{70, 70};
    grid->reloadData();
    // 306 points for four items of 70 and three gaps of 5: 11 left over, shared by the gaps.
    EXPECT_EQ(frameOf(0), (CGRect{{2, 10}, {70, 70}}));
    // Left inset, one item, the minimum gap and a third of the leftover: 2 + 70 + 5 + 3.67 =
    // 80.67. The last item of the row then ends at the right inset, 310 - 2 = 308.
    EXPECT_DOUBLE_EQ(frameOf(1).minX(), 2 + 70 + 5 + 11.0 / 3);
    EXPECT_DOUBLE_EQ(frameOf(3).maxX(), 308);
    // Smaller items sit in the middle of their row's height.
    EXPECT_EQ(frameOf(1).minY(), 20);
    // The second row starts at 10 + 70 + 5 = 85, as the first is as tall as its tallest item. It
    // is not full, so its gap stays at 5 and item 5 starts at 2 + 70 + 5 = 77.
    EXPECT_EQ(frameOf(4), (CGRect{{2, 85}, {70, 50}}));
    EXPECT_EQ(frameOf(5), (CGRect{{77, 85}, {70, 50}}));
    // Top inset, both rows, the line gap and bottom inset: 10 + 70 + 5 + 50 + 20 = 155.
    EXPECT_EQ(grid->contentSize().height, 155);
    EXPECT_FALSE(grid->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(6, 0)));
}

TEST_F(CollectionViewTest, ScrollingReusesTheCellsThatLeaveForThoseThatCome) {
    // Holding this pointer keeps the cell alive, so finding the same address later means the same
    // cell and not a new one in its memory.
    const auto first = grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0));
    ASSERT_TRUE(first);
    driver.scroll(grid, CGPoint{0, 400});
    EXPECT_FALSE(grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
    // Row 5 spans 393.75 to 467.5 and is the first to reach past offset 400; its first item is 5 *
    // 4 = 20.
    EXPECT_EQ(shownItems().front(), 20);
    // Counts how many visible cells are the old first cell. Exactly one means it was taken up
    // again, and for a single item.
    size_t made = 0;
    for (const auto& c : grid->visibleCells()) made += c == first ? 1 : 0;
    EXPECT_EQ(made, 1u);
    EXPECT_GE(std::dynamic_pointer_cast<NumberCell>(first)->reused, 1);
    // No more cells than a screen's worth and the row that was leaving.
    EXPECT_LE(grid->visibleCells().size(), 20u);
}

TEST_F(CollectionViewTest, ReloadingOneItemAsksForItsCellAloneAndChangedCountsReloadAll) {
    numbers->calls.clear();
    // Item 2 is on screen and item 39 is not. Only an item that has a cell on screen leads to a
    // request, so item 39 adds no call.
    grid->reloadItemsAtIndexPaths({NSIndexPath::indexPathForItem(2, 0), NSIndexPath::indexPathForItem(39, 0)});
    EXPECT_EQ(numbers->calls, (std::vector<std::string>{"cell 2"}));

    // The count drops from 40 to 3 without the grid being told. The reload of one item then finds
    // counts that no longer match, reports one error and loads all three items.
    numbers->counts = {3};
    numbers->calls.clear();
    grid->reloadItemsAtIndexPaths({NSIndexPath::indexPathForItem(0, 0)});
    EXPECT_EQ(takeUIErrors(), 1u);
    EXPECT_EQ(numbers->calls, (std::vector<std::string>{"cell 0", "cell 1", "cell 2"}));
    EXPECT_EQ(grid->numberOfItemsInSection(0), 3);
}

TEST_F(CollectionViewTest, ScrollingToAnItemPutsItWhereAskedWithinTheContent) {
    grid->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(39, 0), UICollectionViewScrollPositionBottom, false);
    // The last row ends at the content's bottom, so this is also the furthest the grid can scroll:
    // 482.5.
    EXPECT_EQ(grid->contentOffset().y, 782.5 - 300);
    // Item 12 opens row 3, whose top at 236.25 is below that limit and can be reached exactly.
    grid->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(12, 0), UICollectionViewScrollPositionTop, false);
    EXPECT_EQ(grid->contentOffset().y, 3 * 78.75);
    // Centring item 0 would need an offset of 36.875 - 150, which is negative, so the grid stays
    // at 0.
    grid->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0), UICollectionViewScrollPositionCenteredVertically, false);
    EXPECT_EQ(grid->contentOffset().y, 0);
    grid->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0), UICollectionViewScrollPositionTop, false);
    // Row 2 spans 157.5 to 231.25 and is already in full view, so None moves nothing.
    grid->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(8, 0), UICollectionViewScrollPositionNone, false);
    EXPECT_EQ(grid->contentOffset().y, 0);
    grid->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(30, 0), UICollectionViewScrollPositionNone, false);
    // Row 7 brought up from below: its bottom at the view's bottom.
    EXPECT_EQ(grid->contentOffset().y, 7 * 78.75 + 73.75 - 300);
    // Forty items end at index 39, so 40 is one past the last and must be reported.
    grid->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(40, 0), UICollectionViewScrollPositionTop, false);
    EXPECT_EQ(takeUIErrors(), 1u);
}

TEST_F(CollectionViewTest, ATapSelectsTheItemUnlessTheDelegateRefuses) {
    driver.tapItem(grid, NSIndexPath::indexPathForItem(5, 0));
    // The second tap also takes the selection away from item 5, as the grid holds one selected
    // item at a time here.
    driver.tapItem(grid, NSIndexPath::indexPathForItem(6, 0));
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<NSIndexPath>{NSIndexPath::indexPathForItem(6, 0)}));
    EXPECT_TRUE(grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(6, 0))->isSelected());
    EXPECT_FALSE(grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(5, 0))->isSelected());
    // An item out of view is scrolled to first.
    driver.tapItem(grid, NSIndexPath::indexPathForItem(38, 0));
    EXPECT_EQ(numbers->calls.back(), "select 38");
    std::vector<std::string> taps;
    // Scrolling to item 38 asked for new cells, and those requests stand among the taps. Dropping
    // them leaves the selection calls, in which the old item is deselected before the new one is
    // selected.
    for (const auto& c : numbers->calls)
        if (c.rfind("cell", 0) != 0) taps.push_back(c);
    EXPECT_EQ(taps, (std::vector<std::string>{"select 5", "deselect 5", "select 6", "deselect 6", "select 38"}));

    numbers->refuse = true;
    numbers->calls.clear();
    // Item 37 shares the last row with 38 and is already in view, so no cell is requested and the
    // log can be expected to stay empty. The refused tap must not deselect item 38 either.
    driver.tapItem(grid, NSIndexPath::indexPathForItem(37, 0));
    EXPECT_TRUE(numbers->calls.empty());
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<NSIndexPath>{NSIndexPath::indexPathForItem(38, 0)}));
}

TEST_F(CollectionViewTest, AnIdentifierWithoutAClassGivesNoCell) {
    // SetUp registers only "n", so this identifier gives a null cell and one error.
    EXPECT_FALSE(grid->dequeueReusableCellWithReuseIdentifier("other", NSIndexPath::indexPathForItem(0, 0)));
    EXPECT_EQ(takeUIErrors(), 1u);
}

} // namespace
