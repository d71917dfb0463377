#pragma once
// The size of message text in the chat screens ("字体大小"): small, medium and large,
// each title in its own size, the chosen one checked. Local only.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISFontSizeViewController : public MISTableViewController {
public:
    // Title "字体大小".
    static std::shared_ptr<MISFontSizeViewController> create();
    // The base's set-up; the current row is MISSetting's fontSizeType.
    void viewDidLoad() override;

    // The checked row.
    platform::ui::NSIndexPath curentIndexPath;

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    // The checkmark moves to the row, whose index becomes fontSizeType.
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
};
