/*
 * Joins a forum page's model, its row data source and its comment bar. Taps on rows are passed to
 * the bar, refresh and load-more pulls go to the model, and the model's answers come back as
 * callbacks that rebuild the rows. setUpForumPage has to run before the rest, because the other
 * methods use the three objects without a null check; loadForumTable follows once the view is
 * being loaded.
 */
#include "Forum/MISForumPageViewController.h"

#include "Core/Utils.h"
#include "Forum/MISForumCommentBar.h"
#include "Forum/MISForumRowsDataSource.h"
#include "Messaging/Chat/MISInputBarView.h"

#include "Platform/NotificationCenter.h"

using namespace platform::ui;

namespace {
// A page of the feed or a homepage holds 10 topics: a fuller one may have more behind it.
constexpr size_t kForumFullPageAbove = 9;
} // namespace

// The bar gets the keyboard's notifications through a weak pointer, so a registered handler
// neither keeps it alive nor calls it after it is gone. The page itself is the observer key, which
// the destructor uses to take both handlers out again.
void MISForumPageViewController::setUpForumPage(std::shared_ptr<MISTopicModel> model,
                                                std::shared_ptr<MISForumRowsDataSource> rows,
                                                std::shared_ptr<MISForumCommentBar> bar) {
    topicModel_ = std::move(model);
    rows_ = std::move(rows);
    commentBar_ = std::move(bar);
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<MISForumCommentBar> weakBar = commentBar_;
    center.addObserver(this, platform::UIKeyboardWillShowNotification, [weakBar](const platform::Notification& note) {
        if (auto b = weakBar.lock()) b->showKeyboardNotify(note);
    });
    center.addObserver(this, platform::UIKeyboardWillHideNotification, [weakBar](const platform::Notification& note) {
        if (auto b = weakBar.lock()) b->hideKeyboardNotify(note);
    });
}

MISForumPageViewController::~MISForumPageViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<MISInputBarView> MISForumPageViewController::inputBarView() { return commentBar_->inputBarView(); }

int64_t MISForumPageViewController::currentTopicIndex() const { return commentBar_->currentTopicIndex; }

void MISForumPageViewController::loadForumTable(const std::shared_ptr<UIView>& header, bool refreshes) {
    auto table = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setDataSource(rows_);
    table->setDelegate(sharedAs<UITableViewDelegate>(this));
    table->setBackgroundView(nullptr);
    table->setBackgroundColor(UIColor::clearColor());
    if (header) table->setTableHeaderView(header);
    // The table is complete, with data source, delegate and header, and is handed over before the
    // base class's viewDidLoad, so that step already finds it.
    setTable(table);
    MISTableViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::rgb(230, 230, 230));
    if (refreshes) useRefresh();
    // Comes last because the bar needs the finished table, whose rows it scrolls, and has to lie
    // over it in the page's view.
    commentBar_->attachToView(view(), table, shared_from_this());
}

void MISForumPageViewController::didStartRefresh() { topicModel_->fetchRefreshTopics(); }

void MISForumPageViewController::didStartLoadMore() { topicModel_->fetchLoadMoreTopics(); }

// ---- Table -------------------------------------------------------------------------------------

std::optional<double> MISForumPageViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    return rows_->heightForRowAtIndexPath(ip);
}

// Dragging the list ends editing. The bar is not moved here: giving up the focus hides the
// keyboard, and that notification takes the bar down.
void MISForumPageViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    commentBar_->hidenWirtePad();
}

// The data source is rebuilt first, since reloadData asks it for the rows and their heights. A
// model answer may arrive before the view is loaded; then only the rows are rebuilt, as there is
// no table yet.
void MISForumPageViewController::reloadRows() {
    rows_->reloadDataSource();
    if (isViewLoaded()) table()->reloadData();
}

// With 10 topics the footer stays for another load; with 9 or fewer, none included, loading more
// is over.
void MISForumPageViewController::applyFooterRule(size_t count) {
    if (count > kForumFullPageAbove) useLoadMore();
    else loadMoreCompleted();
}

void MISForumPageViewController::hideOverlay() {
    if (isViewLoaded()) Utils::hideWaitInView(view());
}

// ---- The model ---------------------------------------------------------------------------------

void MISForumPageViewController::didLoadMoreWithTopicArray(MISTopicModel&, const Topics& topicArray) {
    // The running load is ended before the rule decides whether the footer stays for the next one.
    endLoadMore();
    applyFooterRule(topicArray.size());
    reloadRows();
}

// The callback names no row, so all rows are built again instead of one being taken out.
void MISForumPageViewController::didDeleteTopic(MISTopicModel&) { reloadRows(); }

void MISForumPageViewController::didDeleteComment(MISTopicModel&) { reloadRows(); }

void MISForumPageViewController::didPublishComment(MISTopicModel&) { reloadRows(); }

// ---- The rows ----------------------------------------------------------------------------------

void MISForumPageViewController::didClickedUserWithUserId(int64_t userId) { commentBar_->openUserPage(userId); }

void MISForumPageViewController::didclickedWithHttp(const std::string& url) { commentBar_->openWebPage(url); }

void MISForumPageViewController::didclickedWithTel(const std::string& tel) { commentBar_->askCall(tel); }

void MISForumPageViewController::didClickedAddCommentWithTopic(const std::shared_ptr<MISForumTopic>& topic) {
    commentBar_->commentOnTopic(topic);
}

void MISForumPageViewController::didClickedReplyCommentWithComment(const std::shared_ptr<MISComment>& comment,
                                                                   const std::shared_ptr<MISForumTopic>& topic) {
    commentBar_->tapComment(comment, topic);
}

void MISForumPageViewController::didClickedDeleteTopicWithTopic(const std::shared_ptr<MISForumTopic>& topic) {
    commentBar_->askDeleteTopic(topic);
}

// Folding changes a row's height, and heights come from the prepared rows, so a table reload alone
// would keep the old one.
void MISForumPageViewController::didClickedFoldTopic(const std::shared_ptr<MISForumTopic>&) { reloadRows(); }

void MISForumPageViewController::didClickedShowAllContent(const std::string& text) {
    commentBar_->openWholeText(text);
}

void MISForumPageViewController::didLongPressView(const std::shared_ptr<UIView>& pressed,
                                                  const std::shared_ptr<UIView>& inView, const std::string& text) {
    commentBar_->showCopyMenu(pressed, inView, text);
}

// ---- Copying -----------------------------------------------------------------------------------

bool MISForumPageViewController::canPerformAction(const std::string& action) {
    // Refusing every other action keeps the system's own edit items out of the menu.
    return action == MISForumCommentBar::kCopyAction;
}

void MISForumPageViewController::performMenuAction(const std::string& action) {
    if (action == MISForumCommentBar::kCopyAction) commentBar_->goCopy();
}
