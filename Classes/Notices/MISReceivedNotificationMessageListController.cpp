#include "Notices/MISReceivedNotificationMessageListController.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Notices/MISReceivedNotificationRecordCell.h"
#include "Notices/MISSendNotificationDetailViewController.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UINavigationController.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Shell/MISHUD.h"
#include "Shell/UIView+AutoLayout.h"
#include "Store/MISSQLiteHandler.h"

#include <map>
#include <string>

using namespace platform::ui;

namespace {

const MISNHEReceivedNotices& receivedItemsOf(const MISNHENoticeArray& items) {
    static const MISNHEReceivedNotices none;
    const auto* received = std::get_if<MISNHEReceivedNotices>(&items);
    return received ? *received : none;
}

} // namespace

std::shared_ptr<MISReceivedNotificationMessageListController> MISReceivedNotificationMessageListController::initWithType(
    int64_t type) {
    auto page = platform::ui::create<MISReceivedNotificationMessageListController>();
    if (type == 1) page->setTitle("通知");
    else if (type == 2) page->setTitle("作业");
    else if (type == 4) page->setTitle("评价记录");
    page->modelType_ = type;
    page->receivedNoticeMessages_ = MISSQLiteHandler::handler()->queryReceivedMasterMessagesWithLimit(
        MISNHEModel::kPageSize, static_cast<int8_t>(type), MISSetting::sharedSetting()->currentZuqId());
    page->model_ = MISNHEModel::initWithDelegate(page, type, MISNHEModel::kMessageTypeReceived);
    page->model_->setTopicArray(MISNHEReceivedNotices(page->receivedNoticeMessages_));
    return page;
}

// ---- Screen ----------------------------------------------------------------------------------

std::shared_ptr<UITableView> MISReceivedNotificationMessageListController::makeTable() {
    auto list = AutoLayout::autoLayoutPlainTableView();
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->registerClass<MISReceivedNotificationRecordCell>(kCellIdentifier);
    return list;
}

void MISReceivedNotificationMessageListController::viewDidLoad() {
    auto list = makeTable();
    setTable(list);
    MISTableViewController::viewDidLoad();
    useRefresh();
    // As after a refresh: the footer only with a full page of stored rows, else it would
    // spin under a short list with nothing asked until a pull.
    setLoadMoreShown(receivedNoticeMessages_.size() > 9);
    const std::map<std::string, std::shared_ptr<UIView>> views{{"table", list}};
    for (const char* format : {"H:|[table]|", "V:|[table]|"})
        view()->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    list->reloadData();
}

void MISReceivedNotificationMessageListController::didStartRefresh() {
    // The model ignores a refresh while it waits for a reply or an offline page; the
    // pull would spin for nothing.
    if (model_->isOperating()) {
        endRefresh();
        return;
    }
    MISHUD::showWait(*this);
    model_->fetchRefreshNHEMessages();
}

void MISReceivedNotificationMessageListController::didStartLoadMore() { model_->fetchLoadMoreNHEMessages(); }

void MISReceivedNotificationMessageListController::showModelItems() {
    receivedNoticeMessages_ = receivedItemsOf(model_->topicArray());
    table()->reloadData();
}

// ---- The model's callbacks ----------------------------------------------------------------------

void MISReceivedNotificationMessageListController::didRefreshWithNoticeArray(MISNHEModel& model,
                                                                             const MISNHENoticeArray&) {
    MISHUD::hideWait(*this);
    endRefresh();
    const size_t count = receivedItemsOf(model.topicArray()).size();
    setLoadMoreShown(count > 9);
    if (count == 0) MISHUD::showErrorMessage(*this, kEmptyListText);
    showModelItems();
}

void MISReceivedNotificationMessageListController::didLoadMoreWithNoticeArray(MISNHEModel&,
                                                                              const MISNHENoticeArray& noticeArray) {
    MISHUD::hideWait(*this);
    endLoadMore();
    setLoadMoreShown(receivedItemsOf(noticeArray).size() > 9);
    showModelItems();
}

void MISReceivedNotificationMessageListController::didDeleteNotice(MISNHEModel&) {
    MISHUD::hideWait(*this);
    showModelItems();
}

void MISReceivedNotificationMessageListController::didReceivedPushNotice(MISNHEModel&) { showModelItems(); }

// The rows stay as they were; only the waiting ends. Every live list model hears every
// failed list reply, so a page that asked nothing just has nothing running to end.
void MISReceivedNotificationMessageListController::didFailFetchNoticeArray(MISNHEModel& model) {
    MISHUD::hideWait(*this);
    if (model.mode == MISNHEModel::kModeLoadMore)
        endLoadMore();
    else
        endRefresh();
}

// ---- Table ---------------------------------------------------------------------------------------

std::optional<int64_t> MISReceivedNotificationMessageListController::numberOfSectionsInTableView(UITableView&) {
    return 1;
}

int64_t MISReceivedNotificationMessageListController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(receivedNoticeMessages_.size());
}

std::shared_ptr<UITableViewCell> MISReceivedNotificationMessageListController::cellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<MISReceivedNotificationRecordCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, ip));
    if (cell && ip.row >= 0 && static_cast<size_t>(ip.row) < receivedNoticeMessages_.size())
        cell->updateCellWithReceivedNoticeMessage(receivedNoticeMessages_[static_cast<size_t>(ip.row)]);
    return cell;
}

std::optional<double> MISReceivedNotificationMessageListController::heightForRowAtIndexPath(UITableView&,
                                                                                           const NSIndexPath&) {
    return MISReceivedNotificationRecordCell::heightForCell();
}

void MISReceivedNotificationMessageListController::didSelectRowAtIndexPath(UITableView& tableView,
                                                                           const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= receivedNoticeMessages_.size()) return;
    const auto& item = receivedNoticeMessages_[static_cast<size_t>(ip.row)];
    auto detail = MISSendNotificationDetailViewController::initWithModelType(
        modelType_, 2, item->homeworkType, item->contentType, item->receiveMessageID);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

std::optional<bool> MISReceivedNotificationMessageListController::canEditRowAtIndexPath(UITableView&,
                                                                                       const NSIndexPath&) {
    return true;
}

std::optional<UITableViewCellEditingStyle> MISReceivedNotificationMessageListController::editingStyleForRowAtIndexPath(
    UITableView&, const NSIndexPath&) {
    return UITableViewCellEditingStyle::Delete;
}

void MISReceivedNotificationMessageListController::commitEditingStyle(UITableView&, UITableViewCellEditingStyle style,
                                                                      const NSIndexPath& ip) {
    if (style != UITableViewCellEditingStyle::Delete) return;
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= receivedNoticeMessages_.size()) return;
    deleteMessageIds_.clear();
    deleteMessageIds_.push_back(receivedNoticeMessages_[static_cast<size_t>(ip.row)]->receiveMessageID);
    showDeleteAlert();
}

// ---- Deleting ------------------------------------------------------------------------------------

void MISReceivedNotificationMessageListController::showDeleteAlert() {
    auto alert = Utils::alertWithTitle("", kDeleteAlertMessage, sharedAs<UIAlertViewDelegate>(this),
                                       std::string("取消"), {"确认"});
    alert->show();
}

void MISReceivedNotificationMessageListController::willDismissWithButtonIndex(UIAlertView&, int64_t buttonIndex) {
    if (buttonIndex == 0) {
        table()->reloadData();
        return;
    }
    deleteNHEDMessage();
}

void MISReceivedNotificationMessageListController::deleteNHEDMessage() {
    auto body = MISDeleteNoticeProtocol::create();
    body->zuqid = MISSetting::sharedSetting()->currentZuqId();
    body->terminateMessageIDs = deleteMessageIds_;
    if (model_) model_->deleteNoticesWithProtocol(body);
}
