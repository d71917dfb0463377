#pragma once
// The base of every list screen: a grouped table built on first access, header and
// footer hooks read when it is built, pull-to-refresh and load-more.
//
// A list screen calls useRefresh and/or useLoadMore in viewDidLoad (after the base's),
// starts its requests in didStartRefresh and didStartLoadMore, and ends every request,
// failures included, with endRefresh, endLoadMore or loadMoreCompleted. Load-more starts
// when a scroll leaves less than footerLoadMoreHeight of content below the table's
// bottom edge, unless a refresh or a page is running or the content is pulled down
// past its top (the refresh gesture).
#include "Shell/MISViewController.h"

#include "Platform/ui/UITableView.h"

#include <memory>

namespace platform::ui {
class UIRefreshControl;
}

class MISTableViewController : public MISViewController,
                               public platform::ui::UITableViewDataSource,
                               public platform::ui::UITableViewDelegate {
public:
    static std::shared_ptr<MISTableViewController> create();
    ~MISTableViewController() override;

    // The base screen's set-up, then the table goes into the view.
    void viewDidLoad() override;

    // Origin (0, 0), the main screen's width and its height less the status and
    // navigation bars (64).
    virtual platform::ui::CGRect tableRect();
    // Built on first access: frame from tableRect, grouped, single-line separators, this
    // screen as data source and delegate, no background view, clear, rows 44 high, the
    // footer and then the header from the hooks.
    std::shared_ptr<platform::ui::UITableView> table();
    void setTable(const std::shared_ptr<platform::ui::UITableView>& table);
    // Hooks read once, when the table is built; none in the base.
    virtual std::shared_ptr<platform::ui::UIView> headerView();
    virtual std::shared_ptr<platform::ui::UIView> footerView();

    // ---- Data source and delegate (subclasses that show rows override these) ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;

    // ---- Pull-to-refresh ----
    // Built on first access; its value-changed event runs refresh.
    std::shared_ptr<platform::ui::UIRefreshControl> refreshView();
    // canRefresh on, not refreshing; the control goes into the table once.
    void useRefresh();
    // Marks the refresh as running, then didStartRefresh.
    void refresh();
    virtual void didStartRefresh();
    // Stops the control's spinner; not refreshing.
    void endRefresh();
    // The control leaves the table; refresh is off for good.
    void refreshCompleted();

    // ---- Load-more ----
    // Built on first access: a clear strip of the view's width, 44 high, with a grey
    // spinner and "正在加载..." centred together, 5 points apart.
    std::shared_ptr<platform::ui::UIView> loadFooterView();
    // canLoadMore on, not loading; the load footer becomes the table's footer unless it
    // has one.
    void useLoadMore();
    // Nothing while a page is loading; else marks it loading, then didStartLoadMore.
    void loadMore();
    virtual void didStartLoadMore();
    // A page arrived and more may follow.
    void endLoadMore();
    // No further pages: load-more is off for good and the load footer leaves the table.
    void loadMoreCompleted();
    // For a list whose footer takes turns: load-more on with its footer, or off with an
    // empty footer, so that no lines show below the last row.
    void setLoadMoreShown(bool more);
    // The load footer's height.
    double footerLoadMoreHeight();

    // ---- Scrolling ----
    void scrollViewDidScroll(platform::ui::UIScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ui::UIScrollView& scrollView, bool decelerate) override;

    bool isRefreshing() const { return isRefreshing_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    bool canLoadMore() const { return canLoadMore_; }
    void setCanLoadMore(bool on) { canLoadMore_ = on; }
    // Kept for subclasses; the base does not read it.
    bool canRefresh() const { return canRefresh_; }
    void setCanRefresh(bool on) { canRefresh_ = on; }

private:
    std::shared_ptr<platform::ui::UITableView> table_;
    std::shared_ptr<platform::ui::UIRefreshControl> refreshView_;
    std::shared_ptr<platform::ui::UIView> loadFooterView_;
    bool isRefreshing_ = false;
    bool isLoadingMore_ = false;
    bool canLoadMore_ = false;
    bool canRefresh_ = false;
};
