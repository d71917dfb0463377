#pragma once
// The search for a user by number ("查找号码"), opened from the contacts tab's menu.
//
// Until search and add by number is built, the page shows its title and an empty page:
// the number field, the search request and its reply come with that page.
#include "Shell/MISViewController.h"

#include <memory>

class MISAddContactWithPhoneViewController : public MISViewController {
public:
    static std::shared_ptr<MISAddContactWithPhoneViewController> create();
};
