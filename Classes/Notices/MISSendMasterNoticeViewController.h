#pragma once
// The home page of one kind of school message, pushed by the message tab with the tab
// bar hidden: controller type 2 the notices, 3 the homework, any other value the
// evaluations. A segmented control in place of a title switches between
// - segment 0: the teacher's recipient tree, built behind the wait overlay, above the
//   selection strip whose confirm button opens the composer for the chosen recipients;
//   the composer shares the tree's nodes and hands changes back;
// - segment 1: the items of the kind the teacher sent, newest first, ten at a time,
//   with pull-to-refresh, load-more, swipe-to-delete and a tap to the item's detail.
// The evaluation page also shows the introduction on its first opening on the device.
//
// The segment switch is the one place that sets which of the four areas shows (tree,
// tree empty-state, records, records empty-state); it runs on a change of segment and
// after every answer of the records model. The records follow the model after each of
// its answers, and a request the model cannot take (it is still busy) or that fails
// ends at once with its spinner and overlay gone, rows unchanged.
#include "Data/Notices/MISNHEModel.h"
#include "Pickers/MISRecipientTreeSelection.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIAlertView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UISegmentedControl;
}

class MISNoticeSendedMessage;
class MISSelectedUsersFooterView;

class MISSendMasterNoticeViewController : public MISTableViewController,
                                          public platform::ui::UITableViewCommitEditing,
                                          public MISRecipientTreeSelectionDelegate,
                                          public MISNHEModelDelegate,
                                          public platform::ui::UIAlertViewDelegate {
public:
    using ItemList = MISRecipientTreeSelection::ItemList;
    using Schools = decltype(MISRecipientTreeSelection::schools);

    static constexpr const char* kRecordCellIdentifier = "NoticeMessageListCellIdentifier";
    static constexpr const char* kNoContactsText = "暂无联系人";
    static constexpr const char* kNoRecordsText = "暂无数据";
    static constexpr const char* kNothingChosenError = "您还未选择接收人";
    static constexpr const char* kLoadFailedText = "加载失败";
    static constexpr const char* kDeleteQuestion = "是否删除选定的消息？";
    static constexpr const char* kBriefShownKey = "firstLoadEvaluationBrief";
    static constexpr const char* kPromptImage = "MISNotification.bundle/MISNoResourcePromptImageView";

    // The kind by the controller type, the segment titles, the recipient tree of the
    // notice handler and the sent-records model; no request yet.
    static std::shared_ptr<MISSendMasterNoticeViewController> initWithControllerType(int8_t type);
    ~MISSendMasterNoticeViewController() override;

    int8_t controllerType() const { return controllerType_; }

    // ---- The tree selection's state, read through the page ----
    const std::shared_ptr<MISRecipientTreeSelection>& selection() const { return selection_; }
    const Schools& schools() const { return selection_->schools; }
    const ItemList& items() const { return selection_->items; }
    int64_t modelType() const { return selection_->modelType; }
    uint64_t memberType() const { return selection_->memberType; }
    const std::string& selectedIdsJSONString() const { return selection_->selectedIdsJSONString; }
    const std::string& selectedNamesString() const { return selection_->selectedNamesString; }
    int64_t selectedUsersCount() const { return selection_->selectedUsersCount; }

    // ---- Records ----
    const std::vector<std::string>& segmentItems() const { return segmentItems_; }
    const std::vector<std::shared_ptr<MISNoticeSendedMessage>>& sendedNoticeMessages() const { return sendedNoticeMessages_; }
    const std::shared_ptr<MISNHEModel>& model() const { return model_; }
    int64_t deleteMessageId() const { return deleteMessageId_; }
    bool isNoContacts() const { return isNoContacts_; }
    bool isNoNoticeMessage() const { return isNoNoticeMessage_; }
    // The last refresh of the records failed or was lost, and none answered since: with
    // no records held, the records table says kLoadFailedText (its background) in place of
    // the empty state's kNoRecordsText, and stays, so that a pull asks again.
    bool isRecordsLoadFailed() const { return recordsLoadFailed_; }

    // ---- Views, made on first use and kept ----
    // The records table is the list page's own table.
    std::shared_ptr<platform::ui::UIView> contactsView();
    std::shared_ptr<platform::ui::UITableView> contactsTable();
    std::shared_ptr<MISSelectedUsersFooterView> contactsFooterView();
    std::shared_ptr<platform::ui::UIView> noContactsPromptView();
    std::shared_ptr<platform::ui::UIView> noNoticeMessagespromptView();
    std::shared_ptr<platform::ui::UIView> loadFailedPromptView();
    std::shared_ptr<platform::ui::UISegmentedControl> segmentControl();

    // ---- Life cycle ----
    // The list page's start on the records table, the segmented title, the
    // introduction check, the tree and the records.
    void viewDidLoad() override;
    void updateSegmentControlTitle();
    void showBriefView();
    void loadContacts();
    void loadRecords();

    // ---- Segments ----
    // The areas of the selected segment, then its analytics event.
    void segmentControlChanged();
    // Which of the four areas shows, by the selected segment; the one place that sets it.
    void updateSegmentAreas();

    // ---- Tree and confirm ----
    void goSendNoticePage();

    // ---- Records ----
    void didStartRefresh() override;
    void didStartLoadMore() override;
    void updateNoticeListWithModel(MISNHEModel& model);
    void deleteNHEDMessage();

    // ---- Tables (both) ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    std::optional<bool> canEditRowAtIndexPath(platform::ui::UITableView& tableView,
                                              const platform::ui::NSIndexPath& ip) override;
    std::optional<platform::ui::UITableViewCellEditingStyle> editingStyleForRowAtIndexPath(
        platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void commitEditingStyle(platform::ui::UITableView& tableView, platform::ui::UITableViewCellEditingStyle style,
                            const platform::ui::NSIndexPath& ip) override;

    // ---- The delete confirmation ----
    void clickedButtonAtIndex(platform::ui::UIAlertView& alertView, int64_t buttonIndex) override;

    // ---- The tree selection's requests ----
    void insertRowsAtIndexes(MISRecipientTreeSelection& selection, const std::vector<int64_t>& rows) override;
    void deleteRowsAtIndexes(MISRecipientTreeSelection& selection, const std::vector<int64_t>& rows) override;
    void reloadRowAtIndex(MISRecipientTreeSelection& selection, int64_t row) override;
    void reloadAllRows(MISRecipientTreeSelection& selection) override;
    void showErrorMessage(MISRecipientTreeSelection& selection, const std::string& text) override;
    void updateContactsFooterView(MISRecipientTreeSelection& selection) override;

    // ---- The records model's answers ----
    void didRefreshWithNoticeArray(MISNHEModel& model, const MISNHENoticeArray& noticeArray) override;
    void didLoadMoreWithNoticeArray(MISNHEModel& model, const MISNHENoticeArray& noticeArray) override;
    void didDeleteNotice(MISNHEModel& model) override;
    void didFailFetchNoticeArray(MISNHEModel& model) override;
    // The stored records are shown and an error said; a refresh never answered asks
    // again once the session has signed in anew.
    void didLoseFetchNoticeArray(MISNHEModel& model) override;

private:
    // MISNotifyLoginSucess: the refresh lost with the connection goes out again.
    void signedInAgain();
    bool isRecordsTable(const platform::ui::UITableView& tableView);
    // The model's items as the rows (a copy of its list).
    void takeModelItems();
    std::shared_ptr<platform::ui::UIView> promptView(const std::string& text);

    int8_t controllerType_ = 0;
    std::shared_ptr<MISRecipientTreeSelection> selection_ = MISRecipientTreeSelection::create();
    std::vector<std::string> segmentItems_;
    std::vector<std::shared_ptr<MISNoticeSendedMessage>> sendedNoticeMessages_;
    std::shared_ptr<MISNHEModel> model_;
    int64_t deleteMessageId_ = 0;
    bool isNoContacts_ = false;
    bool isNoNoticeMessage_ = false;
    bool recordsLoadFailed_ = false;
    // A refresh was lost: asked again at the next sign-in.
    bool refreshAfterSignIn_ = false;

    std::shared_ptr<platform::ui::UIView> contactsView_;
    std::shared_ptr<platform::ui::UITableView> contactsTable_;
    std::shared_ptr<MISSelectedUsersFooterView> contactsFooterView_;
    std::shared_ptr<platform::ui::UIView> noContactsPromptView_;
    std::shared_ptr<platform::ui::UIView> noNoticeMessagespromptView_;
    std::shared_ptr<platform::ui::UIView> loadFailedPromptView_;
    std::shared_ptr<platform::ui::UISegmentedControl> segmentControl_;
};
