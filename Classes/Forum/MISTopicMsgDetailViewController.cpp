#include "Forum/MISTopicMsgDetailViewController.h"

#include "Forum/MISForumCommentBar.h"
#include "Forum/MISTopicListDataSource.h"
#include "Messaging/Chat/MISInputBarView.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/GrowingTextView.h"

using namespace platform::ui;

namespace {
// The row of an ordinary member: the delete button only on one's own topic.
constexpr int8_t kDetailRole = 1;
} // namespace

std::shared_ptr<MISTopicMsgDetailViewController> MISTopicMsgDetailViewController::initWithTopicId(int64_t topicId) {
    auto page = platform::ui::create<MISTopicMsgDetailViewController>();
    page->topicModel_ = MISTopicModel::initWithDelegateTopicId(sharedAs<MISTopicModelDelegate>(page.get()), topicId);
    page->dataSource_ = MISTopicListDataSource::initWithModel(page->topicModel_, kDetailRole, true,
                                                              sharedAs<MISTopicListCellDelegate>(page.get()));
    MISForumCommentBar::Options options;
    options.contactNames = false;
    options.keepsOffsetOnHide = true;
    options.deleteTopicTitle = "删除主题";
    options.deleteTopicButton = "确认";
    page->commentBar_ = MISForumCommentBar::initWithModel(page->topicModel_, kDetailRole, std::move(options));
    page->dataSource_->reloadDataSource();
    page->setTitle("详情");
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<MISForumCommentBar> bar = page->commentBar_;
    center.addObserver(page.get(), platform::UIKeyboardWillShowNotification, [bar](const platform::Notification& note) {
        if (auto b = bar.lock()) b->showKeyboardNotify(note);
    });
    center.addObserver(page.get(), platform::UIKeyboardWillHideNotification, [bar](const platform::Notification& note) {
        if (auto b = bar.lock()) b->hideKeyboardNotify(note);
    });
    return page;
}

MISTopicMsgDetailViewController::~MISTopicMsgDetailViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<MISInputBarView> MISTopicMsgDetailViewController::inputBarView() { return commentBar_->inputBarView(); }

int64_t MISTopicMsgDetailViewController::currentTopicIndex() const { return commentBar_->currentTopicIndex; }

void MISTopicMsgDetailViewController::viewDidLoad() {
    auto table = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setDataSource(dataSource_);
    table->setDelegate(sharedAs<UITableViewDelegate>(this));
    table->setBackgroundView(nullptr);
    table->setBackgroundColor(UIColor::clearColor());
    setTable(table);
    MISTableViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::rgb(230, 230, 230));
    commentBar_->attachToView(view(), table, shared_from_this());
}

std::optional<double> MISTopicMsgDetailViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    return dataSource_->heightForRowAtIndexPath(ip);
}

void MISTopicMsgDetailViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    commentBar_->hidenWirtePad();
    tableView.deselectRowAtIndexPath(ip, true);
}

void MISTopicMsgDetailViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    commentBar_->hidenWirtePad();
}

void MISTopicMsgDetailViewController::reloadRows() {
    dataSource_->reloadDataSource();
    if (isViewLoaded()) table()->reloadData();
}

// ---- The model -----------------------------------------------------------------------------------

void MISTopicMsgDetailViewController::didDeleteTopic(MISTopicModel&) { goBack(); }

void MISTopicMsgDetailViewController::didDeleteComment(MISTopicModel&) { reloadRows(); }

void MISTopicMsgDetailViewController::didPublishComment(MISTopicModel&) { reloadRows(); }

// ---- The row -------------------------------------------------------------------------------------

void MISTopicMsgDetailViewController::didClickedUserWithUserId(int64_t userId) { commentBar_->openUserPage(userId); }

void MISTopicMsgDetailViewController::didclickedWithHttp(const std::string& url) { commentBar_->openWebPage(url); }

void MISTopicMsgDetailViewController::didclickedWithTel(const std::string& tel) { commentBar_->askCall(tel); }

void MISTopicMsgDetailViewController::didClickedAddCommentWithTopic(const std::shared_ptr<MISForumTopic>& topic) {
    commentBar_->commentOnTopic(topic);
}

void MISTopicMsgDetailViewController::didClickedReplyCommentWithComment(const std::shared_ptr<MISComment>& comment,
                                                                        const std::shared_ptr<MISForumTopic>& topic) {
    commentBar_->tapComment(comment, topic);
}

void MISTopicMsgDetailViewController::didClickedDeleteTopicWithTopic(const std::shared_ptr<MISForumTopic>& topic) {
    commentBar_->askDeleteTopic(topic);
}

void MISTopicMsgDetailViewController::didClickedFoldTopic(const std::shared_ptr<MISForumTopic>&) { reloadRows(); }

void MISTopicMsgDetailViewController::didClickedShowAllContent(const std::string& text) {
    commentBar_->openWholeText(text);
}

void MISTopicMsgDetailViewController::didLongPressView(const std::shared_ptr<UIView>& pressed,
                                                       const std::shared_ptr<UIView>& inView, const std::string& text) {
    commentBar_->showCopyMenu(pressed, inView, text);
}

bool MISTopicMsgDetailViewController::canPerformAction(const std::string& action) {
    return action == MISForumCommentBar::kCopyAction;
}

void MISTopicMsgDetailViewController::performMenuAction(const std::string& action) {
    if (action == MISForumCommentBar::kCopyAction) commentBar_->goCopy();
}
