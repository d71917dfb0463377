#pragma once
// "群发状态": for one message the teacher sent to several receivers, which receivers'
// phones have it ("送达") and which not yet ("待送达"), each receiver an avatar with its
// name and the canned reply it gave. The page asks the message server (0x2119) when it
// loads and again whenever a receiver's reply is pushed; every answer to its request
// rebuilds both sections closed. A header opens and closes its section; under an open
// header a note explains the section until the teacher closes it for the page's life.
//
// Answers carry no requester: every open status page hears every answer, and takes only
// the answer to its own request (the session says which request a reply answers), a
// refusal too. A message the server has not acknowledged yet (server id 0) is asked
// nothing.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIAlertView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIControl;
}
class MISMessage;
class MISMessageStatus;
class XButton;

class MISGroupMessageStatusViewController : public MISTableViewController,
                                            public platform::ui::UIAlertViewDelegate {
public:
    static constexpr int64_t kTagFailureAlert = 1000;
    // The toast of a request no answer will come for.
    static constexpr const char* kLoadFailedText = "加载失败";
    static constexpr int64_t kTagArrow = 2001;
    static constexpr double kHeaderHeight = 44;
    static constexpr double kNoteHeight = 30;
    static constexpr double kGap = 4;
    // The open arrow's turn: a hair short of a half turn.
    static constexpr double kArrowOpenAngle = 3.141418120664594;

    // One section of the page: section 0 pending, 1 delivered.
    struct Section {
        std::string title;
        std::vector<std::shared_ptr<MISMessageStatus>> status;
        bool isFold = true;
    };

    // Title "群发状态"; observes the two answers of the status request and the pushed
    // replies until it is freed.
    static std::shared_ptr<MISGroupMessageStatusViewController> initWithMessage(std::shared_ptr<MISMessage> message);
    ~MISGroupMessageStatusViewController() override;

    std::shared_ptr<MISMessage> message;
    // Empty until the first answer.
    std::vector<Section> modelArray;
    // The notes closed with "关闭" stay closed.
    bool isHidenWaitView = false;
    bool isHidenSendView = false;

    // (W − 20) / 4, the side of an avatar, and (W − 20) / 4 + 30, a grid row with its name.
    static double avatarSide();
    static double gridRowHeight();

    // ---- Screen ----
    // Connected and the message acknowledged: the wait overlay, then the request.
    void viewDidLoad() override;
    // Made on first use: dark strips (0, 44, W, 30) under the header bar, hidden.
    std::shared_ptr<platform::ui::UIView> waitSendInfoView();
    std::shared_ptr<platform::ui::UIView> sendInfoView();

    // ---- Answers ----
    void msgMassStatusSucessNotify(const platform::Notification& note);
    void msgMassStatusFaildNotify(const platform::Notification& note);
    // Asks again, without the overlay.
    void messageRepliedNotify(const platform::Notification& note);

    // ---- Touches ----
    void toggleFold(platform::ui::UIControl& sender);
    void hidenWaitSendInfoView();
    void hidenSendInfoView();
    // A receiver's reply, when it gave one, as a success toast.
    void avatarButtonClicked(platform::ui::UIControl& sender);

    // ---- Table ----
    std::shared_ptr<platform::ui::UIView> headerViewWithSection(int64_t section);
    std::shared_ptr<platform::ui::UITableViewCell> layoutCellWithSection(int64_t section);
    double heightForLayoutCellWithSection(int64_t section) const;

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UIView> viewForHeaderInSection(platform::ui::UITableView& tableView,
                                                                 int64_t section) override;

    // ---- Dialogs ----
    void didDismissWithButtonIndex(platform::ui::UIAlertView& alert, int64_t buttonIndex) override;

private:
    // Sends the status request when the message can be asked about; whether it went.
    bool askStatus();
    // No answer will come: the overlay goes and the page says the load failed.
    void statusLost();
    std::shared_ptr<platform::ui::UIView> noteView(const std::string& text, double labelWidth,
                                                   void (MISGroupMessageStatusViewController::*close)());
    bool noteShown(int64_t section) const;

    std::shared_ptr<platform::ui::UIView> waitSendInfoView_;
    std::shared_ptr<platform::ui::UIView> sendInfoView_;
    // A request of this page waits for its answer (failures carry no message id).
    MISRequestWait statusWait_;
};
