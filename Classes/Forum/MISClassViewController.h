#pragma once
// The class-circle list ("班级圈"): the class forums of the signed-in user.
//
// Until the forum's screens are built, the page shows its title and an empty list.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISClassViewController : public MISTableViewController {
public:
    static std::shared_ptr<MISClassViewController> create();
};
