#pragma once
// The campus tab ("校园"), the root of its tab in both tab bars.
//
// Until its content (banners and the shortcut grid) is built, the tab shows its title
// and a plain list whose one row, "通讯录", opens the contacts page as the grid's
// contacts item will.
#include "Shell/MISViewController.h"

#include "Platform/ui/UITableView.h"

#include <memory>

class MISCampusViewController : public MISViewController,
                                public platform::ui::UITableViewDataSource,
                                public platform::ui::UITableViewDelegate {
public:
    static std::shared_ptr<MISCampusViewController> create();
    // The base screen's set-up, the title "校园" and the list.
    void viewDidLoad() override;
    // The root of its tab: no left item.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;

    // Sends its analytics event and pushes a new contacts page, the tab bar hidden.
    void goContactPage();

    const std::shared_ptr<platform::ui::UITableView>& table() const { return table_; }
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

private:
    std::shared_ptr<platform::ui::UITableView> table_;
};
