#pragma once
// The safe-use page "安全使用": the two partner safety apps, each to open or to fetch.
// Pushed with the tab bar hidden.
//
// Until the care pages of the campus tab are built, the page shows its title and an
// empty list; the two apps' rows come with those pages.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISSecurityUseViewController : public MISTableViewController {
public:
    static std::shared_ptr<MISSecurityUseViewController> create();
};
