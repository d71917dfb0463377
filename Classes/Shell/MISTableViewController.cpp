/*
 * Runs a list screen around one lazily built table and a few flags. Scrolling near the end of the
 * content leads through loadMore to didStartLoadMore, and the refresh control leads through
 * refresh to didStartRefresh. Each path sets its running flag before calling the hook, and the
 * subclass must clear it with the matching end method, since scrolling starts no further page
 * while either flag is set.
 */
#include "Shell/MISTableViewController.h"

#include "Shell/UITableView+HiddenExtraCellLine.h"

#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIRefreshControl.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<MISTableViewController> MISTableViewController::create() {
    return platform::ui::create<MISTableViewController>();
}

MISTableViewController::~MISTableViewController() {
    // Tests the member instead of calling table(), which would build a table during destruction. A
    // table that someone else still holds must not call back into a screen that is gone.
    if (table_) {
        table_->setDelegate(nullptr);
        table_->setDataSource(nullptr);
    }
}

void MISTableViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    view()->addSubview(table());
}

CGRect MISTableViewController::tableRect() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // 20 for the status bar and 44 for the navigation bar: a 568-high screen gives a table 504
    // high.
    return CGRect{{0, 0}, {screen.width(), screen.height() - 20 - 44}};
}

std::shared_ptr<UITableView> MISTableViewController::table() {
    if (!table_) {
        auto t = UITableView::initWithFrame(tableRect(), UITableViewStyle::Grouped);
        t->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
        t->setDataSource(sharedAs<UITableViewDataSource>(this));
        t->setDelegate(sharedAs<UITableViewDelegate>(this));
        t->setBackgroundView(nullptr);
        t->setBackgroundColor(UIColor::clearColor());
        t->setRowHeight(44);
        // Stored before the hooks run, so that a footerView or headerView override that calls
        // table() gets this table instead of starting a second build.
        table_ = t;
        t->setTableFooterView(footerView());
        t->setTableHeaderView(headerView());
    }
    return table_;
}

// A table set before the first access takes the place of the built one: the hooks are not read for
// it, and its data source and delegate are left as the caller set them. After a null, the next
// table() builds a new one.
void MISTableViewController::setTable(const std::shared_ptr<UITableView>& table) { table_ = table; }

std::shared_ptr<UIView> MISTableViewController::headerView() { return nullptr; }
std::shared_ptr<UIView> MISTableViewController::footerView() { return nullptr; }

std::optional<int64_t> MISTableViewController::numberOfSectionsInTableView(UITableView&) { return 1; }
// With no rows there is no cell to ask for, so a subclass that returns rows here must override
// cellForRowAtIndexPath as well.
int64_t MISTableViewController::numberOfRowsInSection(UITableView&, int64_t) { return 0; }
std::shared_ptr<UITableViewCell> MISTableViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return nullptr;
}

// ---- Pull-to-refresh ----------------------------------------------------------------------------

std::shared_ptr<UIRefreshControl> MISTableViewController::refreshView() {
    if (!refreshView_) {
        refreshView_ = UIRefreshControl::create();
        refreshView_->addTarget(weakAction(this, &MISTableViewController::refresh), UIControlEventValueChanged);
    }
    return refreshView_;
}

void MISTableViewController::useRefresh() {
    canRefresh_ = true;
    isRefreshing_ = false;
    auto control = refreshView();
    // A second call finds the control already in a view and leaves it there. After
    // refreshCompleted it has none, so calling useRefresh again puts the same control back.
    if (!control->superview()) table()->insertSubview(control, 0);
}

void MISTableViewController::refresh() {
    // Set before the hook, so that a didStartRefresh that calls endRefresh at once leaves the flag
    // off.
    isRefreshing_ = true;
    didStartRefresh();
}

void MISTableViewController::didStartRefresh() {}

void MISTableViewController::endRefresh() {
    refreshView()->endRefreshing();
    isRefreshing_ = false;
}

void MISTableViewController::refreshCompleted() {
    refreshView()->removeFromSuperview();
    canRefresh_ = false;
    isRefreshing_ = false;
}

// ---- Load-more ----------------------------------------------------------------------------------------

std::shared_ptr<UIView> MISTableViewController::loadFooterView() {
    if (!loadFooterView_) {
        auto footer = UIView::initWithFrame(CGRect{{0, 0}, {view()->frame().width(), 44}});
        footer->setBackgroundColor(UIColor::clearColor());
        auto spinner = UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle::Gray);
        spinner->startAnimating();
        auto label = UILabel::create();
        label->setBackgroundColor(UIColor::clearColor());
        label->setFont(UIFont::systemFontOfSize(14));
        label->setText("正在加载...");
        label->sizeToFit();
        const CGRect f = footer->frame();
        const double halfSpinner = spinner->frame().width() / 2;
        // The label is sized and placed first because the spinner's place is read from its frame.
        // With a 20-wide spinner and an 80-wide label in a 320-wide footer, the label spans 135 to
        // 215 and the spinner 110 to 130, which leaves the gap of 5.
        label->setCenter(CGPoint{f.midX() + 5 + halfSpinner, f.midY()});
        spinner->setCenter(CGPoint{label->frame().minX() - 5 - halfSpinner, f.midY()});
        footer->addSubview(spinner);
        footer->addSubview(label);
        loadFooterView_ = footer;
    }
    return loadFooterView_;
}

void MISTableViewController::useLoadMore() {
    canLoadMore_ = true;
    isLoadingMore_ = false;
    auto t = table();
    // A footer from the footerView hook stays in place; pages still load on scrolling, only
    // without the spinner strip.
    if (!t->tableFooterView()) t->setTableFooterView(loadFooterView());
}

void MISTableViewController::loadMore() {
    // Scroll events keep coming while a page loads; without this test each one near the end would
    // request the page again.
    if (isLoadingMore_) return;
    isLoadingMore_ = true;
    didStartLoadMore();
}

void MISTableViewController::didStartLoadMore() {}

// canLoadMore_ stays on, so the next scroll near the end asks again, which is also how a failed
// page gets retried.
void MISTableViewController::endLoadMore() { isLoadingMore_ = false; }

void MISTableViewController::loadMoreCompleted() {
    isLoadingMore_ = false;
    canLoadMore_ = false;
    auto t = table();
    // Only the load footer is taken away; a footer set by a subclass stays. The member is tested
    // first so that no footer is built just to be compared.
    if (loadFooterView_ && t->tableFooterView() == loadFooterView_) t->setTableFooterView(nullptr);
}

// useLoadMore keeps a footer it finds, and the empty footer is not the load footer:
// it goes first.
void MISTableViewController::setLoadMoreShown(bool more) {
    auto t = table();
    if (more) {
        if (t->tableFooterView() != loadFooterView()) t->setTableFooterView(nullptr);
        // Also clears the loading flag, so a list that calls this after each page needs no
        // separate endLoadMore.
        useLoadMore();
    } else {
        loadMoreCompleted();
        HiddenExtraCellLine::setExtraCellLineHidden(t);
    }
}

double MISTableViewController::footerLoadMoreHeight() { return loadFooterView()->frame().height(); }

// ---- Scrolling ----------------------------------------------------------------------------------------

void MISTableViewController::scrollViewDidScroll(UIScrollView& scrollView) {
    if (isRefreshing_ || isLoadingMore_ || !canLoadMore_) return;
    // Content pulled down past the top is the refresh gesture, not a scroll to the end,
    // though a list shorter than the table then shows its end too.
    if (scrollView.contentOffset().y < -scrollView.contentInset().top) return;
    // The content still hidden below the table's bottom edge. With content 1000 high, a table 504
    // high and a footer of 44, offset 452 leaves 44 and does nothing, while 460 leaves 36 and
    // loads. Content shorter than the table gives a negative value, so a scroll that gets this far
    // loads at once.
    const double left = scrollView.contentSize().height - scrollView.frame().height() - scrollView.contentOffset().y;
    if (left < footerLoadMoreHeight()) loadMore();
}

void MISTableViewController::scrollViewWillBeginDragging(UIScrollView&) {}
void MISTableViewController::scrollViewDidEndDragging(UIScrollView&, bool) {}
