#pragma once
// The featured page ("精选"), the root of its tab in both tab bars.
//
// Until its content (the featured articles) is built, the tab shows its title and an
// empty page.
#include "Shell/MISViewController.h"

class MISChoiceViewController : public MISViewController {
public:
    static std::shared_ptr<MISChoiceViewController> create();
    // The base screen's set-up; the title "精选".
    void viewDidLoad() override;
    // The root of its tab: no left item.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
};
