/*
 * Checks a list screen's pull-to-refresh and load-more by moving its table and counting the hooks
 * that run. ListScreen turns both features on when its view loads; its hooks normally just count,
 * so a refresh or page stays open until the test ends it. A running refresh holds back new pages,
 * while a loading page does not hold back a refresh. Rows and footer are set through showList,
 * before the screen is shown.
 */
#include "support/UIFixture.h"

#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIRefreshControl.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISTableViewController.h"

#include <algorithm>

using namespace platform::ui;

namespace {
// A list screen that counts the requests its hooks start.
struct ListScreen : MISTableViewController {
    int64_t rows = 3;
    int refreshes = 0, pages = 0;
    bool endRefreshAtOnce = false;
    // Null by default, in which case the load footer takes the table's footer place.
    std::shared_ptr<UIView> ownFooter;

    void initialize() override { setTitle("列表"); }
    void viewDidLoad() override {
        // The base class goes first, as the two calls below add to the table it looks after.
        MISTableViewController::viewDidLoad();
        useRefresh();
        useLoadMore();
    }
    std::shared_ptr<UIView> footerView() override { return ownFooter; }
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return rows; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& t, const NSIndexPath& ip) override {
        auto cell = t.dequeueReusableCellWithIdentifier("row");
        // A dequeue gives null while no cell is free for reuse. The text is set in either case,
        // since a reused cell still carries the text of its former row.
        if (!cell) cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "row");
        cell->textLabel()->setText("第" + std::to_string(ip.row + 1) + "行");
        return cell;
    }
    void didStartRefresh() override {
        ++refreshes;
        // Ends the refresh while the hook that announces it is still running, the order that
        // leaves a stale state most easily.
        if (endRefreshAtOnce) endRefresh(); // an offline answer from the store
    }
    void didStartLoadMore() override { ++pages; }
};

// Looks at the table's direct subviews, so it shows both a doubled control and one that was not
// removed.
size_t refreshControlsIn(const UIView& table) {
    return std::count_if(table.subviews().begin(), table.subviews().end(),
                         [](auto& v) { return std::dynamic_pointer_cast<UIRefreshControl>(v) != nullptr; });
}
} // namespace

class MISTableViewControllerTest : public testsupport::UIFixture {
protected:
    std::shared_ptr<ListScreen> showList(int64_t rows, std::shared_ptr<UIView> ownFooter = nullptr) {
        auto list = platform::ui::create<ListScreen>();
        // Set before show, so the first load of the table already sees the row count and the
        // footer.
        list->rows = rows;
        list->ownFooter = std::move(ownFooter);
        show(UINavigationController::initWithRootViewController(list));
        return list;
    }
};

TEST_F(MISTableViewControllerTest, TheTableFillsTheScreenBelowTheBarsWithTheLoadFooterUnderTheRows) {
    auto list = showList(2);
    auto table = list->table();
    EXPECT_EQ(table->style(), UITableViewStyle::Grouped);
    EXPECT_EQ(table->backgroundColor(), UIColor::clearColor());
    EXPECT_EQ(list->footerLoadMoreHeight(), 44);
    // The table starts at 64, below the bar's 20 + 44. The rows follow 10 points further down: 74,
    // then 74 + 44 = 118, ending at 162. Spinner and label share the centre line at 194: 184 + 10
    // and 185.5 + 8.5.
    EXPECT_EQ(driver.snapshot({.frames = true}),
              "window 375x667\n"
              "  nav @0,0 375x667\n"
              "    navbar \"列表\" @0,20 375x44\n"
              "      button label=\"取消\" image=\"NavigationAndTabBar.bundle/NavigationButtonCancel\" @8,27 30x30\n"
              "    screen (ListScreen) \"列表\" @0,64 375x603\n"
              "      table @0,64 375x603\n"
              "        cell 0.0 @0,74 375x44\n"
              "          label \"第1行\" @15,74 345x44\n"
              "        cell 0.1 @0,118 375x44\n"
              "          label \"第2行\" @15,118 345x44\n"
              "        spinner animating @143.5,184 20x20\n"
              "        label \"正在加载...\" @168.5,185.5 68x17\n");
}

TEST_F(MISTableViewControllerTest, AShortListAsksForThePageAtItsFirstScrollAndOnlyOnceUntilItEnds) {
    auto list = showList(3);
    auto table = list->table();
    EXPECT_EQ(list->pages, 0);
    table->setContentOffset(CGPoint{0, 1}); // the first scroll: the content ends above the table's bottom
    EXPECT_EQ(list->pages, 1);
    EXPECT_TRUE(list->isLoadingMore());
    // Neither another scroll nor a direct loadMore call may start a second page while the first is
    // open.
    table->setContentOffset(CGPoint{0, 2});
    list->loadMore();
    EXPECT_EQ(list->pages, 1); // a page is loading

    // Ending the page arms the trigger again, and the next change of the offset asks for page two.
    list->endLoadMore();
    table->setContentOffset(CGPoint{0, 0});
    EXPECT_EQ(list->pages, 2);

    list->loadMoreCompleted();
    EXPECT_EQ(table->tableFooterView(), nullptr);
    EXPECT_EQ(driver.query(Driver::byText("正在加载...")), nullptr);
    table->setContentOffset(CGPoint{0, 3});
    EXPECT_EQ(list->pages, 2); // load-more is off for good
}

// The pull moves the table as well, and on a short list any scroll is near the end; it must still
// count as a refresh alone.
TEST_F(MISTableViewControllerTest, APullOnAShortListRefreshesWithoutAskingForAPage) {
    auto list = showList(3);
    driver.pullToRefresh(list->table());
    EXPECT_EQ(list->refreshes, 1);
    EXPECT_EQ(list->pages, 0);
    EXPECT_FALSE(list->isLoadingMore());
    list->endRefresh();
    list->table()->setContentOffset(CGPoint{0, 1}); // a scroll still asks
    EXPECT_EQ(list->pages, 1);
}

TEST_F(MISTableViewControllerTest, ALongListAsksForThePageOnlyNearItsEnd) {
    auto list = showList(40);
    auto table = list->table();
    driver.scroll(table, CGPoint{0, 200});
    EXPECT_EQ(list->pages, 0);
    // 40 rows of 44 points are far taller than the 603-point table, so there is a real distance to
    // the end. The page starts when less than one footer height is left: 44 points left do
    // nothing, 43 ask.
    const double end = table->maximumContentOffset().y;
    driver.scroll(table, CGPoint{0, end - 44}); // exactly one footer height left
    EXPECT_EQ(list->pages, 0);
    driver.scroll(table, CGPoint{0, end - 43});
    EXPECT_EQ(list->pages, 1);
    driver.scrollToEnd(table);
    // Still one, because the page was not ended.
    EXPECT_EQ(list->pages, 1);
}

TEST_F(MISTableViewControllerTest, AFooterOfTheScreensOwnStaysWhenTheLastPageCame) {
    auto own = UIView::initWithFrame(CGRect{{0, 0}, {375, 30}});
    auto note = UILabel::initWithFrame(CGRect{{0, 0}, {375, 30}});
    note->setText("没有更多了");
    own->addSubview(note);
    auto list = showList(3, own);
    EXPECT_EQ(list->table()->tableFooterView(), own);
    list->table()->setContentOffset(CGPoint{0, 1}); // the trigger works with the load footer's height
    EXPECT_EQ(list->pages, 1);
    // Takes away the load footer alone; a footer supplied by the screen must survive it.
    list->loadMoreCompleted();
    EXPECT_EQ(list->table()->tableFooterView(), own);
    EXPECT_NE(driver.query(Driver::byText("没有更多了")), nullptr);
}

// A list whose footer takes turns: the empty footer that hides the lines below the last
// row while no page may follow, the load footer again when one may.
TEST_F(MISTableViewControllerTest, TheLoadFooterAndTheEmptyFooterTakeTurns) {
    auto list = showList(3);
    auto table = list->table();
    // Can be undone, unlike loadMoreCompleted, and leaves an empty footer of height 0 where that
    // one leaves none.
    list->setLoadMoreShown(false);
    EXPECT_FALSE(list->canLoadMore());
    ASSERT_NE(table->tableFooterView(), nullptr);
    EXPECT_NE(table->tableFooterView(), list->loadFooterView());
    EXPECT_EQ(table->tableFooterView()->frame().height(), 0);

    list->setLoadMoreShown(true);
    EXPECT_TRUE(list->canLoadMore());
    EXPECT_EQ(table->tableFooterView(), list->loadFooterView());
    EXPECT_NE(driver.query(Driver::byText("正在加载...")), nullptr);

    list->setLoadMoreShown(false);
    EXPECT_NE(table->tableFooterView(), list->loadFooterView());
    EXPECT_EQ(driver.query(Driver::byText("正在加载...")), nullptr);
}

// The screen and its refresh control must both be idle once the hook has returned. The page at the
// end is the proof from outside, as a refresh still marked as running would hold it back.
TEST_F(MISTableViewControllerTest, ARefreshEndedInsideItsHookLeavesTheListIdle) {
    auto list = showList(40);
    list->endRefreshAtOnce = true;
    driver.pullToRefresh(list->table());
    EXPECT_EQ(list->refreshes, 1);
    EXPECT_FALSE(list->isRefreshing());
    EXPECT_FALSE(list->refreshView()->isRefreshing());
    driver.scrollToEnd(list->table());
    EXPECT_EQ(list->pages, 1);
}

TEST_F(MISTableViewControllerTest, WhileARefreshRunsNoPageStartsAndEndRefreshStopsTheSpinner) {
    auto list = showList(40);
    driver.pullToRefresh(list->table());
    EXPECT_TRUE(list->isRefreshing());
    EXPECT_NE(driver.snapshot().find("refresh refreshing"), std::string::npos) << driver.snapshot();
    driver.scrollToEnd(list->table());
    EXPECT_EQ(list->pages, 0);
    list->endRefresh();
    EXPECT_EQ(driver.snapshot().find("refreshing"), std::string::npos);
    // The list already stands at its end, so it goes to the top first to make a new scroll towards
    // the end possible.
    driver.scroll(list->table(), CGPoint{0, 0});
    driver.scrollToEnd(list->table());
    EXPECT_EQ(list->pages, 1);

    // A page and a refresh may run together.
    driver.pullToRefresh(list->table());
    EXPECT_EQ(list->refreshes, 2);
    EXPECT_TRUE(list->isLoadingMore());
    EXPECT_TRUE(list->isRefreshing());
}

TEST_F(MISTableViewControllerTest, RefreshIsOnOnceAndOffForGood) {
    auto list = showList(3);
    // The second call, after the one in viewDidLoad, must not add another control.
    list->useRefresh();
    EXPECT_EQ(refreshControlsIn(*list->table()), 1u);
    EXPECT_TRUE(list->canRefresh());
    list->refreshCompleted();
    EXPECT_EQ(refreshControlsIn(*list->table()), 0u);
    EXPECT_FALSE(list->canRefresh());
    EXPECT_THROW(driver.pullToRefresh(list->table()), DriverError);
}

TEST_F(MISTableViewControllerTest, AListScreenThatGoesTakesItsTableDelegateWithIt) {
    auto list = showList(3);
    auto table = list->table();
    std::weak_ptr<ListScreen> weak = list;
    // The test's own pointer has to go too, or the screen would stay alive. The table is kept on
    // purpose, to outlive the screen and show that its delegate became null.
    list.reset();
    window->setRootViewController(nullptr);
    driver.settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(table->delegate(), nullptr);
    table->setContentOffset(CGPoint{0, 5}); // nothing to call
}
