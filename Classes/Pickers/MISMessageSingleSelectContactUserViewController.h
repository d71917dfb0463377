#pragma once
// The single-receiver picker "选择接收对象": one contact is picked and the chat with
// that contact opens. Presented as the root of a navigation stack of its own.
//
// Until the receiver pickers are built, the page shows its title and an empty list;
// the contact list with its letter index comes with the single receiver picker page.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISMessageSingleSelectContactUserViewController : public MISTableViewController {
public:
    static std::shared_ptr<MISMessageSingleSelectContactUserViewController> create();
};
