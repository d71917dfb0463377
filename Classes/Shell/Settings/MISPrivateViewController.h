#pragma once
// The privacy switches of the teacher's account ("隐私"). The page keeps its own copies,
// taken from MISSetting when it loads; each toggle sends all three (0x1235), and the
// account takes them only when the server confirms. A refused change puts the switches
// back to the account's values and says kSaveLostText. A change that got no answer (no
// connection, the connection lost, no answer in time) may still have been taken: the
// account is asked again first (MISSetting::confirmPrivacy), then the switches show what
// it holds and the page says kSaveLostText. A toggle while a change is out is a change of
// its own, sent once the one out is answered or lost. A check that could not be made
// before (no network) is made at the next sign-in: the switches then show what the
// account holds, unless a change of the page's is out.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include <memory>

namespace platform {
struct Notification;
}

class MISUserPrivacyProtocol;

class MISPrivateViewController : public MISTableViewController {
public:
    // Said when a change got no answer or was refused.
    static constexpr const char* kSaveLostText = "修改失败，请稍后再试";

    // Title "隐私"; observes MISNotifyPrivacy.
    static std::shared_ptr<MISPrivateViewController> create();
    ~MISPrivateViewController() override;

    // The base's set-up; the three values copied from MISSetting; the table reloads.
    void viewDidLoad() override;

    bool bAddFriendCheck = false;
    bool bSearchPhoneCheck = false;
    bool bTeacherPhoneShow = false;

    // Each flips its value, then goSave.
    void toggleFriendCheck();
    void toggleSearchPhoneCheck();
    void toggleTeacherPhoneShowCheck();
    // The three current values to the server, awaited.
    void goSave();
    // The server confirmed a change, and the account took its values: the page's last
    // change is done when it is that one (a later change still waits for its own reply).
    void privateNotify(const platform::Notification& notification);
    // A refusal of the page's last change: the switches show the account's values.
    void privacyRefusedNotify(const platform::Notification& notification);
    // The account took the server's switches (MISNotifyPrivacyChecked): shown, unless a
    // change of the page's is out.
    void privacyCheckedNotify(const platform::Notification& notification);
    // The page's last change is out and its answer awaited, or, its answer lost, the
    // account is being asked again.
    bool isSaving() const { return saveWait_.isWaiting() || confirming_; }

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;

private:
    // The switches show MISSetting's values.
    void showAccountValues();
    // The last change did not go through: the switches show the account, and it is said.
    void saveFailed();
    bool confirming_ = false;

    // The last change sent, which its confirmation carries.
    std::shared_ptr<MISUserPrivacyProtocol> saving_;
    MISRequestWait saveWait_;
};
