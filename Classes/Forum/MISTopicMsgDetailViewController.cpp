/*
 * Builds the page of a single topic: a topic model, the rows and a comment bar share that one
 * model and are handed together to the forum page base, while deleting the topic leads back.
 */
#include "Forum/MISTopicMsgDetailViewController.h"

#include "Forum/MISForumCommentBar.h"
#include "Forum/MISTopicListDataSource.h"

#include "Platform/ui/Create.h"

using namespace platform::ui;

namespace {
// The row of an ordinary member: the delete button only on one's own topic.
constexpr int8_t kDetailRole = 1;
} // namespace

std::shared_ptr<MISTopicMsgDetailViewController> MISTopicMsgDetailViewController::initWithTopicId(int64_t topicId) {
    auto page = platform::ui::create<MISTopicMsgDetailViewController>();
    // The page is created first because the model and the rows both take it as their delegate.
    auto model = MISTopicModel::initWithDelegateTopicId(sharedAs<MISTopicModelDelegate>(page.get()), topicId);
    auto rows =
        MISTopicListDataSource::initWithModel(model, kDetailRole, true, sharedAs<MISTopicListCellDelegate>(page.get()));
    MISForumCommentBar::Options options;
    options.contactNames = false;
    options.keepsOffsetOnHide = true;
    options.deleteTopicTitle = "删除主题";
    options.deleteTopicButton = "确认";
    auto bar = MISForumCommentBar::initWithModel(model, kDetailRole, std::move(options));
    rows->reloadDataSource();
    // The moves come last: model is still needed by the rows and the bar above, and none of the
    // three locals may be used after this call.
    page->setUpForumPage(std::move(model), std::move(rows), std::move(bar));
    page->setTitle("详情");
    return page;
}

std::shared_ptr<MISTopicListDataSource> MISTopicMsgDetailViewController::dataSource() const {
    // The cast is unchecked; it holds because initWithTopicId hands over a MISTopicListDataSource
    // as the rows.
    return std::static_pointer_cast<MISTopicListDataSource>(rows());
}

void MISTopicMsgDetailViewController::viewDidLoad() { loadForumTable(nullptr, false); }

void MISTopicMsgDetailViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    commentBar()->hidenWirtePad();
    tableView.deselectRowAtIndexPath(ip, true);
}

void MISTopicMsgDetailViewController::didDeleteTopic(MISTopicModel&) { goBack(); }
