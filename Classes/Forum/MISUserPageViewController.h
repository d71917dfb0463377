#pragma once
// One user's class-circle homepage: the user's topics in the forums known on this
// device. Made with the user's id and pushed with the tab bar hidden; the signed-in
// user's own homepage is titled "我的主页".
//
// Until the forum's screens are built, the page shows its title and an empty list.
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <memory>

class MISUserPageViewController : public MISTableViewController {
public:
    static std::shared_ptr<MISUserPageViewController> initWithUserId(int64_t userId);

    int64_t userId() const { return userId_; }
    // The id is the signed-in user's (when the page was made).
    bool isOwnPage() const { return isOwnPage_; }

private:
    int64_t userId_ = 0;
    bool isOwnPage_ = false;
};
