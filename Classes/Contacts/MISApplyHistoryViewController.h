#pragma once
// The list of contact requests ("新联系人"), pushed from the contacts tab's first row.
//
// Until the contact requests page is built, the page shows its title and an empty
// page: the request rows, the accept button and the observers come with that page.
#include "Shell/MISViewController.h"

#include <memory>

class MISApplyHistoryViewController : public MISViewController {
public:
    static std::shared_ptr<MISApplyHistoryViewController> create();
};
