#pragma once
// The list of the received items of one kind (1 notices "通知", 2 homework "作业",
// 4 evaluations "评价记录"; another kind sets no title), pushed with the tab bar hidden
// from the message tab's row of that kind.
//
// The page keeps no list logic: the received-list model pages, chooses between server
// and store and stores what comes; after each of its callbacks the page shows exactly
// the model's items. Opening asks nothing: the store's newest ten show until a pull or
// a scroll to the end. A failed list reply ends the wait overlay and the spinner that
// asked, and a pull the busy model would ignore ends at once, so the list is never left
// waiting for a reply that will not come. A swipe deletes one item on the
// server after the alert; the row goes when the model has deleted it from the store.
#include "Data/Notices/MISNHEModel.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIAlertView.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISNoticeMessage;

class MISReceivedNotificationMessageListController : public MISTableViewController,
                                                     public platform::ui::UITableViewCommitEditing,
                                                     public MISNHEModelDelegate,
                                                     public platform::ui::UIAlertViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "noticeMessageListCellIdentifier";
    static constexpr const char* kDeleteAlertMessage = "是否删除选定的消息？";
    static constexpr const char* kEmptyListText = "没有数据";

    // The title of the kind, the store's ten newest items of it, and a received-list
    // model seeded with them.
    static std::shared_ptr<MISReceivedNotificationMessageListController> initWithType(int64_t type);

    int64_t modelType() const { return modelType_; }
    const std::vector<std::shared_ptr<MISNoticeMessage>>& receivedNoticeMessages() const {
        return receivedNoticeMessages_;
    }
    const std::shared_ptr<MISNHEModel>& model() const { return model_; }
    // The received id whose deletion is being confirmed.
    const std::vector<int64_t>& deleteMessageIds() const { return deleteMessageIds_; }

    // A plain table pinned to the view's edges, with pull-to-refresh and load-more; no
    // request.
    void viewDidLoad() override;

    // Wait overlay, then the model's refresh; at once over while the model is busy.
    void didStartRefresh() override;
    // The model's next page. (The base starts none while a refresh or a page runs.)
    void didStartLoadMore() override;

    // ---- The model's callbacks ----
    void didRefreshWithNoticeArray(MISNHEModel& model, const MISNHENoticeArray& noticeArray) override;
    void didLoadMoreWithNoticeArray(MISNHEModel& model, const MISNHENoticeArray& noticeArray) override;
    void didDeleteNotice(MISNHEModel& model) override;
    void didReceivedPushNotice(MISNHEModel& model) override;
    void didFailFetchNoticeArray(MISNHEModel& model) override;

    // ---- Table ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    // Pushes the item's detail in its received mode.
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    std::optional<bool> canEditRowAtIndexPath(platform::ui::UITableView& tableView,
                                              const platform::ui::NSIndexPath& ip) override;
    std::optional<platform::ui::UITableViewCellEditingStyle> editingStyleForRowAtIndexPath(
        platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    // The row's received id becomes the one to delete, then the alert.
    void commitEditingStyle(platform::ui::UITableView& tableView, platform::ui::UITableViewCellEditingStyle style,
                            const platform::ui::NSIndexPath& ip) override;

    // ---- Deleting ----
    void showDeleteAlert();
    // 0x6113 with the received id and no sent ones; the row stays until the reply.
    void deleteNHEDMessage();
    // "取消" (0) closes the swiped row and keeps it; "确认" deletes.
    void willDismissWithButtonIndex(platform::ui::UIAlertView& alertView, int64_t buttonIndex) override;

private:
    void showModelItems();
    std::shared_ptr<platform::ui::UITableView> makeTable();

    std::vector<std::shared_ptr<MISNoticeMessage>> receivedNoticeMessages_;
    int64_t modelType_ = 0;
    std::shared_ptr<MISNHEModel> model_;
    std::vector<int64_t> deleteMessageIds_;
};
