#pragma once
// The campus tab ("校园"), the root of its tab in both tab bars.
//
// Until its content (banners and the shortcut grid) is built, the tab shows its title
// and an empty page.
#include "Shell/MISViewController.h"

class MISCampusViewController : public MISViewController {
public:
    static std::shared_ptr<MISCampusViewController> create();
    // The base screen's set-up; the title "校园".
    void viewDidLoad() override;
    // The root of its tab: no left item.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
};
