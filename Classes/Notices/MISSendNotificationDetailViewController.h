#pragma once
// One school notice, homework or evaluation in full: an item the teacher sent
// (`operateType` 1) or received (any other value). While connected the page asks the
// server for the item's detail (0x6111, behind the wait overlay) and shows the reply as
// a few long-lived rows: the title row (who to whom, when, status, source), the body,
// the picture grid and the voice; a bar under the list offers "查看回执" and "转发".
// Offline it keeps the placeholder rows and asks nothing.
//
// Every open detail page hears every detail reply: a page takes only the answer to its
// own request (the session says which request a reply answers), a success only when it
// is about its own item too (its sent id for a sent item, its received id otherwise), so
// an answer to a page left before it came never lands on the next one, and a refusal of
// another page's request never closes this one; each such success rebuilds the model
// and the rows. Its own failure, or its request taken by the closed connection, closes
// the page itself, so that a late failure never closes the forward composer above it.
// Opening a received item marks it read in the store.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIButton;
}

class MISHomeworkDetailTeacherTitleCell;
class MISNHEDModel;
class MISNoticeBaseCell;
class MISNoticeDetailContentCell;
class MISNoticeDetailGirdImageCell;
class MISNoticeDetailProtocol;
class MISNoticeDetailTeacherTitleCell;
class MISNoticeReceipt;
class MISNoticeVoiceContentCell;

class MISSendNotificationDetailViewController : public MISTableViewController {
public:
    // The height of the action bar under the list.
    static constexpr double kActionBarHeight = 44;
    static constexpr const char* kFailureText = "获取详情失败";

    // The openers' constructor: kind (1, 2, 4), 1 for a sent item or 2 for a received
    // one, the homework's subject code, the content type and the item's server id (the
    // sent id for a sent item, else the received id).
    static std::shared_ptr<MISSendNotificationDetailViewController> initWithModelType(int64_t modelType,
                                                                                      int64_t type,
                                                                                      int64_t homeWorkType,
                                                                                      int32_t contentType,
                                                                                      int64_t messageId);
    // The kind and its title: 1 "通知详情", 2 "作业详情", 4 "评价详情", another none.
    static std::shared_ptr<MISSendNotificationDetailViewController> initWithType(int64_t type);
    ~MISSendNotificationDetailViewController() override;

    int64_t modelType() const { return modelType_; }
    int64_t operateType() const { return operateType_; }
    int64_t homeworkType() const { return homeworkType_; }
    int32_t contentType() const { return contentType_; }
    int64_t noticeId() const { return noticeId_; }
    // Built from the latest successful reply; nullptr before one.
    const std::shared_ptr<MISNHEDModel>& model() const { return model_; }
    // The receipts of the latest reply, handed to the receipts page.
    const std::vector<std::shared_ptr<MISNoticeReceipt>>& receiptArr() const { return receiptArr_; }
    // The rows in display order; the table shows exactly these objects.
    const std::vector<std::shared_ptr<MISNoticeBaseCell>>& cells() const { return cells_; }
    // True from sending the request until its reply, or until the connection that
    // carried it is gone.
    bool isRequestOut() const { return detailWait_.isWaiting(); }

    // ---- Rows and buttons, made on first use and kept ----
    std::shared_ptr<MISNoticeDetailTeacherTitleCell> noticeTitleCell();
    std::shared_ptr<MISHomeworkDetailTeacherTitleCell> homeworkTitleCell();
    std::shared_ptr<MISNoticeDetailContentCell> contentCell();
    std::shared_ptr<MISNoticeDetailGirdImageCell> girdImageCell();
    // Its delete button hidden from the start.
    std::shared_ptr<MISNoticeVoiceContentCell> voiceContentCell();
    std::shared_ptr<platform::ui::UIButton> viewReceiptsBtn();
    std::shared_ptr<platform::ui::UIButton> forwardBtn();
    // The divider between the two buttons (shown only with both).
    std::shared_ptr<platform::ui::UIView> actionDivider();

    // ---- Life cycle ----
    void viewDidLoad() override;
    void initListens();
    void layoutViews();
    // Rows by kind from the model (a missing model gives the placeholder rows).
    void prepareCells();
    // Asks for the detail while connected: overlay, then 0x6111.
    void getMessageDetail();
    void updateUI();
    void updateSubjectIcon();
    // The receipts and forward buttons for the model, in the strip under the list.
    void updateActionBar();
    // "yyyy-MM-dd HH:mm"; an empty text for none.
    static std::string getDateWithDate(const std::optional<platform::Date>& date);

    // ---- Replies ----
    void getNoticeDetailSuccessNotification(const platform::Notification& note);
    void getNoticeDetailFailedNotification(const platform::Notification& note);
    // The page filled from a detail reply: its model, rows, pictures and buttons. The
    // success handler calls it only with the answer to the page's own request.
    void showDetail(const MISNoticeDetailProtocol& reply);

    // ---- Actions ----
    void checkReceiptBtnClicked();
    void forwordBtnClicked();

    // ---- Table ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    // The model filled field by field from a reply, with the page's subject and content type.
    static std::shared_ptr<MISNHEDModel> modelFromReply(const MISNoticeDetailProtocol& reply, int64_t homeworkType,
                                                        int32_t contentType);

private:
    // The title row's texts and colours for the model (sent or received).
    void fillTitleCell();
    // Whether a success reply is about this page's item.
    bool isReplyForOwnItem(const MISNoticeDetailProtocol& reply) const;
    // The request failed or will not be answered: the toast, and the page goes.
    void detailFailed();

    int64_t modelType_ = 0;
    int64_t operateType_ = 0;
    int64_t homeworkType_ = 0;
    int32_t contentType_ = 0;
    int64_t noticeId_ = 0;
    MISRequestWait detailWait_;
    std::shared_ptr<MISNHEDModel> model_;
    std::vector<std::shared_ptr<MISNoticeReceipt>> receiptArr_;
    std::vector<std::shared_ptr<MISNoticeBaseCell>> cells_;
    std::shared_ptr<MISNoticeDetailTeacherTitleCell> noticeTitleCell_;
    std::shared_ptr<MISHomeworkDetailTeacherTitleCell> homeworkTitleCell_;
    std::shared_ptr<MISNoticeDetailContentCell> contentCell_;
    std::shared_ptr<MISNoticeDetailGirdImageCell> girdImageCell_;
    std::shared_ptr<MISNoticeVoiceContentCell> voiceContentCell_;
    std::shared_ptr<platform::ui::UIButton> viewReceiptsBtn_;
    std::shared_ptr<platform::ui::UIButton> forwardBtn_;
    std::shared_ptr<platform::ui::UIView> actionDivider_;
};
