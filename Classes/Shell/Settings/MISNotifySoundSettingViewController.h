#pragma once
// The alert sound of new messages ("提示音设置"): four sounds, the chosen one checked.
// A tap chooses and plays it; the choice is local only.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISNotifySoundSettingViewController : public MISTableViewController {
public:
    static constexpr int64_t kSoundCount = 4;

    // Title "提示音设置".
    static std::shared_ptr<MISNotifySoundSettingViewController> create();
    // The base's set-up; the current row is MISSetting's notifySoundId.
    void viewDidLoad() override;

    // The checked row.
    platform::ui::NSIndexPath curentIndexPath;

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    // The checkmark moves to the row, whose sound becomes notifySoundId and plays.
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
};
