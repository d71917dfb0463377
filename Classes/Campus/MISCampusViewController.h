#pragma once
// The campus tab ("校园"), the root of its tab in both tab bars.
//
// Until its content (banners and the shortcut grid) is built, the tab shows its title
// and a plain list whose rows, "通讯录" and "订阅号", open the contacts page and the
// subscriptions list as the grid's items will.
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
    // Sends its analytics event and pushes the list of followed public accounts (list
    // type 1), sorted as the contact lists are, the tab bar hidden.
    void goPublicAccountPage();

    const std::shared_ptr<platform::ui::UITableView>& table() const { return table_; }
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

private:
    std::shared_ptr<platform::ui::UITableView> table_;
};
