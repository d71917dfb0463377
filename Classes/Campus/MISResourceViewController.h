#pragma once
// The study page ("学习"), the root of its tab in both tab bars.
//
// Until its content (the study resources) is built, the tab shows its title and an
// empty page.
#include "Shell/MISViewController.h"

class MISResourceViewController : public MISViewController {
public:
    static std::shared_ptr<MISResourceViewController> create();
    // The base screen's set-up; the title "学习".
    void viewDidLoad() override;
    // The root of its tab: no left item.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
};
