#pragma once
// The about page ("关于"): the app's icon and edition, its version and the link to the
// update notes.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISAboutViewController : public MISTableViewController {
public:
    // Title "关于".
    static std::shared_ptr<MISAboutViewController> create();

    // The table's header: the icon and "教师版" below it.
    std::shared_ptr<platform::ui::UIView> headerView() override;
    // Pushes the update notes.
    void goUpdateDescribPage();

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
};
