/*
 * Shows the notices of a MISNoticeModel in a table and clears them after a confirmation.
 * viewDidLoad builds the table and asks the model for notices; the model answers through the
 * delegate methods, which settle the paging footer and reload the table. Rows are read straight
 * from the model's noticeArray, so the page holds no copy that could go stale. isUseForUnRead_,
 * set by initWithForum before the view loads, decides both which fetch is made and whether paging
 * is offered.
 */
#include "Forum/MISTopicMsgListViewController.h"

#include "Core/Utils.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISNotice.h"
#include "Forum/MISTopicMsgDetailViewController.h"
#include "Forum/MISTopicMsgListCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
// A page of notices holds 10: a fuller one than this may have more behind it.
constexpr size_t kMsgListFullPageAbove = 9;
} // namespace

std::shared_ptr<MISTopicMsgListViewController> MISTopicMsgListViewController::init() {
    auto page = platform::ui::create<MISTopicMsgListViewController>();
    page->setTitle("消息");
    // The model takes the page as its delegate, so it can only be made once the page exists.
    page->model_ = MISNoticeModel::initWithDelegate(sharedAs<MISNoticeModelDelegate>(page.get()));
    return page;
}

std::shared_ptr<MISTopicMsgListViewController> MISTopicMsgListViewController::initWithForum(
    const std::shared_ptr<MISForum>& forum) {
    auto page = init();
    // A null forum is replaced by a newly created one, so that forumId can be read below and
    // forum() is not null for a page made this way.
    page->forum_ = forum ? forum : MISForum::create();
    page->isUseForUnRead_ = true;
    // Has to be set before viewDidLoad, where the unread notices are fetched.
    page->model_->forumId = page->forum_->forumId;
    return page;
}

std::shared_ptr<UIBarButtonItem> MISTopicMsgListViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonDelete",
                                               "NavigationAndTabBar.bundle/NavigationButtonDeleteHL",
                                               weakAction(this, &MISTopicMsgListViewController::goClearMsgAll));
    // The button shows only images, so VoiceOver needs a text to read out.
    item->setAccessibilityLabel("清空");
    return item;
}

void MISTopicMsgListViewController::viewDidLoad() {
    auto table = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    table->setBackgroundView(nullptr);
    table->setBackgroundColor(UIColor::clearColor());
    table->setDataSource(sharedAs<UITableViewDataSource>(this));
    table->setDelegate(sharedAs<UITableViewDelegate>(this));
    setTable(table);
    MISTableViewController::viewDidLoad();
    // Fetching comes last, so that even an answer given within the call finds the table in place.
    if (isUseForUnRead_) model_->fetchLatestUnReadNotices();
    else model_->fetchLatestNotices();
}

void MISTopicMsgListViewController::reloadIfLoaded() {
    // Before the view is loaded there is no table to reload; once built, it reads the model's
    // current notices anyway.
    if (isViewLoaded()) table()->reloadData();
}

void MISTopicMsgListViewController::didStartLoadMore() { model_->loadMoreNotices(); }

// ---- The model -----------------------------------------------------------------------------------

void MISTopicMsgListViewController::didLoadLatestArray(MISNoticeModel& model) {
    // A forum's list holds all of that forum's unread notices at once: there is no more
    // of them to page to (the older pages would mix in the other forums').
    if (!isUseForUnRead_ && model.noticeArray().size() > kMsgListFullPageAbove) useLoadMore();
    reloadIfLoaded();
}

void MISTopicMsgListViewController::didLoadMoreWithNoticeArray(MISNoticeModel&, const MISNoticeModel::Notices& page) {
    // What counts is the size of the page just loaded, not of the whole list. Ten notices keep
    // paging open, seven end it. When the total is an exact multiple of ten, such as 20, the last
    // full page is followed by one more request, whose empty answer closes the paging.
    if (page.size() > kMsgListFullPageAbove) endLoadMore();
    else loadMoreCompleted();
    reloadIfLoaded();
}

void MISTopicMsgListViewController::didClearAllNotices(MISNoticeModel&) {
    // Nothing older is left to page to after clearing, so the footer's loading is ended before the
    // emptied list is shown.
    loadMoreCompleted();
    reloadIfLoaded();
}

// ---- Table ---------------------------------------------------------------------------------------

int64_t MISTopicMsgListViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(model_->noticeArray().size());
}

std::shared_ptr<UITableViewCell> MISTopicMsgListViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                      const NSIndexPath& ip) {
    const auto& notices = model_->noticeArray();
    // The sign is tested before the cast, as a negative row would turn into a huge index. A row
    // beyond the array or a null notice gives no cell.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= notices.size() || !notices[static_cast<size_t>(ip.row)])
        return nullptr;
    // The cast gives null both when no cell waits for reuse and when the waiting one is of another
    // type; either way a new cell is made.
    auto cell = std::dynamic_pointer_cast<MISTopicMsgListCell>(
        tableView.dequeueReusableCellWithIdentifier(MISTopicMsgListCell::kReuseIdentifier));
    if (!cell) cell = MISTopicMsgListCell::initWithStyle(UITableViewCellStyle::Default, MISTopicMsgListCell::kReuseIdentifier);
    cell->updateCellWithNotice(*notices[static_cast<size_t>(ip.row)]);
    return cell;
}

// Applies the same tests as cellForRowAtIndexPath, so a row without a notice takes no height. The
// text is measured anew on each call.
std::optional<double> MISTopicMsgListViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    const auto& notices = model_->noticeArray();
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= notices.size() || !notices[static_cast<size_t>(ip.row)])
        return 0.0;
    return MISTopicMsgListCell::heightForCellWithNotice(*notices[static_cast<size_t>(ip.row)]);
}

void MISTopicMsgListViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    const auto& notices = model_->noticeArray();
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < notices.size() && notices[static_cast<size_t>(ip.row)]) {
        auto detail = MISTopicMsgDetailViewController::initWithTopicId(notices[static_cast<size_t>(ip.row)]->topicID);
        // Must be set before the push, which is when the navigation controller looks at it.
        detail->setHidesBottomBarWhenPushed(true);
        if (auto stack = navigationController()) stack->pushViewController(detail, true);
    }
    // Runs even if no topic was opened, so the row does not stay highlighted.
    tableView.deselectRowAtIndexPath(ip, true);
}

// ---- Clearing ------------------------------------------------------------------------------------

void MISTopicMsgListViewController::goClearMsgAll() {
    auto sheet = Utils::sheetWithTitle("", sharedAs<UIActionSheetDelegate>(this), "取消", "清空所有消息");
    // didDismissWithButtonIndex recognises the sheet by this tag.
    sheet->setTag(kClearSheetTag);
    sheet->showInView(view());
}

void MISTopicMsgListViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    // Only button 0 of the tagged sheet clears. The last test keeps a sheet whose cancel button
    // itself has index 0 from deleting anything.
    if (sheet.tag() == kClearSheetTag && buttonIndex == 0 && buttonIndex != sheet.cancelButtonIndex())
        model_->clearAllNotices();
}
