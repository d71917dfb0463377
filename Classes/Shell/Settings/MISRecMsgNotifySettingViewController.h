#pragma once
// How new messages are announced ("接收新消息提醒"): the switch that silences parents'
// confirmation replies (sent to the server at every change), and the links to the alert
// sound and the reminding window. Follows the chosen sound while it lives.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISRecMsgNotifySettingViewController : public MISTableViewController {
public:
    // Title "接收新消息提醒"; observes MISSetting's notifySoundId.
    static std::shared_ptr<MISRecMsgNotifySettingViewController> create();
    ~MISRecMsgNotifySettingViewController() override;

    // isFilterConfirmMsg flipped and sent (0x2124), then the table reloads.
    void toggleSwitch();
    // Push the sound page and the time-window page, with the tab bar hidden.
    void notifySoundSetting();
    void msgNotifyTimeQuantum();

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<std::string> titleForFooterInSection(platform::ui::UITableView& tableView, int64_t section) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
};
