#pragma once
// The contact requests ("新联系人"), pushed from the contacts tab's first row: one row a
// request of the contact data handler's `applyContacts`, read afresh at every table
// query (the page keeps no copy). A pending request is accepted with "通过验证"; the
// bar's delete button clears the pending ones. Opening the page sets the new-request
// count to 0, which takes the campus tab's badge away, and every setting of that count
// reloads the list.
//
// An acceptance is sent only while the session is connected: offline the toast
// "没有连接网络", nothing sent, no overlay, and the row's button works again. A refused
// acceptance takes the overlay away and reloads the list, so its button works again; so
// does one that got no answer (the connection lost, or no answer in time), which says
// kAcceptLostText.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Contacts/MISApplyHistoryCell.h"

#include <memory>

class MISContactDataHandler;

class MISApplyHistoryViewController : public MISTableViewController, public MISApplyHistoryCellDelegate {
public:
    // Said when an acceptance got no answer.
    static constexpr const char* kAcceptLostText = "添加失败，请稍后再试";

    // Titled "新联系人"; observes the two acceptance replies and the data handler's
    // new-request count for the page's life.
    static std::shared_ptr<MISApplyHistoryViewController> create();
    ~MISApplyHistoryViewController() override;

    // The plain list, then the new-request count goes to 0.
    void viewDidLoad() override;
    // The delete button: clearApplys.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;

    // The row's "通过验证": connected, the page's wait overlay and 0x1213 with the
    // request's relation id; offline, the toast "没有连接网络" and the list reloads.
    void clickedButtonWithObj(const std::shared_ptr<MISContactUser>& contact) override;
    // The data handler's clearFriendApply (no confirmation, nothing sent), then the list
    // reloads.
    void clearApplys();

    // ---- Replies ----
    // Accepted: the overlay goes and the whole contact list is asked for again; its
    // rebuild sets the count, which reloads the list.
    void confirmAddContactSucess();
    // Refused: the overlay goes and the list reloads.
    void confirmAddContactFaild();

    // ---- Table ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;

private:
    std::weak_ptr<MISContactDataHandler> observed_;
    MISRequestWait acceptWait_;
};
