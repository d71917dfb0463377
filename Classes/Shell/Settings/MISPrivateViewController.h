#pragma once
// The privacy switches of the teacher's account ("隐私"). The page keeps its own copies,
// taken from MISSetting when it loads; each toggle sends all three (0x1235), and the
// account takes them only when the server confirms.
#include "Shell/MISTableViewController.h"

#include <memory>

namespace platform {
struct Notification;
}

class MISPrivateViewController : public MISTableViewController {
public:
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
    // The three current values to the server.
    void goSave();
    // The server confirmed a change: the values of the confirmed request become the
    // account's (a later change still waits for its own reply).
    void privateNotify(const platform::Notification& notification);

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
};
